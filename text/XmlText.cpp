#include "text/XmlText.h"

#include "text/Error.h"
#include "text/Scan.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// The file is read in pieces of this size (SetPieceSize); a line comes in parts of
// at most what one piece decodes to.
std::atomic<std::size_t> Piece{std::size_t(1) << 20};

// The length of the UTF-8 sequence that the byte begins, by the byte alone; 0 for
// a byte that begins none.
int SequenceLengthOfLead(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Appends the UTF-8 form of whole UTF-16 code units of the bytes; returns the
// number of bytes used. A high surrogate whose partner may still come in the
// next piece is left for it unless this is the last piece; a lone surrogate
// becomes U+FFFD, and an odd last byte is dropped.
std::size_t AppendUtf16AsUtf8(std::string &out, std::string_view bytes, bool bigEndian, bool last)
{
    const auto unit = [&](std::size_t i) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    };
    std::u16string units;
    units.reserve(bytes.size() / 2);
    std::size_t i = 0;
    for (; i + 2 <= bytes.size(); i += 2) {
        const char16_t c = unit(i);
        if (IsHighSurrogate(c) && i + 4 > bytes.size() && !last)
            break;
        units += c;
    }
    AppendUtf8(out, units);
    return last ? bytes.size() : i;
}

// Texts longer than this are quoted into room made for them at once.
constexpr std::size_t LargeText = std::size_t(1) << 20;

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

TTextLineReader::TTextLineReader(std::unique_ptr<TByteSource> source, const TAnsiCodePage &ansi)
    : FSource(std::move(source)), FAnsi(&ansi)
{
}

void TTextLineReader::SetPieceSize(std::size_t size) { Piece = std::max<std::size_t>(size, 1); }

void TTextLineReader::RaiseNotUtf8() const
{
    throw EError(u"Cannot read file \"" + FSource->FullPath() + u"\". It is not valid UTF-8 text.");
}

bool TTextLineReader::ReadPiece()
{
    ThrowIfStopRequested();
    FText.erase(0, FStart);
    FValidTo -= std::min(FValidTo, FStart);
    FAsciiTo -= std::min(FAsciiTo, FStart);
    FStart = 0;
    const std::size_t piece = Piece;
    if (FEncoding == TEncoding::Utf8 || FEncoding == TEncoding::Ansi) {
        // Bytes split into lines as they are: read straight into the text in
        // hand, and each part checked or converted when it is handed out.
        const std::size_t at = FText.size();
        FText.resize(at + piece);
        const std::size_t read = FSource->Read(FText.data() + at, piece);
        FText.resize(at + read);
        FBytesRead += std::int64_t(read);
        return read != 0;
    }
    FPiece.resize(piece);
    const std::size_t read = FSource->Read(FPiece.data(), piece);
    FBytesRead += std::int64_t(read);
    const bool last = read == 0;
    FPending.append(FPiece.data(), read);

    if (FEncoding == TEncoding::Unknown) {
        if (FPending.size() < 3 && !last)
            return true; // too little to tell the mark by
        const auto startsWith = [&](std::string_view mark) { return FPending.compare(0, mark.size(), mark) == 0; };
        std::size_t mark = 0;
        if (startsWith("\xEF\xBB\xBF"))
            FEncoding = TEncoding::Utf8, mark = 3;
        else if (startsWith("\xFF\xFE"))
            FEncoding = TEncoding::Utf16LittleEndian, mark = 2;
        else if (startsWith("\xFE\xFF"))
            FEncoding = TEncoding::Utf16BigEndian, mark = 2;
        else
            FEncoding = TEncoding::Ansi;
        FPending.erase(0, mark);
    }

    if (FEncoding == TEncoding::Utf16LittleEndian || FEncoding == TEncoding::Utf16BigEndian) {
        const std::size_t used =
            AppendUtf16AsUtf8(FText, FPending, FEncoding == TEncoding::Utf16BigEndian, last);
        FPending.erase(0, used);
    } else {
        FText += FPending;
        FPending.clear();
        ReleaseLargeBuffer(FPiece);
        ReleaseLargeBuffer(FPending);
    }
    return !last;
}

std::size_t TTextLineReader::WholeCharacters(std::string_view raw, bool lineEnds)
{
    switch (FEncoding) {
    case TEncoding::Utf8: {
        // The text in hand is checked in one go as far as it is valid, and a
        // part within that needs no check of its own.
        const std::size_t rawAt = std::size_t(raw.data() - FText.data());
        if (FValidTo < rawAt + raw.size()) {
            const std::size_t from = std::max(FValidTo, rawAt);
            FValidTo = from + ValidUtf8Length(std::string_view(FText).substr(from));
            if (FValidTo >= rawAt + raw.size())
                return raw.size();
        } else {
            return raw.size();
        }
        // A sequence cut by the end of the text in hand waits for the next piece;
        // anything else that is not UTF-8 is an error.
        const std::size_t valid = ValidUtf8Length(raw);
        if (valid < raw.size() && (lineEnds || raw.size() - valid >= 4))
            RaiseNotUtf8();
        return valid;
    }
    case TEncoding::Ansi:
        return lineEnds ? raw.size() : FAnsi->WholeCharacters(raw);
    default:
        return raw.size(); // converted from UTF-16 in whole characters
    }
}

std::string_view TTextLineReader::Decoded(std::string_view raw)
{
    if (FEncoding != TEncoding::Ansi)
        return raw;
    // The text in hand is scanned in one go as far as it is ASCII, and a part
    // within that is handed out as it is.
    const std::size_t rawAt = std::size_t(raw.data() - FText.data());
    if (FAsciiTo < rawAt + raw.size()) {
        const std::size_t from = std::max(FAsciiTo, rawAt);
        FAsciiTo = from + AsciiPrefixLength(FText.data() + from, FText.size() - from);
    }
    if (FAsciiTo >= rawAt + raw.size() && FAnsiLineCut.empty())
        return raw;
    const std::size_t ascii = AsciiPrefixLength(raw.data(), raw.size());
    if (ascii == raw.size() && FAnsiLineCut.empty())
        return raw;
    // Whether the line's bytes would be valid UTF-8, with a sequence cut by the
    // end of the part completed by the next one.
    if (FAnsiLineValidUtf8) {
        std::size_t i = 0;
        while (!FAnsiLineCut.empty() && i < raw.size()) {
            FAnsiLineCut += raw[i++];
            const int length = SequenceLengthOfLead(static_cast<unsigned char>(FAnsiLineCut[0]));
            if (Utf8SequenceLength(FAnsiLineCut, 0) > 0)
                FAnsiLineCut.clear();
            else if (length == 0 || FAnsiLineCut.size() >= std::size_t(length))
                FAnsiLineValidUtf8 = false, FAnsiLineCut.clear();
        }
        const std::string_view rest = raw.substr(i);
        const std::size_t valid = ValidUtf8Length(rest);
        if (rest.size() - valid >= 4)
            FAnsiLineValidUtf8 = false;
        else if (!rest.empty())
            FAnsiLineCut.assign(rest.substr(valid));
    }
    if (ascii == raw.size())
        return raw;
    FAnsiLineBeyondAscii = true;
    FLine.clear();
    FAnsi->AppendAsUtf8(FLine, raw);
    return FLine;
}

void TTextLineReader::CheckRestIsUtf8()
{
    // What follows the first NUL is not read as lines, but a file marked as UTF-8
    // must be UTF-8 to its end. A character cut by the end of a piece waits for
    // the next one.
    if (FEncoding != TEncoding::Utf8)
        return;
    for (;;) {
        const std::string_view rest(FText.data() + FStart, FText.size() - FStart);
        const std::size_t valid = ValidUtf8Length(rest);
        if (valid < rest.size() && (FAtEnd || rest.size() - valid >= 4))
            RaiseNotUtf8();
        FStart += valid;
        if (FAtEnd)
            return;
        FAtEnd = !ReadPiece();
    }
}

void TTextLineReader::EndLine()
{
    FInLine = false;
    FLastPart = true;
    if (FStart < FText.size()) {
        const char end = FText[FStart];
        if (end == '\0') {
            FEnded = true; // the NUL stays, for CheckRestIsUtf8
        } else {
            ++FStart;
            FSkipLf = end == '\r';
        }
    }
    if (FEncoding == TEncoding::Ansi && FAnsiLineBeyondAscii) {
        FAnsiBeyondAscii = true;
        FAnsiValidUtf8 = FAnsiValidUtf8 && FAnsiLineValidUtf8 && FAnsiLineCut.empty();
    }
}

