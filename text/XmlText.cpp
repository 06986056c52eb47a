#include "text/XmlText.h"

#include "text/Error.h"
#include "text/Scan.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cstring>

namespace {
// The file is read in pieces of this size; a line longer than a piece grows the
// text held until its end is found.
constexpr std::size_t Piece = std::size_t(1) << 20;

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
template <typename String>
int EntityAt(const String &text, std::size_t at, std::size_t first = 0)
{
    for (std::size_t e = first; e < std::size(Entities); ++e) {
        const std::string_view entity = Entities[e].Entity;
        if (at + entity.size() > text.size())
            continue;
        bool match = true;
        for (std::size_t i = 1; i < entity.size() && match; ++i)
            match = FoldAscii(text[at + i]) == typename String::value_type(entity[i]);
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
template <typename String>
void DecodeEntitiesInPlace(String &text)
{
    using Char = typename String::value_type;
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < text.size()) {
        const int entity = text[read] == Char('&') ? EntityAt(text, read) : -1;
        if (entity < 0) {
            text[write++] = text[read++];
            continue;
        }
        read += Entities[entity].Entity.size();
        if (Entities[entity].Entity == "&amp;") {
            // "&" followed by what comes after: a form of a later step?
            const std::size_t at = read - 1; // the ";" stands where the "&" would
            const Char saved = text[at];
            text[at] = Char('&');
            const int later = EntityAt(text, at, AfterAmp);
            text[at] = saved;
            if (later >= 0) {
                text[write++] = Char(Entities[later].Character);
                read = at + Entities[later].Entity.size();
                continue;
            }
        }
        text[write++] = Char(Entities[entity].Character);
    }
    text.resize(write);
}
}

TTextLineReader::TTextLineReader(std::u16string_view path) : FFile(path) {}

void TTextLineReader::RaiseNotUtf8() const
{
    throw EError(u"Cannot read file \"" + FFile.FullPath() + u"\". It is not valid UTF-8 text.");
}

bool TTextLineReader::ReadPiece()
{
    ThrowIfStopRequested();
    FText.erase(0, FStart);
    FStart = 0;
    FPiece.resize(Piece);
    const std::size_t read = FFile.Read(FPiece.data(), Piece);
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
        // UTF-8 and ANSI bytes are split into lines as they are, and each line is
        // checked or converted when it is handed out.
        FText += FPending;
        FPending.clear();
    }
    return !last;
}

std::string_view TTextLineReader::Decoded(std::string_view raw)
{
    switch (FEncoding) {
    case TEncoding::Utf8:
        if (!IsValidUtf8(raw))
            RaiseNotUtf8();
        return raw;
    case TEncoding::Ansi:
        if (AsciiPrefixLength(raw.data(), raw.size()) == raw.size())
            return raw;
        FAnsiBeyondAscii = true;
        FAnsiValidUtf8 = FAnsiValidUtf8 && IsValidUtf8(raw);
        FLine.clear();
        AppendAnsiAsUtf8(FLine, raw);
        return FLine;
    default:
        return raw;
    }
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

bool TTextLineReader::Next(std::string_view &line)
{
    ThrowIfStopRequested();
    if (FEnded) {
        CheckRestIsUtf8();
        FText.clear();
        FStart = 0;
        return false;
    }
    for (;;) {
        const char *data = FText.data() + FStart;
        const std::size_t size = FText.size() - FStart;
        const std::size_t end = FindLineEnd(data, size);
        if (end == size && !FAtEnd) {
            FAtEnd = !ReadPiece();
            continue;
        }
        if (end < size && data[end] == '\r' && end + 1 == size && !FAtEnd) {
            FAtEnd = !ReadPiece(); // an LF may follow in the next piece
            continue;
        }
        const std::string_view raw(data, end);
        if (end == size || data[end] == '\0') {
            // The end of the text: a last line without a line end, or the text
            // before the first NUL.
            FEnded = true;
            FStart += end;
            if (end == 0) {
                CheckRestIsUtf8();
                return false;
            }
        } else {
            FStart += end + 1;
            if (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
                ++FStart;
        }
        line = Decoded(raw);
        ++FLineNumber;
        return true;
    }
}

std::vector<std::u16string> ReadTextLines(std::u16string_view path)
{
    TTextLineReader reader(path);
    std::vector<std::u16string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.push_back(Utf8ToUtf16(line));
    return lines;
}

namespace {
// The code units of the line's first character: one in UTF-16; in UTF-8 the
// bytes of its sequence (one for a byte that starts none).
std::size_t FirstCharacterLength(std::u16string_view) { return 1; }
std::size_t FirstCharacterLength(std::string_view line)
{
    return line.empty() ? 0 : std::max<std::size_t>(1, std::size_t(Utf8SequenceLength(line, 0)));
}
}

template <typename Char>
TElementLine<Char> ParseElementLine(std::basic_string_view<Char> line)
{
    TElementLine<Char> element;
    const std::size_t nameEnd = line.find(Char('>'));
    if (nameEnd == line.npos)
        return element;
    const std::size_t first = FirstCharacterLength(line);
    if (nameEnd > first)
        element.Name = line.substr(first, nameEnd - first);
    if (first == 4) {
        // In UTF-16 the name starts with a lone half, which no closing tag of
        // the line can hold.
        element.HalfCharacter = true;
        return element;
    }
    // The closing tag "</name>", searched from the start of the line; it can only
    // lie after the first ">".
    const std::size_t size = element.Name.size();
    for (std::size_t at = line.find(Char('<'), nameEnd + 1); at != line.npos; at = line.find(Char('<'), at + 1)) {
        if (at + 2 + size < line.size() && line[at + 1] == Char('/') && line[at + 2 + size] == Char('>')
            && line.substr(at + 2, size) == element.Name) {
            element.Raw = line.substr(nameEnd + 1, at - nameEnd - 1);
            break;
        }
    }
    return element;
}

template TElementLine<char> ParseElementLine(std::basic_string_view<char> line);
template TElementLine<char16_t> ParseElementLine(std::basic_string_view<char16_t> line);

std::string_view XmlDecodeEntities(std::string_view text, std::string &buffer)
{
    if (text.find('&') == text.npos)
        return text;
    buffer.assign(text);
    DecodeEntitiesInPlace(buffer);
    return buffer;
}

std::u16string XmlDecodeEntities(std::u16string_view text)
{
    std::u16string decoded(text);
    DecodeEntitiesInPlace(decoded);
    return decoded;
}

void AppendJsonQuoted(std::string &out, std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t plain = FindJsonSpecial(text.data() + i, text.size() - i);
        out.append(text.data() + i, plain);
        i += plain;
        if (i == text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i++]);
        out += '\\';
        switch (c) {
        case '\b': out += 'b'; break;
        case '\t': out += 't'; break;
        case '\n': out += 'n'; break;
        case '\f': out += 'f'; break;
        case '\r': out += 'r'; break;
        case '"': case '/': case '\\': out += char(c); break;
        default:
            out += "u00";
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        }
    }
    out += '"';
}

std::u16string JsonQuote(std::u16string_view text)
{
    std::string quoted;
    AppendJsonQuoted(quoted, Utf16ToUtf8(text));
    return Utf8ToUtf16(quoted);
}
