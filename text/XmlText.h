// The text operations of the XML imports: a version-6 file read as lines, the
// element name and raw text of one element line, the seven entity forms, and
// JSON string literals.
//
// The imports go through a file as a stream of lines in UTF-8: only one piece of
// the file and the line at hand are held, whatever the file's size, and the rows
// they build are stored in UTF-8 as they are. The operations here work on UTF-8
// only; none of them converts the file's text to the program's UTF-16 text model.
#pragma once

#include "text/Unicode.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a version-6 file, read from its start to its end: the host opens
// the file (TInputFile); tests may give bytes of their own.
class TByteSource
{
public:
    virtual ~TByteSource() = default;
    // Reads up to size bytes; 0 at the end. Raises EError when reading fails.
    virtual std::size_t Read(void *buffer, std::size_t size) = 0;
    // The number of bytes there are to read, as far as known when opened.
    virtual std::int64_t Size() const = 0;
    // The source's full path, for messages.
    virtual const std::u16string &FullPath() const = 0;
};

// The lines of a version-6 XML file, one after the other, in UTF-8. The encoding
// comes from a byte-order mark (UTF-8, UTF-16 little- or big-endian) or, without
// one, from the ANSI code page given (Windows-1252; on Windows the system's). CR LF, a
// lone CR and a lone LF each end a line, a line end at the very end adds no empty
// line, and the first NUL ends the text. A lone surrogate of a UTF-16 file reads
// as U+FFFD.
//
// A line comes whole (Next) or in parts (NextLine, then NextPart): in parts, a
// line of any length costs no more memory than a piece of the file, which is
// what the imports hold of the lines they do not store.
class TTextLineReader
{
public:
    TTextLineReader(std::unique_ptr<TByteSource> source, const TAnsiCodePage &ansi);

    // The next line, valid until the next call; false after the last line. Raises
    // EError "Cannot read file "<path>". It is not valid UTF-8 text." for a file
    // marked as UTF-8 that is not, also where that shows only after the first NUL
    // (the whole file is then read), "Cannot read file ..." when reading fails,
    // and TStopRequested when the run was asked to stop.
    bool Next(std::string_view &line);

    // Moves to the next line, whose text NextPart then gives; false after the
    // last line. What is left of the line before is passed over. Raises as Next.
    bool NextLine();
    // The next part of the line's text, valid until the next call: whole UTF-8
    // characters, never empty; false at the end of the line. A part is at most
    // what one piece of the file decodes to. LastPart is true when the part
    // just given is known to end the line, its end being in hand (the next call
    // then reads nothing); a part that ends where the text in hand ends may
    // also turn out to be the last. Raises as Next, where the part holds what is
    // not valid UTF-8.
    bool NextPart(std::string_view &part);
    bool LastPart() const { return FLastPart; }

    // How far the reading has come, in bytes of the file.
    std::int64_t BytesRead() const { return FBytesRead; }
    std::int64_t Size() const { return FSource->Size(); }
    // The number of the line last returned, counted from 1.
    std::int64_t LineNumber() const { return FLineNumber; }
    // True when the file has no byte-order mark and the lines read so far hold
    // characters beyond ASCII whose bytes are all valid UTF-8: probably a UTF-8
    // file, which the rules read in the ANSI code page all the same.
    bool ReadAsAnsiButLooksLikeUtf8() const { return FAnsiBeyondAscii && FAnsiValidUtf8; }
    // The ANSI code page a file without a byte-order mark is read in.
    std::u16string AnsiName() const { return FAnsi->Name(); }

    // The size of the pieces the file is read in: 1 MiB. Tests make it small, so
    // that short lines come in parts as long ones do.
    static void SetPieceSize(std::size_t size);

private:
    enum class TEncoding { Unknown, Utf8, Utf16LittleEndian, Utf16BigEndian, Ansi };

    // Reads the next piece of the file into FText; false at the end of the file.
    bool ReadPiece();
    // The number of leading bytes of raw, the rest of the text in hand, that end
    // with a whole character; raises when the bytes cannot be UTF-8.
    std::size_t WholeCharacters(std::string_view raw, bool lineEnds);
    // The part's bytes as UTF-8: checked, or converted from the ANSI code page.
    std::string_view Decoded(std::string_view raw);
    // The end of the line: past its line end.
    void EndLine();
    [[noreturn]] void RaiseNotUtf8() const;
    void CheckRestIsUtf8();

