// UTF-8, UTF-16 and Windows-1252 conversions, with the escaped form that keeps
// bytes which are not UTF-8 through a round trip.
#include "text/Unicode.h"

#include "text/Scan.h"

#include <array>
#include <cstdint>

namespace {
// Converts between UTF-16, UTF-8 and Windows-1252 without reporting errors: what cannot be
// converted is replaced or escaped. Decoding rests on Utf8SequenceLength, which checks a sequence
// before DecodeSequence takes its bits apart; the AppendCodePoint overloads then write the code
// point in either form. The plain and the escaping decoder share one template and differ just in
// the unit they put in for a bad byte. EncodeUtf8Escaping turns the escaping decoder's units back
// into bytes.
constexpr char16_t Replacement = 0xFFFD;

// The range is not checked and surrogates are not refused, so AppendUtf8 replaces lone ones before
// it calls this. U+20AC takes the third branch and gives E2 82 AC.
void AppendCodePoint(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

void AppendCodePoint(std::u16string &out, char32_t code)
{
    if (code < 0x10000) {
        out += char16_t(code);
    } else {
        // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives
        // D83D and DE00.
        out += char16_t(0xD800 + ((code - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
}

// The code point of the well-formed sequence of the given length at bytes[i].
char32_t DecodeSequence(std::string_view bytes, std::size_t i, int length)
{
    // Without the unsigned char step, a byte from 0x80 up would spread its sign bits over the
    // result where char is signed.
    const auto byte = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(bytes[i + k])); };
    switch (length) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    // Length 4. A length of 0 would land here too, so DecodeUtf8 deals with 0 before it calls.
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// A low surrogate of U+DC80 to U+DCFF that is not the second half of a pair.
bool IsEscapedByte(std::u16string_view text, std::size_t i)
{
    const char16_t c = text[i];
    // The look back keeps real pairs whole: in D83D DC80 the second unit belongs to U+1F480 and is
    // no escaped byte.
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && IsHighSurrogate(text[i - 1]));
}

// The characters of the bytes 0x80 to 0x9F in Windows-1252; the rest of the high
// half is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}

void AppendUtf8(std::string &out, std::u16string_view text)
{
    // A lower bound: a single unit gives one to three bytes, a pair four.
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out += char(c);
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendCodePoint(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            // Passes the second half, which would otherwise be written again as U+FFFD.
            ++i;
        } else {
            AppendCodePoint(out, IsHighSurrogate(c) || IsLowSurrogate(c) ? Replacement : c);
        }
    }
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    AppendUtf8(out, text);
    return out;
}

int Utf8SequenceLength(std::string_view bytes, std::size_t i)
{
    // Past the end this reads 0, which no test for a second or later byte accepts, so a sequence
    // cut off by the end has length 0.
    const auto byte = [&](std::size_t k) {
        return k < bytes.size() ? static_cast<std::uint8_t>(bytes[k]) : std::uint8_t(0);
    };
    const auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
    const std::uint8_t b0 = byte(i);
    const std::uint8_t b1 = byte(i + 1);
    // Tells the end of the bytes from a real NUL byte, whose length is 1.
    if (i >= bytes.size())
        return 0;
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // be a surrogate, as ED A0 80 is U+D800.
        const bool second = b0 == 0xE0   ? (b1 >= 0xA0 && b1 <= 0xBF)
                            : b0 == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                         : continuation(i + 1);
        return second && continuation(i + 2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        const bool second = b0 == 0xF0   ? (b1 >= 0x90 && b1 <= 0xBF)
                            : b0 == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                         : continuation(i + 1);
        return second && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

// A sequence cut off at the end is not counted: 41 E2 82 gives 1.
std::size_t ValidUtf8Length(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        i += AsciiPrefixLength(bytes.data() + i, bytes.size() - i);
        if (i == bytes.size())
            break;
        const int length = Utf8SequenceLength(bytes, i);
        if (length == 0)
            return i;
        i += std::size_t(length);
    }
    return i;
}

namespace {
// Decodes UTF-8 bytes; each byte that starts no well-formed sequence becomes the
// character that invalid(byte) gives.
template <typename Invalid>
std::u16string DecodeUtf8(std::string_view bytes, Invalid invalid)
{
    std::u16string text;
    // Enough for the whole result, since no sequence gives more units than it has bytes.
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const int length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            text += invalid(static_cast<unsigned char>(bytes[i]));
            // Moves on by one byte only, so that a good character after a broken sequence
            // survives: E2 82 41 gives two invalid units, then "A".
            ++i;
        } else {
            AppendCodePoint(text, DecodeSequence(bytes, i, length));
            i += std::size_t(length);
        }
    }
    return text;
}
}

std::u16string Utf8ToUtf16(std::string_view bytes)
{
    return DecodeUtf8(bytes, [](unsigned char) { return Replacement; });
}

std::u16string DecodeUtf8Escaping(std::string_view bytes)
{
    // Bad bytes are 0x80 or more, and well-formed UTF-8 never decodes to a lone surrogate, so
    // these units cannot be confused with decoded text.
    return DecodeUtf8(bytes, [](unsigned char byte) { return char16_t(0xDC00 + byte); });
}

std::string EncodeUtf8Escaping(std::u16string_view text)
{
    std::string bytes;
    std::size_t plain = 0; // start of the run of text not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsEscapedByte(text, i))
            continue;
        // The run before the escape goes first, to keep the order: 0041 DCFF 0042 becomes 41 FF
        // 42. Other lone surrogates still become U+FFFD.
        AppendUtf8(bytes, text.substr(plain, i - plain));
        bytes += char(text[i] - 0xDC00);
        plain = i + 1;
    }
    AppendUtf8(bytes, text.substr(plain));
    return bytes;
}

bool HasEscapedBytes(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsEscapedByte(text, i))
            return true;
    return false;
}

std::u16string ShowEscapedBytes(std::u16string_view text)
{
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsEscapedByte(text, i)) {
            // The value lies between 0x80 and 0xFF, so two digits do: U+DCE9 shows as \xE9.
            const unsigned byte = text[i] - 0xDC00u;
            shown += u"\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 0xF];
        } else {
            shown += text[i];
        }
    }
    return shown;
}

char16_t Cp1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? Cp1252High[byte - 0x80] : char16_t(byte);
}

void AppendCp1252AsUtf8(std::string &out, std::string_view bytes)
{
    out.reserve(out.size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t ascii = AsciiPrefixLength(bytes.data() + i, bytes.size() - i);
        out.append(bytes.data() + i, ascii);
        i += ascii;
        // Bytes from 0x80 up go one at a time through the table: 0x80 becomes U+20AC, written as
        // three bytes.
        if (i < bytes.size())
            AppendCodePoint(out, Cp1252Character(static_cast<unsigned char>(bytes[i++])));
    }
}

namespace {
class TWindows1252CodePage : public TAnsiCodePage
{
public:
    void AppendAsUtf8(std::string &out, std::string_view bytes) const override { AppendCp1252AsUtf8(out, bytes); }
    // Each byte is a character, so a text may be cut anywhere.
    std::size_t WholeCharacters(std::string_view bytes) const override { return bytes.size(); }
    std::u16string Name() const override { return u"Windows-1252"; }
};
}

const TAnsiCodePage &Windows1252CodePage()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TWindows1252CodePage codePage;
    return codePage;
}

// Widens each char without decoding, hence for ASCII only.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }
