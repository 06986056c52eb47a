// UTF-8 as the tests and the fuzz targets judge the program's conversions by:
// written apart from the program's text code, the long way, by decoding what a
// lead byte announces and checking the ranges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed sequence at bytes[i], found by decoding what the
// lead byte announces and refusing overlong forms, surrogates and code points
// above U+10FFFF; 0 when there is none. Its code point goes to *decoded.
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

// A code point appended to out in UTF-8.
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
