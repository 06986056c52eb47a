// Conversions between the encodings the system meets: UTF-16 (the text model),
// UTF-8 (what SQLite stores, and the form the hot loops work in), the ANSI code
// page of version-6 XML files without a byte-order mark (Windows-1252), and the
// bytes of command-line arguments and file names, which need not be UTF-8.
//
// Written by hand: the standard library's converters are deprecated, and each
// rule here (a lone surrogate becomes U+FFFD, strict UTF-8, the never-failing
// Windows-1252 table) is one the stored data depends on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The UTF-8 form of the text; a lone surrogate (half of a pair, as a UTF-16 file
// may hold) is written as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
void AppendUtf8(std::string &out, std::u16string_view text);

// The length of the UTF-8 sequence that the byte begins, by the byte alone; 0 for
// a byte that begins none.
constexpr int Utf8LengthOfLead(unsigned char lead)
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
// The length of the well-formed UTF-8 sequence that begins at bytes[i] (1 to 4),
// or 0 when none does: no overlong forms, no surrogates, nothing above U+10FFFF.
int Utf8SequenceLength(std::string_view bytes, std::size_t i);
// The number of leading bytes that are well-formed UTF-8, whole sequences only.
std::size_t ValidUtf8Length(std::string_view bytes);
inline bool IsValidUtf8(std::string_view bytes) { return ValidUtf8Length(bytes) == bytes.size(); }

// The text of UTF-8 bytes; each byte that is not part of a well-formed sequence
// becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);

// Decodes bytes that should be UTF-8 but come from outside (a command-line
// argument, an environment value, a file name): each byte that is not part of
// well-formed UTF-8 becomes the lone surrogate U+DC80 to U+DCFF of its value, so
// that it is never silently taken for another character.
std::u16string DecodeUtf8Escaping(std::string_view bytes);
// The bytes DecodeUtf8Escaping decoded, from its result.
std::string EncodeUtf8Escaping(std::u16string_view text);
// True when the text holds a byte that DecodeUtf8Escaping could not decode.
bool HasEscapedBytes(std::u16string_view text);
// The text with each such byte written as \xNN (upper-case hex).
std::u16string ShowEscapedBytes(std::u16string_view text);

// The character of a byte in Windows-1252: the bytes 0x80 to 0x9F by its table,
// where the five it leaves unassigned stand for U+0081, U+008D, U+008F, U+0090
// and U+009D, and every other byte for the code point of its value.
char16_t Cp1252Character(unsigned char byte);
// Appends the UTF-8 form of Windows-1252 bytes.
void AppendCp1252AsUtf8(std::string &out, std::string_view bytes);

// The ANSI code page of version-6 XML files without a byte-order mark:
// Windows-1252 (Windows1252CodePage), or on Windows the system's (the host's
// SystemAnsiCodePage). No line end or NUL byte is ever part of a longer
// character in any of these code pages, so a file can be split into lines
// first.
class TAnsiCodePage
{
public:
    virtual ~TAnsiCodePage() = default;
    // Appends the UTF-8 form of bytes in the code page.
    virtual void AppendAsUtf8(std::string &out, std::string_view bytes) const = 0;
    // The number of leading bytes that end with a whole character, for a text
    // taken in parts: all of them where each character is one byte.
    virtual std::size_t WholeCharacters(std::string_view bytes) const = 0;
    // Its name, as the operator is told it: "Windows-1252".
    virtual std::u16string Name() const = 0;
};
const TAnsiCodePage &Windows1252CodePage();

// A text of ASCII characters (the program's own texts) as UTF-16.
std::u16string Ascii(std::string_view text);