bool TTextLineReader::NextLine()
{
    ThrowIfStopRequested();
    std::string_view rest;
    while (NextPart(rest)) {
    }
    for (;;) {
        if (FEnded) {
            CheckRestIsUtf8();
            FText.clear();
            FStart = FValidTo = FAsciiTo = 0;
            return false;
        }
        if (FStart == FText.size()) {
            if (FAtEnd) {
                FEnded = true;
                continue;
            }
            FAtEnd = !ReadPiece();
            continue;
        }
        if (FSkipLf) {
            FSkipLf = false;
            if (FText[FStart] == '\n') {
                ++FStart;
                continue;
            }
        }
        if (FText[FStart] == '\0') {
            FEnded = true;
            continue;
        }
        break;
    }
    FInLine = true;
    FLastPart = false;
    FLineEnd = std::string::npos;
    FAnsiLineBeyondAscii = false;
    FAnsiLineValidUtf8 = true;
    FAnsiLineCut.clear();
    ++FLineNumber;
    return true;
}

bool TTextLineReader::NextPart(std::string_view &part)
{
    if (!FInLine)
        return false;
    for (;;) {
        const char *data = FText.data() + FStart;
        const std::size_t size = FText.size() - FStart;
        if (FLineEnd == std::string::npos) {
            const std::size_t end = FindLineEnd(data, size);
            if (end < size || FAtEnd)
                FLineEnd = FStart + end;
        }
        const bool lineEnds = FLineEnd != std::string::npos;
        const std::size_t end = lineEnds ? FLineEnd - FStart : size;
        if (end == 0 && lineEnds) {
            EndLine();
            return false;
        }
        const std::size_t take = WholeCharacters(std::string_view(data, end), lineEnds);
        if (take == 0) {
            FAtEnd = !ReadPiece();
            continue;
        }
        FStart += take;
        FLastPart = lineEnds && FStart == FLineEnd;
        part = Decoded(std::string_view(data, take));
        return true;
    }
}

bool TTextLineReader::Next(std::string_view &line)
{
    if (!NextLine())
        return false;
    std::string_view part;
    if (!NextPart(part)) {
        line = {};
        return true;
    }
    if (LastPart()) {
        // The line end is in hand: passing it changes no text.
        std::string_view none;
        NextPart(none);
        line = part;
        return true;
    }
    ReleaseLargeBuffer(FWhole);
    FWhole.assign(part);
    while (NextPart(part))
        FWhole.append(part);
    line = FWhole;
    return true;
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

namespace {
// How each byte is written in a JSON string: 0 as itself, else the letter of
// its short escape, or 'u' for \u00xx.
struct TJsonEscapes
{
    char Escape[256] = {};
    constexpr TJsonEscapes()
    {
        for (int c = 0; c < 0x20; ++c)
            Escape[c] = 'u';
        Escape['\b'] = 'b';
        Escape['\t'] = 't';
        Escape['\n'] = 'n';
        Escape['\f'] = 'f';
        Escape['\r'] = 'r';
        Escape['"'] = '"';
        Escape['/'] = '/';
        Escape['\\'] = '\\';
    }
};
constexpr TJsonEscapes JsonEscapes;

void AppendEscape(std::string &out, unsigned char c)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const char escape = JsonEscapes.Escape[c];
    out += '\\';
    if (escape != 'u') {
        out += escape;
        return;
    }
    out += "u00";
    out += Hex[c >> 4];
    out += Hex[c & 0xF];
}
}

void AppendJsonQuoted(std::string &out, std::string_view text)
{
    if (text.size() > LargeText) {
        // Room for the whole literal at once: growing by doubling would hold
        // the text's size twice over for a moment, and then room for it again.
        std::size_t size = out.size() + text.size() + 2;
        for (std::size_t i = FindJsonSpecial(text.data(), text.size()); i < text.size();
             i += 1 + FindJsonSpecial(text.data() + i + 1, text.size() - i - 1))
            size += JsonEscapes.Escape[static_cast<unsigned char>(text[i])] == 'u' ? 5 : 1;
        out.reserve(size);
    } else {
        out.reserve(out.size() + text.size() + 2);
    }
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t plain = FindJsonSpecial(text.data() + i, text.size() - i);
        out.append(text.data() + i, plain);
        i += plain;
        if (i == text.size())
            break;
        AppendEscape(out, static_cast<unsigned char>(text[i++]));
    }
    out += '"';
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
            FFirstLength = std::max(1, SequenceLengthOfLead(static_cast<unsigned char>(part[i])));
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
