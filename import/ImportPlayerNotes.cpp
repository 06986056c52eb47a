#include "Imports.h"
#include "NoteEncoding.h"

namespace {
const TImportFrame PlayerNotesFrame{
    QStringLiteral("PlayerNotes.db"),
    QStringLiteral("Cannot find version 6 player notes database file:\r"),
    QStringLiteral("PlayerData.db"),
    QStringLiteral("WARNING: PlayerData.db database file already exists in destination folder. "
                   "Do you want to overwrite it?"),
    {
        QStringLiteral("CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT, "
                       "PRIMARY KEY (Author, Subject))"),
        QStringLiteral("CREATE TABLE Settings (Player TEXT PRIMARY KEY, Value TEXT)"),
        QStringLiteral("CREATE TABLE Transactions (Date TEXT, Player TEXT, Currency TEXT, Change TEXT, "
                       "Balance TEXT, Source TEXT)"),
        QStringLiteral("CREATE INDEX Date_Player ON Transactions (Date, Player)"),
    },
    QStringLiteral("Player notes"),
};

// The column of the query that holds the note text itself.
constexpr int NoteColumn = 4;

void CopyNotes(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)
{
    TSQLite3Database source;
    source.OpenReadOnly(sourcePath);
    QByteArray encoded; // the stored form of the current note
    CopyTable(source, dest, QStringLiteral("SELECT Author, Subject, Color, Chat, Note FROM Notes"),
              QStringLiteral("INSERT INTO Notes (Author, Subject, Color, Chat, Note) VALUES (?, ?, ?, ?, ?)"), counts,
              [&encoded](TSQLite3Statement &query, TSQLite3Statement &insert) {
                  // Every value goes across as the bytes SQLite holds; the note is
                  // scrambled from those same bytes.
                  for (int column = 0; column < query.ColumnCount(); ++column) {
                      if (column == NoteColumn) {
                          EncodeNoteTextInto(encoded, query.ColumnUtf8(column));
                          insert.BindUtf8Unowned(column + 1, encoded);
                      } else {
                          insert.BindUtf8Unowned(column + 1, query.ColumnUtf8(column));
                      }
                  }
                  return true;
              });
    source.Close();
}
}

bool ImportPlayerNotes(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, PlayerNotesFrame, host, CopyNotes);
}
