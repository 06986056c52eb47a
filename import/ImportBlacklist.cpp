// Blacklist: Blacklist.xml to Blacklist.db, each entry as six texts stored exactly
// as they stand between their tags.
#include "import/Imports.h"
#include "text/Unicode.h"

#include <array>

const TImportFrame BlacklistFrame{
    u"Blacklist.xml",
    u"",
    u"Blacklist.db",
    u"WARNING: Blacklist.db database file already exists in destination folder. Do you want to overwrite it?",
    {u"CREATE TABLE Blacklist (Date TEXT, Player TEXT, IP TEXT, PC TEXT, Match TEXT, Note TEXT)"},
    u"Blacklist",
};

namespace {
struct TField
{
    std::string_view Open;
    std::string_view Close;
};

// The fields of an entry in the order they are looked for, which is also the
// order of the columns.
constexpr std::array<TField, 6> Fields{{
    {"<Date>", "</Date>"},
    {"<Player>", "</Player>"},
    {"<IP>", "</IP>"},
    {"<PC>", "</PC>"},
    {"<Match>", "</Match>"},
    {"<Note>", "</Note>"},
}};

// The first field whose opening tag stands anywhere in the line, in the order of
// Fields, and where its tag stands; Fields.size() when none does. One pass over
// the line's "<" characters instead of one search for each tag: a line is
// short, and almost every one holds a field.
std::size_t FirstField(std::string_view line, std::size_t &openAt)
{
    std::size_t first = Fields.size();
    for (std::size_t at = line.find('<'); at != line.npos; at = line.find('<', at + 1)) {
        for (std::size_t i = 0; i < first; ++i) {
            if (line.compare(at, Fields[i].Open.size(), Fields[i].Open) == 0) {
                first = i;
                openAt = at;
                break;
            }
        }
        if (first == 0)
            break;
    }
    return first;
}

// Each entry becomes one row of six texts; a line with "</Blacklist>" ends an entry.
void CopyBlacklist(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    std::array<std::string, Fields.size()> values; // reused from entry to entry
    std::int64_t entryLine = 0; // the first field line of the entry under way; 0 when none
    CopyFileLines(dest, sourcePath,
                  u"INSERT INTO Blacklist (Date, Player, IP, PC, Match, Note) VALUES (?, ?, ?, ?, ?, ?)", context,
                  [&](std::string_view line, std::int64_t lineNumber, TSQLite3Statement &insert) {
                      std::size_t openAt = 0;
                      if (const std::size_t i = FirstField(line, openAt); i < Fields.size()) {
                          values[i].assign(TextBetweenTags(line, openAt, Fields[i].Open, Fields[i].Close));
                          if (entryLine == 0)
                              entryLine = lineNumber;
                          return;
                      }
                      if (line.find("</Blacklist>") == line.npos)
                          return;
                      for (std::size_t i = 0; i < values.size(); ++i)
                          insert.BindUtf8Unowned(int(i) + 1, values[i]);
                      StoreRecord(insert, context, entryLine != 0 ? entryLine : lineNumber, {});
                      for (std::string &value : values)
                          value.clear();
                      entryLine = 0;
                  });
    if (entryLine != 0) {
        ++context.Counts.Read;
        context.Skip(context.SourceFile(), true, entryLine, u"cut off by the end of the file", values[1]);
        context.Warn(u"The file " + context.SourceFile() + u" ends inside an entry (line "
                     + Ascii(std::to_string(entryLine)) + u"), which was dropped.");
    }
}
}

bool ImportBlacklist(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, BlacklistFrame, host, CopyBlacklist);
}
