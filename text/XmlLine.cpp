// Element lines, tags and entity forms of a version-6 XML line.
#include "text/XmlLine.h"

#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <algorithm>

namespace {
// The seven entity forms (lower case) and their characters, in the order they
// are decoded.
constexpr struct {
    std::string_view Entity;
    char Character;
} Entities[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&#10;", '\n'}, {"&#13;", '\r'},
};
// The forms decoded after "&amp;", which therefore also decode what "&amp;" leaves.
constexpr std::size_t AfterAmp = 3;

// The entity form (of those from first on) at text[at], letters in any case; -1
// for none.
int EntityAt(const std::string &text, std::size_t at, std::size_t first = 0)
{
    for (std::size_t e = first; e < std::size(Entities); ++e) {
        const std::string_view entity = Entities[e].Entity;
        if (at + entity.size() > text.size())
            continue;
        bool match = true;
        for (std::size_t i = 1; i < entity.size() && match; ++i)
            match = FoldAscii(text[at + i]) == entity[i];
        if (match)
            return int(e);
    }
    return -1;
}

// Decodes the seven forms in place, in one pass that gives what decoding one
// form after the other, each left to right without overlaps, gives: no form
// overlaps another (each begins with the only "&" it holds), the characters a
// form puts in are not looked at again, but the "&" that "&amp;" leaves starts a
// form decoded after it ("&amp;quot;" is a double quote, "&amp;lt;" stays "&lt;").
void DecodeEntitiesInPlace(std::string &text)
{
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < text.size()) {
        const int entity = text[read] == '&' ? EntityAt(text, read) : -1;
        if (entity < 0) {
            text[write++] = text[read++];
            continue;
        }
        read += Entities[entity].Entity.size();
        if (Entities[entity].Entity == "&amp;") {
            // "&" followed by what comes after: a form of a later step?
            const std::size_t at = read - 1; // the ";" stands where the "&" would
            const char saved = text[at];
            text[at] = '&';
            const int later = EntityAt(text, at, AfterAmp);
            text[at] = saved;
            if (later >= 0) {
                text[write++] = Entities[later].Character;
                read = at + Entities[later].Entity.size();
                continue;
            }
        }
        text[write++] = Entities[entity].Character;
    }
    text.resize(write);
}
}

TElementLine<char> ParseElementLine(std::string_view line)
{
    TElementLine<char> element;
    const std::size_t nameEnd = line.find('>');
    if (nameEnd == line.npos)
        return element;
    // The bytes of the first character's sequence (one for a byte that starts none).
    const std::size_t first = std::max<std::size_t>(1, std::size_t(Utf8SequenceLength(line, 0)));
    if (nameEnd > first)
        element.Name = line.substr(first, nameEnd - first);
    if (first == 4) {
        // In the UTF-16 text model the name starts with a lone half, which no
        // closing tag of the line can hold.
        element.HalfCharacter = true;
        return element;
    }
    // The first closing tag "</name>" after the first ">". The name holds no
    // ">", so a closing tag ends at a ">" with no other one in the tag's length
    // before it: only those are compared, and they never overlap, which keeps the
    // search linear in the line whatever the name.
    const std::size_t tagSize = element.Name.size() + 3;
    std::size_t lastGt = nameEnd;
    for (std::size_t at = line.find('>', nameEnd + 1); at != line.npos;
         lastGt = at, at = line.find('>', at + 1)) {
        if (at - lastGt < tagSize)
            continue;
        const std::size_t begin = at + 1 - tagSize;
        if (line[begin] == '<' && line[begin + 1] == '/' && TagAt(line, begin + 2, element.Name)) {
            element.Raw = line.substr(nameEnd + 1, begin - nameEnd - 1);
            break;
        }
    }
    return element;
}

std::string_view XmlDecodeEntities(std::string_view text, std::string &buffer)
{
    if (text.find('&') == text.npos)
        return text;
    buffer.assign(text);
    DecodeEntitiesInPlace(buffer);
    return buffer;
}

void XmlDecodeEntitiesInPlace(std::string &text)
{
    if (text.find('&') != text.npos)
        DecodeEntitiesInPlace(text);
}

TTagScan::TTagScan(std::initializer_list<std::string_view> tags) : FTags(tags), FAt(tags.size(), None)
{
    for (const std::string_view tag : FTags)
        FLongest = std::max(FLongest, tag.size());
}

void TTagScan::Start()
{
    std::fill(FAt.begin(), FAt.end(), None);
    FCarry.clear();
    FFed = 0;
}

void TTagScan::Match(std::string_view text, std::size_t at, std::uint64_t position, std::size_t skip)
{
    for (std::size_t i = 0; i < FTags.size(); ++i) {
        const std::string_view tag = FTags[i];
        if (FAt[i] == None && at + tag.size() > skip && text.compare(at, tag.size(), tag) == 0)
            FAt[i] = position;
    }
}

