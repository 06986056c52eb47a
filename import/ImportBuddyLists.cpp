// Buddy lists: BuddyLists.xml to EMailLists.db, each list's buddies as one JSON array.
#include "import/FileCopy.h"
#include "import/Imports.h"
#include "host/TempFile.h"
#include "text/Json.h"
#include "text/Unicode.h"
#include "text/XmlLine.h"

const TImportFrame BuddyListsFrame{
    u"buddies",
    u"BuddyLists.xml",
    u"",
    u"EMailLists.db",
    {u"CREATE TABLE Emails (Name TEXT PRIMARY KEY, List TEXT)"},
    u"Buddy lists",
    {65536, 65536},
};

namespace {
// The tags a buddy list line is scanned for, by their place in the scan; a name
// line counts before a buddy line, and both before the end of a list.
enum TBuddyTag { NameTag, NameEndTag, BuddyTag, BuddyEndTag, ListEndTag };

// Each buddy list becomes one row: its name and a JSON array of its buddies.
void CopyBuddyLists(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    // The list text is opened at the start and after every list, so that buddy
    // and end lines met before any name line still form a well-formed array. The
    // row is built in UTF-8, as it is stored; the buffers are reused. The array
    // of a list that is never closed may grow with the rest of the file: beyond a
    // few megabytes it waits in a temporary file.
    std::string name;
    TSpilledText list;
    list.End().assign(1, '[');
    std::string whole;
    std::string decoded;
    int buddies = 0;
    std::int64_t listLine = 0; // where the list under way began; 0 when none is
    // A line in parts: where its tags stand, and the text of the name or buddy.
    TTagScan scan{"<Name>", "</Name>", "<Buddy>", "</Buddy>", "</List>"};
    TTextBetweenTags nameText;
    TTextBetweenTags buddyText;

    // What a line does, given whether it holds each tag and the decoded text of
    // its name or buddy.
    const auto line = [&](const auto &holds, std::string_view text, std::int64_t lineNumber,
                          TRecordSink &sink) {
        if (holds(NameTag)) {
            if (buddies > 0)
                context.Skip(context.SourceFile(), true, listLine, u"buddies dropped: a name line restarted the list",
                             name, false);
            name.assign(text);
            list.Clear();
            list.End().assign(1, '[');
            buddies = 0;
            listLine = lineNumber;
        } else if (holds(BuddyTag)) {
            std::string &json = list.End();
            if (buddies > 0)
                json += ',';
            AppendJsonQuoted(json, text);
            list.Settle();
            ++buddies;
            if (listLine == 0)
                listLine = lineNumber;
        } else if (holds(ListEndTag)) {
            list.End() += ']';
            sink.Store(listLine != 0 ? listLine : lineNumber, name, {name, list.Whole(whole)});
            ReleaseLargeBuffer(name);
            ReleaseLargeBuffer(whole);
            list.Clear();
            list.End().assign(1, '[');
            buddies = 0;
            listLine = 0;
        }
    };

    CopyFileLines(
        dest, sourcePath, u"INSERT INTO Emails (Name, List) VALUES (?, ?)", context,
        [&](TTextLineReader &lines, TRecordSink &sink) {
            std::string_view part;
            if (!lines.NextPart(part) || lines.LastPart()) {
                // The whole line at once.
                const std::size_t nameAt = part.find("<Name>");
                const std::size_t buddyAt = nameAt == part.npos ? part.find("<Buddy>") : part.npos;
                const auto holds = [&](TBuddyTag tag) {
                    return tag == NameTag    ? nameAt != part.npos
                           : tag == BuddyTag ? buddyAt != part.npos
                                             : part.find("</List>") != part.npos;
                };
                const std::string_view text = nameAt != part.npos
                                                  ? TextBetweenTags(part, nameAt, "<Name>", "</Name>")
                                              : buddyAt != part.npos ? TextBetweenTags(part, buddyAt, "<Buddy>", "</Buddy>")
                                                                     : std::string_view();
                line(holds, XmlDecodeEntities(text, decoded), lines.LineNumber(), sink);
                return;
            }
            // Part by part: only the text of a name, or of a buddy while no name
            // tag has been seen, is held.
            scan.Start();
            nameText.Start();
            buddyText.Start();
            do {
                scan.Feed(part);
                nameText.Feed(part, scan, NameTag, NameEndTag);
                if (scan.Found(NameTag))
                    buddyText.Start();
                else
                    buddyText.Feed(part, scan, BuddyTag, BuddyEndTag);
            } while (lines.NextPart(part));
            std::string &text = scan.Found(NameTag) ? nameText.End() : buddyText.End();
            XmlDecodeEntitiesInPlace(text);
            line([&](TBuddyTag tag) { return scan.Found(tag); }, text, lines.LineNumber(), sink);
            nameText.Start();
            buddyText.Start();
        });
    if (listLine != 0) {
        ++context.Counts.Read;
        context.Skip(context.SourceFile(), true, listLine, u"cut off by the end of the file", name);
        context.Warn(u"The file " + context.SourceFile() + u" ends inside a list (line "
                     + Ascii(std::to_string(listLine)) + u"), which was dropped.");
    }
}
}

bool ImportBuddyLists(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, BuddyListsFrame, host, CopyBuddyLists);
}

constinit const TImportKind BuddyListsKind{
    &BuddyListsFrame, ImportBuddyLists, u"Buddy list settings imported", u"Buddy list settings NOT found/imported",
    {u"BuddyCB", u"Buddy list settings (BuddyLists.xml -> EMailLists.db)", 330},
};
