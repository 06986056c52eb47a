// One line of a version-6 XML file as the imports read it: the element name and
// raw text of an element line, the text between two tags, and the seven entity
// forms, each for a whole UTF-8 line and for a line that comes in parts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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