    std::unique_ptr<TByteSource> FSource;
    const TAnsiCodePage *FAnsi;
    TEncoding FEncoding = TEncoding::Unknown;
    std::string FPiece;      // the raw bytes of one read, until the encoding is known (UTF-16: of every read)
    std::string FPending;    // bytes of the file not yet decoded (a cut character, a cut mark)
    std::string FText;       // decoded text (UTF-8, or ANSI bytes) not yet handed out, from FStart
    std::size_t FStart = 0;
    std::size_t FValidTo = 0; // FText is valid UTF-8 up to here (a UTF-8 file)
    std::size_t FAsciiTo = 0; // FText is ASCII up to here (an ANSI file)
    std::string FLine;       // a converted part
    std::string FWhole;      // a line gathered from its parts (Next)
    bool FAtEnd = false;     // the whole file is in FText
    bool FEnded = false;     // a NUL or the end of the text was met
    bool FInLine = false;    // a line is under way: NextPart gives its parts
    bool FLastPart = false;  // the part last given ends its line
    bool FSkipLf = false;    // the last line ended with a CR: an LF right after it is part of its end
    std::size_t FLineEnd = std::string::npos; // where the line under way ends in FText, once found
    std::int64_t FBytesRead = 0;
    std::int64_t FLineNumber = 0;
    bool FAnsiBeyondAscii = false; // an ANSI line held a byte of 0x80 or above
    bool FAnsiValidUtf8 = true;    // and every such line was valid UTF-8
    bool FAnsiLineBeyondAscii = false; // the ANSI line under way: a byte of 0x80 or above so far
    bool FAnsiLineValidUtf8 = true;    // and its bytes so far could be UTF-8,
    std::string FAnsiLineCut;          // but for these, a sequence not yet complete
};

// The parts of an element line, as views into the line. ParseElementLine gives
// them for a UTF-8 line (Char = char); the type takes other code units too, so
// that a UTF-16 line's parts have the same shape.
template <typename Char>
struct TElementLine
{
    std::basic_string_view<Char> Name;
    std::basic_string_view<Char> Raw;
    // UTF-8 only: the line's first character lies beyond U+FFFF, so that in the
    // program's UTF-16 text model its second half starts the name, which then
    // reads as U+FFFD followed by Name (and no closing tag can match it).
    bool HalfCharacter = false;

    // The whole name: Name, or U+FFFD and Name written into buffer (UTF-8 only).
    std::basic_string_view<Char> FullName(std::basic_string<Char> &buffer) const
    {
        if (!HalfCharacter)
            return Name;
        buffer.assign("\xEF\xBF\xBD");
        buffer.append(Name);
        return buffer;
    }
};

// The element name and raw text of a trimmed UTF-8 line "<name>raw</name>": the
// name runs from the second character (the bytes of the whole first character
// are skipped) to the first ">", the raw text from there to the first "</name>".
// A first character beyond U+FFFF sets HalfCharacter and leaves no raw text.
// Never fails; parts that are not there are empty.
TElementLine<char> ParseElementLine(std::string_view line);

// Replaces &lt; &gt; &amp; &apos; &quot; &#10; &#13; (ASCII letters in any case)
// in a UTF-8 text, one form after the other in this order, each scan left to
// right without overlaps, into buffer when there is anything to decode; returns
// the decoded text (the text itself when it holds no "&").
std::string_view XmlDecodeEntities(std::string_view text, std::string &buffer);

// Appends the JSON string literal of a UTF-8 text to out, in UTF-8: a double
// quote, the text with backspace, tab, line feed, form feed, carriage return,
// the double quote, "/" and the backslash written as \b \t \n \f \r \" \/ \\,
// the other characters below U+0020 as \u00xx (lower-case hex), every other
// character as itself, and a double quote.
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

