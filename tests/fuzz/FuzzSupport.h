// What the fuzz targets share: the check that stops the fuzzer, texts from the
// input's bytes, and references written apart from the code under test: UTF-8
// by decoding and range checks, and a strict reader of the JSON texts the
// imports store.
#pragma once

#include "text/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A property that must hold for every input: when it does not, the fuzzer stops
// and keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                                    \
    do {                                                                                                         \
        if (!(condition)) {                                                                                      \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                \
            std::abort();                                                                                        \
        }                                                                                                        \
    } while (false)

// The input's bytes taken as UTF-16 code units (lone surrogates included), so that
// every text the system can hold is reachable.
inline std::u16string Utf16Of(const std::uint8_t *data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[i / 2] = char16_t(data[i] | (data[i + 1] << 8));
    return text;
}

inline bool HasLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            return true;
    }
    return false;
}

// The reference UTF-8: the length of the well-formed sequence at bytes[i], found
// by decoding what the lead byte announces and refusing overlong forms,
// surrogates and code points above U+10FFFF; 0 when there is none.
inline int ReferenceSequenceLength(std::string_view bytes, std::size_t i, char32_t *decoded = nullptr)
{
    if (i >= bytes.size())
        return 0;
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    int length = 0;
    char32_t code = 0;
    if (b0 < 0x80)
        length = 1, code = b0;
    else if ((b0 & 0xE0) == 0xC0)
        length = 2, code = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0)
        length = 3, code = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0)
        length = 4, code = b0 & 0x07;
    else
        return 0;
    if (bytes.size() - i < std::size_t(length))
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + std::size_t(k)]);
        if ((b & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (b & 0x3F);
    }
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    if (decoded)
        *decoded = code;
    return length;
}

// The number of leading bytes that are whole well-formed sequences.
inline std::size_t ReferenceValidUtf8Length(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const int length = ReferenceSequenceLength(bytes, i);
        if (length == 0)
            break;
        i += std::size_t(length);
    }
    return i;
}

inline bool ReferenceIsUtf8(std::string_view bytes) { return ReferenceValidUtf8Length(bytes) == bytes.size(); }

inline void ReferenceAppendCodePoint(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// UTF-16 code units in UTF-8, a lone surrogate as U+FFFD.
inline std::string ReferenceUtf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ReferenceAppendCodePoint(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            ReferenceAppendCodePoint(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
        }
    }
    return out;
}

// A strict reader of JSON texts of the shapes the imports store: a string
// literal, an object of string members, an array of strings. Names and values
// come out as UTF-8 bytes, \u escapes decoded (a pair of escapes as one code
// point; a lone surrogate escape is refused). The bytes of the text are taken as
// they are: whether they are UTF-8 is checked apart.
class TJsonReader
{
public:
    explicit TJsonReader(std::string_view json) : FJson(json) {}

    // The whole text is one string literal.
    bool ReadString(std::string &value)
    {
        return String(value) && AtEnd();
    }
    // The whole text is an object whose members are all strings, in text order
    // (names may repeat).
    bool ReadObject(std::vector<std::pair<std::string, std::string>> &members)
    {
        members.clear();
        Blanks();
        if (!Take('{'))
            return false;
        Blanks();
        if (Take('}'))
            return AtEnd();
        for (;;) {
            std::string name, value;
            Blanks();
            if (!String(name))
                return false;
            Blanks();
            if (!Take(':'))
                return false;
            Blanks();
            if (!String(value))
                return false;
            members.emplace_back(std::move(name), std::move(value));
            Blanks();
            if (Take('}'))
                return AtEnd();
            if (!Take(','))
                return false;
        }
    }
    // The whole text is an array of strings.
    bool ReadArray(std::vector<std::string> &items)
    {
        items.clear();
        Blanks();
        if (!Take('['))
            return false;
        Blanks();
        if (Take(']'))
            return AtEnd();
        for (;;) {
            std::string value;
            Blanks();
            if (!String(value))
                return false;
            items.push_back(std::move(value));
            Blanks();
            if (Take(']'))
                return AtEnd();
            if (!Take(','))
                return false;
        }
    }

private:
    bool Take(char c)
    {
        if (FAt < FJson.size() && FJson[FAt] == c) {
            ++FAt;
            return true;
        }
        return false;
    }
    void Blanks()
    {
        while (FAt < FJson.size() && (FJson[FAt] == ' ' || FJson[FAt] == '\t' || FJson[FAt] == '\n' || FJson[FAt] == '\r'))
            ++FAt;
    }
    bool AtEnd()
    {
        Blanks();
        return FAt == FJson.size();
    }
    bool Hex4(char32_t &code)
    {
        if (FJson.size() - FAt < 4)
            return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = FJson[FAt++];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            code = code << 4 | char32_t(digit);
        }
        return true;
    }
    bool String(std::string &value)
    {
        value.clear();
        if (!Take('"'))
            return false;
        while (FAt < FJson.size()) {
            const char c = FJson[FAt++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                value += c;
                continue;
            }
            if (FAt == FJson.size())
                return false;
            switch (FJson[FAt++]) {
            case '"': value += '"'; break;
            case '\\': value += '\\'; break;
            case '/': value += '/'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case 'u': {
                char32_t code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    char32_t low = 0;
                    if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                ReferenceAppendCodePoint(value, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    std::string_view FJson;
    std::size_t FAt = 0;
};
