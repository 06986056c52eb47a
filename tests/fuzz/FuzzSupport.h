// What the fuzz targets share: the check that stops the fuzzer, texts from the
// input's bytes, and references written apart from the code under test (with
// those of tests/common: UTF-8 by decoding and range checks, and the JSON texts
// the imports store read strictly with nlohmann-json).
#pragma once

#include "tests/common/ReferenceUtf8.h"
#include "tests/common/StrictJson.h"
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
