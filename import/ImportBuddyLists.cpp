// Buddy lists: BuddyLists.xml to EMailLists.db, each list's buddies as one JSON array.
#include "import/Imports.h"
#include "text/Unicode.h"

const TImportFrame BuddyListsFrame{
    u"BuddyLists.xml",
    u"",
    u"EMailLists.db",
    u"WARNING: EMailLists.db database file already exists in destination folder. Do you want to overwrite it?",
    {u"CREATE TABLE Emails (Name TEXT PRIMARY KEY, List TEXT)"},
    u"Buddy lists",
};

namespace {
// Each buddy list becomes one row: its name and a JSON array of its buddies.
void CopyBuddyLists(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    // The list text is opened at the start and after every list, so that buddy
    // and end lines met before any name line still form a well-formed array. The
    // row is built in UTF-8, as it is stored; the buffers are reused.
    std::string name;
    std::string list("[");
    std::string decoded;
    int buddies = 0;
    std::int64_t listLine = 0; // where the list under way began; 0 when none is
    CopyFileLines(dest, sourcePath, u"INSERT INTO Emails (Name, List) VALUES (?, ?)", context,
                  [&](std::string_view line, std::int64_t lineNumber, TSQLite3Statement &insert) {
                      if (const std::size_t at = line.find("<Name>"); at != line.npos) {
                          if (buddies > 0)
                              context.Skip(context.SourceFile(), true, listLine,
                                           u"buddies dropped: a name line restarted the list", name,
                                           false);
                          name.assign(XmlDecodeEntities(TextBetweenTags(line, at, "<Name>", "</Name>"), decoded));
                          list.assign(1, '[');
                          buddies = 0;
                          listLine = lineNumber;
                      } else if (const std::size_t at = line.find("<Buddy>"); at != line.npos) {
                          if (buddies > 0)
                              list += ',';
                          AppendJsonQuoted(list,
                                           XmlDecodeEntities(TextBetweenTags(line, at, "<Buddy>", "</Buddy>"), decoded));
                          ++buddies;
                          if (listLine == 0)
                              listLine = lineNumber;
                      } else if (line.find("</List>") != line.npos) {
                          list += ']';
                          insert.BindUtf8Unowned(1, name);
                          insert.BindUtf8Unowned(2, list);
                          StoreRecord(insert, context, listLine != 0 ? listLine : lineNumber, name);
                          name.clear();
                          list.assign(1, '[');
                          buddies = 0;
                          listLine = 0;
                      }
                  });
    if (listLine != 0) {
        ++context.Counts.Read;
        context.Skip(context.SourceFile(), true, listLine, u"cut off by the end of the file", name);
        context.Warn(u"The file " + context.SourceFile() + u" ends inside a list (line "
                     + Ascii(std::to_string(listLine)) + u"), which was dropped.");
    }
}
}

bool ImportBuddyLists(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, BuddyListsFrame, host, CopyBuddyLists);
}