void TTagScan::Feed(std::string_view part)
{
    // Tags that begin in the bytes before the part and end in it. Those that end
    // before it were found there.
    if (!FCarry.empty()) {
        FJoined.assign(FCarry).append(part.substr(0, FLongest - 1));
        const std::uint64_t joinedAt = FFed - FCarry.size();
        for (std::size_t at = FJoined.find('<'); at < FCarry.size(); at = FJoined.find('<', at + 1))
            Match(FJoined, at, joinedAt + at, FCarry.size());
    }
    for (std::size_t at = part.find('<'); at != part.npos; at = part.find('<', at + 1))
        Match(part, at, FFed + at, 0);
    // The last bytes, where a tag may begin that ends in the next part.
    const std::size_t keep = FLongest - 1;
    if (part.size() >= keep) {
        FCarry.assign(part.substr(part.size() - keep));
    } else {
        FCarry.append(part);
        FCarry.erase(0, FCarry.size() - std::min(FCarry.size(), keep));
    }
    FFed += part.size();
}

void TTextBetweenTags::Start()
{
    ReleaseLargeBuffer(FText);
    FDone = false;
}

void TTextBetweenTags::Feed(std::string_view part, const TTagScan &scan, std::size_t openTag, std::size_t closeTag)
{
    if (FDone || !scan.Found(openTag))
        return;
    const std::uint64_t from = scan.At(openTag) + scan.Tag(openTag).size();
    const std::uint64_t closeAt = scan.At(closeTag);
    const std::uint64_t partAt = scan.Fed() - part.size();
    const std::uint64_t partEnd = scan.Fed();
    if (closeAt != TTagScan::None && closeAt <= from) {
        FText.clear();
        FDone = true;
        return;
    }
    // The opening tag ends in this part or an earlier one, which this text then
    // has seen from there.
    const std::uint64_t begin = std::max(from, partAt);
    const std::uint64_t end = closeAt != TTagScan::None ? std::min(closeAt, partEnd) : partEnd;
    if (end > begin)
        FText.append(part.substr(std::size_t(begin - partAt), std::size_t(end - begin)));
    if (closeAt != TTagScan::None) {
        // The closing tag may have begun in an earlier part.
        FText.resize(std::size_t(closeAt - from));
        FDone = true;
    }
}

std::string &TTextBetweenTags::End()
{
    if (!FDone)
        FText.clear();
    FDone = true;
    return FText;
}

void TElementLineParts::Start()
{
    ReleaseLargeBuffer(Name);
    ReleaseLargeBuffer(Raw);
    HalfCharacter = false;
    FState = TState::Leading;
    FLastGt = -1;
    FClosed = false;
}

void TElementLineParts::Feed(std::string_view part)
{
    std::size_t i = 0;
    while (i < part.size()) {
        switch (FState) {
        case TState::Leading:
            while (i < part.size() && static_cast<unsigned char>(part[i]) <= 0x20)
                ++i;
            if (i == part.size())
                return;
            if (part[i] == '>') {
                // The name ends before it begins: it is empty.
                ++i;
                FState = TState::Raw;
                break;
            }
            FFirstLength = std::max(1, Utf8LengthOfLead(static_cast<unsigned char>(part[i])));
            FFirstLeft = FFirstLength;
            FState = TState::FirstCharacter;
            break;
        case TState::FirstCharacter: {
            const std::size_t skip = std::min<std::size_t>(std::size_t(FFirstLeft), part.size() - i);
            i += skip;
            FFirstLeft -= int(skip);
            if (FFirstLeft == 0)
                FState = TState::Name;
            break;
        }
        case TState::Name: {
            const std::size_t gt = part.find('>', i);
            Name.append(part.substr(i, gt - i));
            if (gt == part.npos)
                return;
            i = gt + 1;
            // In the UTF-16 text model the name starts with a lone half, which no
            // closing tag can hold.
            HalfCharacter = FFirstLength == 4;
            FState = HalfCharacter ? TState::Done : TState::Raw;
            break;
        }
        case TState::Raw:
            FeedRaw(part.substr(i));
            return;
        case TState::Done:
            return;
        }
    }
}

void TElementLineParts::FeedRaw(std::string_view part)
{
    // As ParseElementLine: a closing tag ends at a ">" with no other one in the
    // tag's length before it; the raw text held so far holds the tag's bytes.
    const std::size_t from = Raw.size();
    Raw.append(part);
    const std::size_t tagSize = Name.size() + 3;
    for (std::size_t at = Raw.find('>', from); at != Raw.npos; at = Raw.find('>', at + 1)) {
        const std::int64_t lastGt = FLastGt;
        FLastGt = std::int64_t(at);
        if (std::int64_t(at) - lastGt < std::int64_t(tagSize))
            continue;
        const std::size_t begin = at + 1 - tagSize;
        if (Raw[begin] == '<' && Raw[begin + 1] == '/' && Raw.compare(begin + 2, Name.size(), Name) == 0) {
            Raw.resize(begin);
            FClosed = true;
            FState = TState::Done;
            return;
        }
    }
}

void TElementLineParts::End()
{
    if (FState != TState::Raw && FState != TState::Done)
        Name.clear(); // no ">"
    if (!FClosed)
        Raw.clear();
}

std::string_view TElementLineParts::FullName(std::string &buffer) const
{
    if (!HalfCharacter)
        return Name;
    buffer.assign("\xEF\xBF\xBD");
    buffer.append(Name);
    return buffer;
}
