// What the ring game and tournament imports share: their record scan and their
// table.
#pragma once

#include "import/FileCopy.h"
#include "host/TempFile.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "text/XmlLine.h"

#include <string>
#include <string_view>

// The table of the ring game and tournament databases.
inline constexpr std::u16string_view GamesTableStatement = u"CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)";
inline constexpr std::u16string_view GamesInsertStatement = u"INSERT INTO Games (GameID, Settings) VALUES (?, ?)";

// The record scan of the ring game and tournament files, fed one line at a time.
// Each line is trimmed; outside a record, a line containing the opening tag opens
// one (onOpen); inside, a line containing the closing tag closes it (onClose, told
// the line of the record's opening tag and the sink to store it through) and
// every other line is one of its element lines (onElement, told the element's
// name and its decoded text). All three run on the reading side of the copy
// (FileCopy.h). Both tag tests are exact substring searches.
// Whatever else stands on a line with a tag is not read, and the report says
// so; a record still open at the end is dropped, and the report says so too.
//
// A line that comes in one part is looked at whole; a longer one part by part,
// holding only the element's name and raw text, and, in case the line turns out
// to hold a tag, its text in a TSpilledText.
template <typename Open, typename Element, typename Close>
class TRecordScan
{
public:
    TRecordScan(TImportContext &context, std::string_view openTag, std::string_view closeTag, Open onOpen,
                Element onElement, Close onClose)
        : FContext(context), FOpenTag(openTag), FCloseTag(closeTag), FOnOpen(onOpen), FOnElement(onElement),
          FOnClose(onClose), FOpenScan{openTag}, FCloseScan{closeTag}
    {
    }

    // Copies the file's records into the Games table (CopyFileLines) and drops a
    // record still open at the end; key is the key of the record under way.
    void CopyInto(TSQLite3Database &dest, std::u16string_view sourcePath, const std::string &key)
    {
        CopyFileLines(dest, sourcePath, GamesInsertStatement, FContext,
                      [this](TTextLineReader &lines, TRecordSink &sink) { Line(lines, sink); });
        Finish(key);
    }

    // The line the reader is at; a record that it closes is stored through sink.
    void Line(TTextLineReader &lines, TRecordSink &sink)
    {
        std::string_view part;
        if (!lines.NextPart(part) || lines.LastPart()) {
            WholeLine(part, lines.LineNumber(), sink);
            return;
        }
        const std::string_view tag = FInRecord ? FCloseTag : FOpenTag;
        TTagScan &scan = FInRecord ? FCloseScan : FOpenScan;
        scan.Start();
        FLine.Clear();
        FTrimmedSize = 0;
        if (FInRecord)
            FElement.Start();
        do {
            scan.Feed(part);
            if (FInRecord && !scan.Found(0))
                FElement.Feed(part);
            KeepTrimmed(part);
        } while (lines.NextPart(part));

        if (scan.Found(0)) {
            if (FTrimmedSize != tag.size())
                NoteRestOfLine(FLine.Whole(FLineBuffer).substr(0, std::size_t(FTrimmedSize)), tag, lines.LineNumber());
            Tagged(lines.LineNumber(), sink);
        } else if (FInRecord) {
            FElement.End();
            XmlDecodeEntitiesInPlace(FElement.Raw);
            FOnElement(FElement.FullName(FFullName), std::string_view(FElement.Raw));
        }
        FLine.Clear();
        ReleaseLargeBuffer(FLineBuffer);
        ReleaseLargeBuffer(FFullName);
        FElement.Start();
    }

    // After the last line: a record still open is read but not stored.
    void Finish(std::string_view key)
    {
        if (!FInRecord)
            return;
        ++FContext.Counts.Read;
        FContext.Skip(FContext.SourceFile(), true, FOpenLine, u"cut off by the end of the file", key);
        FContext.Warn(u"The file " + FContext.SourceFile() + u" ends inside a record (line "
                      + Ascii(std::to_string(FOpenLine)) + u"), which was dropped.");
    }

private:
    // A line in one part.
    void WholeLine(std::string_view line, std::int64_t lineNumber, TRecordSink &sink)
    {
        const std::string_view trimmed = TrimControls(line);
        const std::string_view tag = FInRecord ? FCloseTag : FOpenTag;
        if (FindTag(trimmed, tag) != trimmed.npos) {
            NoteRestOfLine(trimmed, tag, lineNumber);
            Tagged(lineNumber, sink);
        } else if (FInRecord) {
            const TElementLine element = ParseElementLine(trimmed);
            FOnElement(element.FullName(FFullName), XmlDecodeEntities(element.Raw, FDecoded));
        }
    }

    // A line with the tag: it closes the record under way, or opens one.
    void Tagged(std::int64_t lineNumber, TRecordSink &sink)
    {
        if (FInRecord) {
            FOnClose(FOpenLine, sink);
            FInRecord = false;
        } else {
            FOpenLine = lineNumber;
            FOnOpen();
            FInRecord = true;
        }
    }

    // Keeps the part's text from the line's first character after the blanks
    // before it, and notes where the line ends without the blanks after it.
    void KeepTrimmed(std::string_view part)
    {
        if (FLine.Size() == 0)
            part = part.substr(std::min(part.size(), part.find_first_not_of(Blanks)));
        const std::size_t last = part.find_last_not_of(Blanks);
        if (last != part.npos)
            FTrimmedSize = FLine.Size() + last + 1;
        FLine.Append(part);
    }

    void NoteRestOfLine(std::string_view trimmed, std::string_view tag, std::int64_t lineNumber)
    {
        if (trimmed != tag)
            FContext.Skip(FContext.SourceFile(), true, lineNumber,
                          u"text beside " + Ascii(tag) + u" on its line, not read", trimmed, false);
    }

    // The characters U+0000 to U+0020, which TrimControls removes.
    static constexpr std::string_view Blanks{"\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
                                             "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20",
                                             33};

    TImportContext &FContext;
    std::string_view FOpenTag;
    std::string_view FCloseTag;
    Open FOnOpen;
    Element FOnElement;
    Close FOnClose;
    bool FInRecord = false;
    std::int64_t FOpenLine = 0;
    // Buffers reused from line to line.
    std::string FDecoded;
    std::string FFullName;
    TTagScan FOpenScan;
    TTagScan FCloseScan;
    TElementLineParts FElement;
    TSpilledText FLine;        // a line in parts, trimmed at its start
    std::uint64_t FTrimmedSize = 0; // and its length without the blanks at its end
    std::string FLineBuffer;
};
