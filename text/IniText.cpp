// One value of an INI settings file, read by QSettings' rules (see IniText.h).
#include "text/IniText.h"

#include "text/Unicode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {
constexpr std::size_t NoPosition = std::string_view::npos;
constexpr char16_t Replacement = 0xFFFD;

// The blanks that QSettings skips before a line.
bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The blanks it trims from both ends of a key and of a section's name.
bool IsAsciiSpace(char c) { return IsLineBlank(c) || c == '\v' || c == '\f'; }
// The blanks it skips before a value and trims from a value's unquoted end.
bool IsValueBlank(char16_t c) { return c == u' ' || c == u'\t'; }

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// One logical line as QSettings takes it: from its first character that is not
// blank to the line end that is not inside double quotes nor escaped by a
// backslash, or to a ";" outside quotes (a comment follows it). A line that
// begins with ";" is a comment, skipped with the blanks after it.
struct TIniLine
{
    std::size_t Start = 0;
    std::size_t Length = 0;
    std::size_t Equals = NoPosition; // the first "=" outside quotes
};

bool NextIniLine(std::string_view data, std::size_t &position, TIniLine &line)
{
    const std::size_t size = data.size();
    std::size_t start = position;
    while (start < size && IsLineBlank(data[start]))
        ++start;
    std::size_t equals = NoPosition;
    bool inQuotes = false;
    std::size_t i = start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && equals == NoPosition)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            // The character after it belongs to the line, and with it the other
            // half of a CR LF or LF CR pair.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && IsLineBlank(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    position = i;
    line = {start, i - start, equals};
    return line.Length > 0;
}

std::string_view TrimmedAscii(std::string_view text)
{
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsGeneralSection(std::string_view name)
{
    constexpr std::string_view General = "general";
    if (name.size() != General.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = (name[i] >= 'A' && name[i] <= 'Z') ? char(name[i] - 'A' + 'a') : name[i];
        if (c != General[i])
            return false;
    }
    return true;
}

// The number QSettings reads after a "%" in a key name (two hex digits, or four
// after "%U"), as Qt reads an unsigned number in base 16: ASCII blanks around
// it, a "+" and a "0x" allowed.
std::optional<char16_t> KeyEscapeValue(std::u16string_view digits)
{
    auto blank = [](char16_t c) { return c < 0x80 && IsAsciiSpace(char(c)); };
    while (!digits.empty() && blank(digits.front()))
        digits.remove_prefix(1);
    while (!digits.empty() && blank(digits.back()))
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == u'+')
        digits.remove_prefix(1);
    if (digits.size() >= 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X'))
        digits.remove_prefix(2);
    if (digits.empty())
        return std::nullopt;
    unsigned value = 0;
    for (const char16_t c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + unsigned(digit);
    }
    return char16_t(value);
}

// A key name as QSettings reads it: UTF-8 (without a byte-order mark that
// begins it), "%XX" and "%UXXXX" for the character of that number, "\" for "/".
std::u16string UnescapedKey(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const std::u16string decoded = Utf8ToUtf16(bytes);
    const std::size_t size = decoded.size();
    std::u16string key;
    std::size_t i = 0;
    while (i < size) {
        const char16_t c = decoded[i];
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            key += c;
            ++i;
            continue;
        }
        std::size_t first = i + 1;
        std::size_t count = 2;
        if (decoded[first] == u'U') {
            ++first;
            count = 4;
        }
        const std::optional<char16_t> value =
            first + count <= size ? KeyEscapeValue(std::u16string_view(decoded).substr(first, count)) : std::nullopt;
        if (!value) {
            key += u'%';
            ++i;
            continue;
        }
        key += *value;
        i = first + count;
    }
    return key;
}

// The outcome of one UTF-8 sequence as Qt's decoder judges it.
struct TSequence
{
    enum { Valid, Invalid, Incomplete } Kind;
    std::size_t Length = 0;
    char32_t CodePoint = 0;
};

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

