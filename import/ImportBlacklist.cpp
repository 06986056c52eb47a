// Blacklist: Blacklist.xml to Blacklist.db, each entry as six texts stored exactly
// as they stand between their tags.
#include "import/FileCopy.h"
#include "import/Imports.h"
#include "host/TempFile.h"
#include "text/Unicode.h"
#include "text/XmlLine.h"

#include <array>

const TImportFrame BlacklistFrame{
    u"blacklist",
    u"Blacklist.xml",
    u"",
    u"Blacklist.db",
    {u"CREATE TABLE Blacklist (Date TEXT, Player TEXT, IP TEXT, PC TEXT, Match TEXT, Note TEXT)"},
    u"Blacklist",
    {16384, DefaultCacheKiB},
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
    // A line in parts: where its tags stand (each field's opening and closing
    // tags, then the end of an entry), and the text of the first field found.
    TTagScan scan{Fields[0].Open, Fields[0].Close, Fields[1].Open, Fields[1].Close, Fields[2].Open,
                  Fields[2].Close, Fields[3].Open, Fields[3].Close, Fields[4].Open, Fields[4].Close,
                  Fields[5].Open, Fields[5].Close, "</Blacklist>"};
    constexpr std::size_t EntryEndTag = 2 * Fields.size();
    TTextBetweenTags text;

    // What a line does: sets field i (when it holds one) to its text, or, with
    // the end of an entry, stores the entry.
    const auto line = [&](std::size_t i, std::string &fieldText, bool entryEnds, std::int64_t lineNumber,
                          TRecordSink &sink) {
        if (i < Fields.size()) {
            values[i].swap(fieldText);
            if (entryLine == 0)
                entryLine = lineNumber;
            return;
        }
        if (!entryEnds)
            return;
        sink.Store(entryLine != 0 ? entryLine : lineNumber, {},
                   {values[0], values[1], values[2], values[3], values[4], values[5]});
        for (std::string &value : values)
            ReleaseLargeBuffer(value);
        entryLine = 0;
    };

    std::string fieldText;
    CopyFileLines(
        dest, sourcePath, u"INSERT INTO Blacklist (Date, Player, IP, PC, Match, Note) VALUES (?, ?, ?, ?, ?, ?)",
        context, [&](TTextLineReader &lines, TRecordSink &sink) {
            std::string_view part;
            if (!lines.NextPart(part) || lines.LastPart()) {
                // The whole line at once.
                std::size_t openAt = 0;
                const std::size_t i = FirstField(part, openAt);
                if (i < Fields.size())
                    fieldText.assign(TextBetweenTags(part, openAt, Fields[i].Open, Fields[i].Close));
                line(i, fieldText, i == Fields.size() && part.find("</Blacklist>") != part.npos, lines.LineNumber(),
                     sink);
                return;
            }
            // Part by part: only the text of the first field found so far is held.
            scan.Start();
            text.Start();
            std::size_t first = Fields.size();
            do {
                scan.Feed(part);
                std::size_t found = first;
                for (std::size_t i = 0; i < first; ++i)
                    if (scan.Found(2 * i)) {
                        found = i;
                        break;
                    }
                if (found != first) {
                    first = found;
                    text.Start();
                }
                if (first < Fields.size())
                    text.Feed(part, scan, 2 * first, 2 * first + 1);
            } while (lines.NextPart(part));
            line(first, text.End(), first == Fields.size() && scan.Found(EntryEndTag), lines.LineNumber(), sink);
            text.Start();
        });
    if (entryLine != 0) {
        ++context.Counts.Read;
        context.Skip(context.SourceFile(), true, entryLine, u"cut off by the end of the file", values[1]);
        context.Warn(u"The file " + context.SourceFile() + u" ends inside an entry (line "
                     + Ascii(std::to_string(entryLine)) + u"), which was dropped.");
    }
}
}

bool ImportBlacklist(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, BlacklistFrame, host, CopyBlacklist);
}

constinit const TImportKind BlacklistKind{
    &BlacklistFrame, ImportBlacklist, u"Blacklist settings imported", u"Blacklist settings NOT found/imported",
    {u"BlacklistCB", u"Blacklist settings (Blacklist.xml -> Blacklist.db)", 330},
};
