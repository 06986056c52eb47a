// What the ring game and tournament imports share: their record scan and their
// table.
#pragma once

#include "import/ImportFrame.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <string>
#include <string_view>

// The table of the ring game and tournament databases.
inline constexpr std::u16string_view GamesTableStatement = u"CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)";
inline constexpr std::u16string_view GamesInsertStatement = u"INSERT INTO Games (GameID, Settings) VALUES (?, ?)";

// The record scan of the ring game and tournament files, fed one line at a time.
// Each line is trimmed; outside a record, a line containing the opening tag opens
// one (onOpen); inside, a line containing the closing tag closes it (onClose, told
// the line of the record's opening tag and the insert to store it with) and
// every other line is one of its element lines (onElement). Both tag tests are
// exact substring searches. Whatever else stands on a line with a tag is not
// read, and the report says so; a record still open at the end is dropped, and
// the report says so too.
template <typename Open, typename Element, typename Close>
class TRecordScan
{
public:
    TRecordScan(TImportContext &context, std::string_view openTag, std::string_view closeTag, Open onOpen,
                Element onElement, Close onClose)
        : FContext(context), FOpenTag(openTag), FCloseTag(closeTag), FOnOpen(onOpen), FOnElement(onElement),
          FOnClose(onClose)
    {
    }

    // Copies the file's records into the Games table (CopyFileLines) and drops a
    // record still open at the end; key is the key of the record under way.
    void CopyInto(TSQLite3Database &dest, std::u16string_view sourcePath, const std::string &key)
    {
        CopyFileLines(dest, sourcePath, GamesInsertStatement, FContext,
                      [this](std::string_view line, std::int64_t lineNumber, TSQLite3Statement &insert) {
                          (*this)(line, lineNumber, insert);
                      });
        Finish(key);
    }

    // One line of the file, with its number; a record that it closes is stored
    // through insert.
    void operator()(std::string_view line, std::int64_t lineNumber, TSQLite3Statement &insert)
    {
        const std::string_view trimmed = TrimControls(line);
        if (FInRecord) {
            if (trimmed.find(FCloseTag) != trimmed.npos) {
                NoteRestOfLine(trimmed, FCloseTag, lineNumber);
                FOnClose(FOpenLine, insert);
                FInRecord = false;
            } else {
                FOnElement(trimmed);
            }
        } else if (trimmed.find(FOpenTag) != trimmed.npos) {
            NoteRestOfLine(trimmed, FOpenTag, lineNumber);
            FOpenLine = lineNumber;
            FOnOpen();
            FInRecord = true;
        }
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
    void NoteRestOfLine(std::string_view trimmed, std::string_view tag, std::int64_t lineNumber)
    {
        if (trimmed != tag)
            FContext.Skip(FContext.SourceFile(), true, lineNumber,
                          u"text beside " + Ascii(tag) + u" on its line, not read", trimmed, false);
    }

    TImportContext &FContext;
    std::string_view FOpenTag;
    std::string_view FCloseTag;
    Open FOnOpen;
    Element FOnElement;
    Close FOnClose;
    bool FInRecord = false;
    std::int64_t FOpenLine = 0;
};