TSequence JudgeSequence(std::string_view bytes, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return {TSequence::Valid, 1, lead};
    std::size_t needed;
    char32_t minimum;
    char32_t value;
    if (lead <= 0xC1)
        return {TSequence::Invalid};
    if (lead < 0xE0) {
        needed = 2;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if (lead < 0xF0) {
        needed = 3;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if (lead < 0xF5) {
        needed = 4;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return {TSequence::Invalid};
    }
    const std::size_t available = bytes.size() - i - 1;
    if (available < needed - 1) {
        // Cut short: it may still be completed, unless what follows the lead
        // already cannot continue it.
        if (available > 0 && !IsContinuation(at(1)))
            return {TSequence::Invalid};
        if (available > 1 && !IsContinuation(at(2)))
            return {TSequence::Invalid};
        return {TSequence::Incomplete};
    }
    for (std::size_t k = 1; k < needed; ++k) {
        if (!IsContinuation(at(k)))
            return {TSequence::Invalid};
        value = (value << 6) | (at(k) & 0x3F);
    }
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return {TSequence::Invalid};
    return {TSequence::Valid, needed, value};
}

void AppendCodePoint(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        out += char16_t(0xD800 + ((c - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// The UTF-8 decoder that QSettings runs over the plain parts of one value, one
// part at a time (the escapes and quotes between them are not its input). A
// sequence cut by such a break is held and completed by the next part; when the
// next part cannot complete it, one U+FFFD stands for the held bytes and the
// part's first byte. Every other byte that is not well-formed UTF-8 is one
// U+FFFD. A byte-order mark that the first part begins with, or that the
// decoder completes before it has given anything, is dropped; bytes still held
// at the end of the value are dropped.
class TValueDecoder
{
public:
    void Decode(std::string_view part, std::u16string &out)
    {
        const std::size_t before = out.size();
        std::size_t i = 0;
        if (!FHeld.empty()) {
            std::string joined = FHeld;
            joined.append(part.substr(0, std::min(part.size(), 4 - FHeld.size())));
            const TSequence s = JudgeSequence(joined, 0);
            if (s.Kind == TSequence::Incomplete) {
                FHeld = joined;
                return;
            }
            if (s.Kind == TSequence::Invalid) {
                out += Replacement;
                i = 1;
            } else {
                i = s.Length - FHeld.size();
                if (FHeaderDone || s.CodePoint != 0xFEFF)
                    AppendCodePoint(out, s.CodePoint);
            }
            FHeld.clear();
        } else if (!FHeaderDone && part.substr(0, 3) == "\xEF\xBB\xBF") {
            i = 3;
        }
        while (i < part.size()) {
            const TSequence s = JudgeSequence(part, i);
            if (s.Kind == TSequence::Incomplete) {
                FHeld.assign(part.substr(i));
                break;
            }
            if (s.Kind == TSequence::Invalid) {
                out += Replacement;
                ++i;
            } else {
                AppendCodePoint(out, s.CodePoint);
                i += s.Length;
            }
        }
        FHeaderDone = FHeaderDone || out.size() > before || FHeld.empty();
    }

private:
    std::string FHeld;
    bool FHeaderDone = false;
};

// What follows "=": the text with its quotes and escapes resolved, or nothing
// when it is a list (a comma outside quotes).
std::optional<std::u16string> UnescapedValue(std::string_view value)
{
    std::u16string text;
    TValueDecoder decoder;
    bool inQuotes = false;
    bool quoted = false; // a quote was met: the end is not trimmed
    std::size_t i = 0;
    std::size_t keep = 0; // the trimming at the end stops here, after the last escape
    const std::size_t size = value.size();
    const auto skipBlanks = [&] {
        while (i < size && IsValueBlank(char16_t(value[i])))
            ++i;
    };
    skipBlanks();
    keep = 0;
    while (i < size) {
        const char c = value[i];
        if (c == '\\') {
            ++i;
            if (i >= size)
                return text;
            const char e = value[i++];
            char16_t simple = 0;
            switch (e) {
            case 'a': simple = u'\a'; break;
            case 'b': simple = u'\b'; break;
            case 'f': simple = u'\f'; break;
            case 'n': simple = u'\n'; break;
            case 'r': simple = u'\r'; break;
            case 't': simple = u'\t'; break;
            case 'v': simple = u'\v'; break;
            case '"': simple = u'"'; break;
            case '?': simple = u'?'; break;
            case '\'': simple = u'\''; break;
            case '\\': simple = u'\\'; break;
            default: break;
            }
            if (simple != 0) {
                text += simple;
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                // \x and hex digits, or octal digits, as many as follow, kept in
                // 16 bits; "\x" without a digit stands for nothing.
                const int base = e == 'x' ? 16 : 8;
                const auto digitOf = [&](char d) {
                    const int h = HexDigit(char16_t(d));
                    return (h >= 0 && h < base) ? h : -1;
                };
                char16_t number = e == 'x' ? 0 : char16_t(e - '0');
                bool any = e != 'x';
                while (i < size && digitOf(value[i]) >= 0) {
                    number = char16_t((number * base + digitOf(value[i])) & 0xFFFF);
                    any = true;
                    ++i;
                }
                if (any) {
                    text += number;
                    if (i >= size)
                        return text;
                }
            } else if (e == '\n' || e == '\r') {
                // An escaped line end: the line goes on, without it.
                if (i < size && (value[i] == '\n' || value[i] == '\r') && value[i] != e)
                    ++i;
            }
            // Any other escaped character stands for nothing.
            keep = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                keep = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            return std::nullopt;
        } else {
            std::size_t j = i + 1;
            while (j < size && value[j] != '\\' && value[j] != '"' && value[j] != ',')
                ++j;
            decoder.Decode(value.substr(i, j - i), text);
            i = j;
        }
    }
    if (!quoted)
        while (text.size() > keep && IsValueBlank(text.back()))
            text.pop_back();
    return text;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The arguments that QSettings counts in "@Rect(...)", "@Size(...)" and
// "@Point(...)": one more for each space, and one for each ")".
std::size_t ArgumentCount(std::u16string_view text, std::size_t open)
{
    std::size_t count = 0;
    for (std::size_t i = open + 1; i < text.size(); ++i)
        if (text[i] == u' ' || text[i] == u')')
            ++count;
    return count;
}

// The bytes of a QDataStream, read as it reads them: a read past the end takes
// what is left and gives zero.
class TStreamBytes
{
public:
    explicit TStreamBytes(std::string bytes) : FBytes(std::move(bytes)) {}

    std::uint32_t ReadUInt(std::size_t width)
    {
        if (FBytes.size() - FPosition < width) {
            FPosition = FBytes.size();
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < width; ++k)
            value = (value << 8) | static_cast<unsigned char>(FBytes[FPosition++]);
        return value;
    }

    // A block of a byte length read before it (0xFFFFFFFF: none); nothing when
    // the stream ends before the block does.
    std::optional<std::string> ReadBlock()
    {
        const std::uint32_t length = ReadUInt(4);
        if (length == 0xFFFFFFFF)
            return std::string();
        if (FBytes.size() - FPosition < length) {
            FPosition = FBytes.size();
            return std::nullopt;
        }
        std::string block = FBytes.substr(FPosition, length);
        FPosition += length;
        return block;
    }

private:
    std::string FBytes;
    std::size_t FPosition = 0;
};

// A "@Variant(...)" value (a QVariant in QDataStream's form of Qt 4.0) or a
// "@DateTime(...)" value (of Qt 5.6, with a null flag), from the text after the
// parenthesis, its closing one included: a text when the variant holds one.
TIniValue StreamedVariant(std::u16string_view payload, bool withNullFlag)
{
    constexpr std::uint32_t StringType = 10;
    // The numbers that stand for a type given by its name: Qt 4's and Qt 5's
    // in the first form, Qt 5's and Qt 6's in the second.
    const auto byName = [withNullFlag](std::uint32_t type) {
        return type == 1024 || type == (withNullFlag ? 65536u : 127u);
    };
    std::string bytes;
    for (const char16_t c : payload)
        bytes += c <= 0xFF ? char(c) : '?';
    TStreamBytes stream(std::move(bytes));
    std::uint32_t type = stream.ReadUInt(4);
    if (withNullFlag)
        stream.ReadUInt(1);
    if (byName(type)) {
        // The name up to its first NUL, without blanks around it. Qt takes other
        // spellings of the type too ("const QString", "QString const", ...);
        // those are read as not a text, an error rather than another folder.
        const std::optional<std::string> block = stream.ReadBlock();
        std::string_view name = block ? std::string_view(*block) : std::string_view();
        name = name.substr(0, name.find('\0'));
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
        while (!name.empty() && blank(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && blank(name.back()))
            name.remove_suffix(1);
        if (name == "QString")
            type = StringType;
    }
    if (type != StringType)
        return {TIniValueKind::NotText, {}};
    const std::optional<std::string> data = stream.ReadBlock();
    std::u16string text;
    if (data && data->size() % 2 == 0)
        for (std::size_t k = 0; k < data->size(); k += 2)
            text += char16_t((static_cast<unsigned char>((*data)[k]) << 8) | static_cast<unsigned char>((*data)[k + 1]));
    return {TIniValueKind::Text, text};
}

// The value that QSettings makes of a text: the "@" forms are other types,
// except "@String(...)" and a streamed variant that holds a text; "@@" stands
// for "@".
TIniValue ValueOfText(std::u16string text)
{
    const std::u16string_view s = text;
    if (StartsWith(s, u"@")) {
        if (s.back() == u')') {
            if (StartsWith(s, u"@ByteArray("))
                return {TIniValueKind::NotText, {}};
            if (StartsWith(s, u"@String("))
                return {TIniValueKind::Text, std::u16string(s.substr(8, s.size() - 9))};
            if (StartsWith(s, u"@Variant("))
                return StreamedVariant(s.substr(9), false);
            if (StartsWith(s, u"@DateTime("))
                return StreamedVariant(s.substr(10), true);
            if ((StartsWith(s, u"@Rect(") && ArgumentCount(s, 5) == 4)
                || (StartsWith(s, u"@Size(") && ArgumentCount(s, 5) == 2)
                || (StartsWith(s, u"@Point(") && ArgumentCount(s, 6) == 2) || s == u"@Invalid()")
                return {TIniValueKind::NotText, {}};
        }
        if (StartsWith(s, u"@@"))
            return {TIniValueKind::Text, std::u16string(s.substr(1))};
    }
    return {TIniValueKind::Text, std::move(text)};
}
}

TIniValue ReadIniGeneralValue(std::string_view content, std::u16string_view key)
{
    // As QSettings reads the file: first its sections, found past a byte-order
    // mark, and the parts of the file that belong to each; then the lines of the
    // general section's parts, the first part from the file's first byte (so a
    // byte-order mark there is the first key's, and only blanks are trimmed).
    struct TPart
    {
        std::size_t Begin, End;
    };
    std::vector<TPart> general;
    std::size_t position = content.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::size_t partBegin = 0;
    bool inGeneral = true;
    TIniLine line;
    while (NextIniLine(content, position, line)) {
        if (content[line.Start] != '[')
            continue;
        if (inGeneral)
            general.push_back({partBegin, line.Start});
        // A section's name ends at the first "]" of its line; without one, the
        // whole line after "[" is the name.
        const std::size_t close = content.find(']', line.Start);
        const std::size_t nameEnd = close == NoPosition || close >= line.Start + line.Length ? line.Start + line.Length
                                                                                              : close;
        inGeneral = IsGeneralSection(TrimmedAscii(content.substr(line.Start + 1, nameEnd - line.Start - 1)));
        partBegin = position;
    }
    if (inGeneral)
        general.push_back({partBegin, content.size()});

    std::optional<std::string_view> found;
    for (const TPart &part : general) {
        const std::string_view data = content.substr(0, part.End);
        std::size_t at = part.Begin;
        while (NextIniLine(data, at, line)) {
            if (line.Equals == NoPosition)
                continue;
            if (UnescapedKey(TrimmedAscii(data.substr(line.Start, line.Equals - line.Start))) == key)
                found = data.substr(line.Equals + 1, line.Start + line.Length - line.Equals - 1);
        }
    }
    if (!found)
        return {};
    std::optional<std::u16string> text = UnescapedValue(*found);
    if (!text)
        return {TIniValueKind::NotText, {}};
    return ValueOfText(std::move(*text));
}
