// Player notes: PlayerNotes.db to PlayerData.db, the note text in its stored form.
#include "import/Imports.h"
#include "import/TableCopy.h"
#include "text/NoteEncoding.h"

const TImportFrame PlayerNotesFrame{
    u"notes",
    u"PlayerNotes.db",
    u"Cannot find version 6 player notes database file:\r",
    u"PlayerData.db",
    {
        u"CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT, "
        u"PRIMARY KEY (Author, Subject))",
        u"CREATE TABLE Settings (Player TEXT PRIMARY KEY, Value TEXT)",
        u"CREATE TABLE Transactions (Date TEXT, Player TEXT, Currency TEXT, Change TEXT, Balance TEXT, Source TEXT)",
        u"CREATE INDEX Date_Player ON Transactions (Date, Player)",
    },
    u"Player notes",
    {65536, DefaultCacheKiB},
};

namespace {
// The column of the query that holds the note text itself.
constexpr int NoteColumn = 4;

constexpr std::u16string_view NotesQuery = u"SELECT Author, Subject, Color, Chat, Note FROM Notes";
constexpr std::u16string_view NotesInsert =
    u"INSERT INTO Notes (Author, Subject, Color, Chat, Note) VALUES (?, ?, ?, ?, ?)";

// Every value goes across as the bytes SQLite holds; the note is scrambled from
// those same bytes.
std::string_view ValueOf(TSQLite3Statement &query, int column, std::string &encoded)
{
    return column == NoteColumn ? EncodeNoteTextInto(encoded, query.ColumnUtf8(column)) : query.ColumnUtf8(column);
}

void CopyNotes(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    TSourceDatabase sourceFile(sourcePath, context);
    TSQLite3Database &source = sourceFile.Database();
    context.SetTotal(CountRows(source, {u"Notes"}));
    // A note's key is its author and its subject.
    const std::u16string key = StoredText(u"Author") + u", " + StoredText(u"Subject");
    const std::vector<int> keyColumns{0, 1};
    // Notes in no particular order of their keys are read, and scrambled, on one
    // thread while the other stores them, their index taking the time; notes
    // in key order go inside SQLite, which adds each to the end of the index.
    if (CopiesInsideSQLiteAllowed() && !KeysInOrder(source, u"main", u"Notes", key)
        && CopyTableOnTwoThreads(source, dest, u"Notes", NotesQuery, NotesInsert, context, keyColumns,
                                 [](TSQLite3Statement &query, std::vector<std::string_view> &values,
                                    std::string &encoded) {
                                     for (int column = 0; column <= NoteColumn; ++column)
                                         values.push_back(ValueOf(query, column, encoded));
                                 })) {
        source.Close();
        return;
    }
    const TAttachedSource attached(dest, sourceFile);
    // Inside SQLite the note is scrambled by velmora_note(), from the same bytes:
    // the function reads any value in its text form, NULL as the empty text, as
    // StoredText converts the other columns (and the note, the bulk of the
    // data, is not copied once more for that).
    dest.CreateTextFunction("velmora_note", [](std::string_view note, std::string &buffer) {
        return EncodeNoteTextInto(buffer, note);
    });
    std::string encoded; // the stored form of the current note
    CopyTableEitherWay(source, dest, attached, u"Notes", NotesQuery, NotesInsert,
                       {u"Notes", u"INSERT OR IGNORE INTO Notes (Author, Subject, Color, Chat, Note)",
                        key + u", " + StoredText(u"Color") + u", " + StoredText(u"Chat") + u", velmora_note(\"Note\")",
                        key},
                       context, [&](TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &row) {
                           row.KeyColumns = keyColumns;
                           for (int column = 0; column < row.Columns; ++column)
                               insert.BindUtf8Unowned(column + 1, ValueOf(query, column, encoded));
                           return true;
                       });
    source.Close();
}
}

bool ImportPlayerNotes(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, PlayerNotesFrame, host, CopyNotes);
}

constinit const TImportKind PlayerNotesKind{
    &PlayerNotesFrame, ImportPlayerNotes, u"Player Notes imported", u"Player Notes NOT imported",
    {u"PlayerNotesCB", u"Player notes (PlayerNotes.db -> PlayerData.db)", 265},
};