// True when the tag stands in the text at position at. Tags and element names
// are short: they are compared byte by byte, the last first, which tells most
// others apart, without a call.
inline bool TagAt(std::string_view text, std::size_t at, std::string_view tag)
{
    if (at > text.size() || text.size() - at < tag.size())
        return false;
    if (tag.empty())
        return true;
    if (text[at + tag.size() - 1] != tag.back())
        return false;
    for (std::size_t i = 0; i + 1 < tag.size(); ++i)
        if (text[at + i] != tag[i])
            return false;
    return true;
}

// Where a tag beginning with "<" first stands in a whole line, as
// std::string_view::find finds it (npos where it does not): the line's "<" are
// tried in turn.
inline std::size_t FindTag(std::string_view line, std::string_view tag)
{
    std::size_t at = line.find('<');
    while (at != line.npos && !TagAt(line, at, tag))
        at = line.find('<', at + 1);
    return at;
}

// Decodes the seven entity forms as XmlDecodeEntities does, in the text itself.
void XmlDecodeEntitiesInPlace(std::string &text);

// The operations above for a line that comes in parts (TTextLineReader::NextPart),
// each holding no more of the line than what it gives.

// Where each of a few tags first stands in the line, as std::string_view::find
// finds it in the whole line. Each tag begins with "<" and is shorter than 64
// bytes.
class TTagScan
{
public:
    static constexpr std::uint64_t None = std::uint64_t(-1);

    // The tags, as texts that outlive the scan.
    TTagScan(std::initializer_list<std::string_view> tags);

    // A new line.
    void Start();
    // The line's next part.
    void Feed(std::string_view part);
    // Where the tag (by its place in the list) first stands; None while it has
    // not been seen.
    std::uint64_t At(std::size_t tag) const { return FAt[tag]; }
    bool Found(std::size_t tag) const { return FAt[tag] != None; }
    std::string_view Tag(std::size_t tag) const { return FTags[tag]; }
    // The bytes of the line fed so far.
    std::uint64_t Fed() const { return FFed; }

private:
    // Notes the tags not seen before that stand at text[at], which lies at
    // position of the line; only those that end after skip bytes of text.
    void Match(std::string_view text, std::size_t at, std::uint64_t position, std::size_t skip);

    std::vector<std::string_view> FTags;
    std::vector<std::uint64_t> FAt;
    std::size_t FLongest = 0;
    std::string FCarry;  // the last bytes fed, fewer than the longest tag
    std::string FJoined; // FCarry and the start of the next part
    std::uint64_t FFed = 0;
};

// TextBetweenTags: the text between the first opening tag and the first closing
// tag of the line, both found by a scan that has seen each part before it is
// fed here. Only what lies after the opening tag is held, up to the closing tag.
class TTextBetweenTags
{
public:
    // A new line (or the text between other tags of it; those found so far must
    // not have been fed).
    void Start();
    void Feed(std::string_view part, const TTagScan &scan, std::size_t openTag, std::size_t closeTag);
    // After the last part: the text, empty when the closing tag is missing or
    // does not follow the opening one; the text may be changed until Start.
    std::string &End();

private:
    std::string FText;
    bool FDone = false; // the closing tag was seen: the text is complete
};

// ParseElementLine of the trimmed line, fed its parts untrimmed: the name and the
// raw text, as ParseElementLine finds them in the UTF-8 of the whole line. Only
// those two are held, the raw text from the first ">" until its closing tag.
class TElementLineParts
{
public:
    void Start();
    void Feed(std::string_view part);
    // After the last part: the element's name (empty when the line has no ">")
    // and its raw text (empty without its closing tag); both may be changed
    // until Start.
    void End();
    std::string Name;
    std::string Raw;
    bool HalfCharacter = false;

    // The whole name: Name, or U+FFFD and Name written into buffer.
    std::string_view FullName(std::string &buffer) const;

private:
    enum class TState { Leading, FirstCharacter, Name, Raw, Done };
    void FeedRaw(std::string_view part);

    TState FState = TState::Leading;
    int FFirstLeft = 0;      // bytes of the first character still to pass
    int FFirstLength = 0;    // the length of its UTF-8 sequence
    std::int64_t FLastGt = -1; // the last ">" of the raw text so far, where -1 is the name's
    bool FClosed = false;    // the closing tag was found
};
