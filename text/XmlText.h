// The text operations of the XML imports: a version-6 file read as lines, the
// element name and raw text of one element line, the seven entity forms, and
// JSON string literals.
//
// The imports go through a file as a stream of lines in UTF-8: only one piece of
// the file and the line at hand are held, whatever the file's size, and the rows
// they build are stored in UTF-8 as they are. The same operations on UTF-16 texts
// serve the program's text model.
#pragma once

#include "text/InputFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of a version-6 XML file, one after the other, in UTF-8. The encoding
// comes from a byte-order mark (UTF-8, UTF-16 little- or big-endian) or, without
// one, from the ANSI code page (Windows-1252; on Windows the system's). CR LF, a
// lone CR and a lone LF each end a line, a line end at the very end adds no empty
// line, and the first NUL ends the text. A lone surrogate of a UTF-16 file reads
// as U+FFFD.
class TTextLineReader
{
public:
    // Raises EError "Cannot open file "<path>". <reason>" when the file cannot be
    // opened for reading.
    explicit TTextLineReader(std::u16string_view path);

    // The next line, valid until the next call; false after the last line. Raises
    // EError "Cannot read file "<path>". It is not valid UTF-8 text." for a file
    // marked as UTF-8 that is not, also where that shows only after the first NUL
    // (the whole file is then read), "Cannot read file ..." when reading fails,
    // and TStopRequested when the run was asked to stop.
    bool Next(std::string_view &line);

    // How far the reading has come, in bytes of the file.
    std::int64_t BytesRead() const { return FBytesRead; }
    std::int64_t Size() const { return FFile.Size(); }
    // The number of the line last returned, counted from 1.
    std::int64_t LineNumber() const { return FLineNumber; }
    // True when the file has no byte-order mark and the lines read so far hold
    // characters beyond ASCII whose bytes are all valid UTF-8: probably a UTF-8
    // file, which the rules read in the ANSI code page all the same.
    bool ReadAsAnsiButLooksLikeUtf8() const { return FAnsiBeyondAscii && FAnsiValidUtf8; }

private:
    enum class TEncoding { Unknown, Utf8, Utf16LittleEndian, Utf16BigEndian, Ansi };

    // Reads the next piece of the file into FText; false at the end of the file.
    bool ReadPiece();
    // The line's bytes as UTF-8: checked, or converted from the ANSI code page.
    std::string_view Decoded(std::string_view raw);
    [[noreturn]] void RaiseNotUtf8() const;
    void CheckRestIsUtf8();

    TInputFile FFile;
    TEncoding FEncoding = TEncoding::Unknown;
    std::string FPiece;      // the raw bytes of one read
    std::string FPending;    // bytes of the file not yet decoded (a cut character, a cut mark)
    std::string FText;       // decoded text (UTF-8, or ANSI bytes) not yet handed out, from FStart
    std::size_t FStart = 0;
    std::string FLine;       // a converted line
    bool FAtEnd = false;     // the whole file is in FText
    bool FEnded = false;     // a NUL or the end of the text was met
    std::int64_t FBytesRead = 0;
    std::int64_t FLineNumber = 0;
    bool FAnsiBeyondAscii = false; // an ANSI line held a byte of 0x80 or above
    bool FAnsiValidUtf8 = true;    // and every such line was valid UTF-8
};

// Reads a whole file as a list of lines (see TTextLineReader), in UTF-16.
std::vector<std::u16string> ReadTextLines(std::u16string_view path);

template <typename Char>
struct TElementLine
{
    std::basic_string_view<Char> Name;
    std::basic_string_view<Char> Raw;
    // UTF-8 only: the line's first character lies beyond U+FFFF, so that in the
    // program's UTF-16 text model its second half starts the name, which then
    // reads as U+FFFD followed by Name (and no closing tag can match it).
    bool HalfCharacter = false;

    // The whole name: Name, or U+FFFD and Name written into buffer.
    std::basic_string_view<Char> FullName(std::basic_string<Char> &buffer) const
    {
        if (!HalfCharacter)
            return Name;
        buffer.assign("\xEF\xBF\xBD");
        buffer.append(Name);
        return buffer;
    }
};

// The element name and raw text of a trimmed line "<name>raw</name>": the name
// runs from the second character (of UTF-16 text: a UTF-8 line skips the bytes
// of its whole first character) to the first ">", the raw text from there to
// the first "</name>". Never fails; parts that are not there are empty.
template <typename Char>
TElementLine<Char> ParseElementLine(std::basic_string_view<Char> line);
extern template TElementLine<char> ParseElementLine(std::basic_string_view<char> line);
extern template TElementLine<char16_t> ParseElementLine(std::basic_string_view<char16_t> line);

// Replaces &lt; &gt; &amp; &apos; &quot; &#10; &#13; (ASCII letters in any case),
// one form after the other in this order, each scan left to right without
// overlaps.
std::u16string XmlDecodeEntities(std::u16string_view text);
// The same on UTF-8, into buffer when there is anything to decode; returns the
// decoded text (the text itself when it holds no "&").
std::string_view XmlDecodeEntities(std::string_view text, std::string &buffer);

// The text as a JSON string literal: a double quote, the text with backspace,
// tab, line feed, form feed, carriage return, the double quote, "/" and the
// backslash written as \b \t \n \f \r \" \/ \\, the other characters below
// U+0020 as \u00xx (lower-case hex), every other character as itself (a lone
// surrogate as U+FFFD), and a double quote.
std::u16string JsonQuote(std::u16string_view text);
// Appends the JSON string literal of a UTF-8 text to out, in UTF-8.
void AppendJsonQuoted(std::string &out, std::string_view text);

// The text of a line between its opening tag, found at openAt, and the first
// closing tag of the line, searched from its start; empty when the closing tag is
// missing or does not follow the opening one.
inline std::string_view TextBetweenTags(std::string_view line, std::size_t openAt, std::string_view openTag,
                                        std::string_view closeTag)
{
    const std::size_t closeAt = line.find(closeTag);
    const std::size_t from = openAt + openTag.size();
    return closeAt != std::string_view::npos && closeAt > from ? line.substr(from, closeAt - from)
                                                               : std::string_view();
}
