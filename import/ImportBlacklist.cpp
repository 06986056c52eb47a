// Blacklist: Blacklist.xml to Blacklist.db, each entry as six texts stored exactly
// as they stand between their tags.
#include "import/Imports.h"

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

// Each entry becomes one row of six texts; a line with "</Blacklist>" ends an entry.
void CopyBlacklist(TSQLite3Database &dest, const std::u16string &sourcePath, TImportCounts &counts)
{
    std::array<std::string, Fields.size()> values; // reused from entry to entry
    CopyFileLines(dest, sourcePath,
                  u"INSERT INTO Blacklist (Date, Player, IP, PC, Match, Note) VALUES (?, ?, ?, ?, ?, ?)",
                  [&](std::string_view line, TSQLite3Statement &insert) {
                      for (std::size_t i = 0; i < Fields.size(); ++i) {
                          if (const std::size_t openAt = line.find(Fields[i].Open); openAt != line.npos) {
                              values[i].assign(TextBetweenTags(line, openAt, Fields[i].Open, Fields[i].Close));
                              return;
                          }
                      }
                      if (line.find("</Blacklist>") == line.npos)
                          return;
                      for (std::size_t i = 0; i < values.size(); ++i)
                          insert.BindUtf8Unowned(int(i) + 1, values[i]);
                      StoreRecord(insert, counts);
                      for (std::string &value : values)
                          value.clear();
                  });
}
}

bool ImportBlacklist(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, BlacklistFrame, host, CopyBlacklist);
}
