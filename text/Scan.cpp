// The byte scans of the XML imports: sixteen bytes at a time with SSE2, and
// what is left (a whole short line, or the end of a longer one) eight at a time
// in a 64-bit word.
#include "text/Scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if VELMORA_SIMD && defined(__SSE2__)
#include <emmintrin.h>
#define VELMORA_USE_SSE2 1
#else
#define VELMORA_USE_SSE2 0
#endif

namespace {
#if VELMORA_USE_SSE2
// The position of the first byte whose bit is set in the mask, in a block of
// sixteen that starts at i.
inline std::size_t FirstOf(std::size_t i, int mask) { return i + std::size_t(__builtin_ctz(unsigned(mask))); }

inline __m128i Load(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
#endif

inline bool IsJsonSpecial(unsigned char c) { return c < 0x20 || c == '"' || c == '/' || c == '\\'; }

// Word-at-a-time tests: each sets the high bit of the word's bytes that pass.
// Only the first byte so marked is sure to pass (a borrow may mark some after
// it), and only the first is looked for. The word holds its first byte in its
// lowest bits, where the borrows start.
constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t Highs = 0x8080808080808080ull;
inline std::uint64_t Word(const char *p)
{
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}
inline std::uint64_t ZeroBytes(std::uint64_t word) { return (word - Ones) & ~word & Highs; }
inline std::uint64_t BytesOf(std::uint64_t word, unsigned char c) { return ZeroBytes(word ^ (Ones * c)); }
// Bytes below c (at most 0x80); bytes of 0x80 and above never pass.
inline std::uint64_t BytesBelow(std::uint64_t word, unsigned char c) { return (word - Ones * c) & ~word & Highs; }
// The position of the first marked byte of a word at i.
inline std::size_t FirstMarked(std::size_t i, std::uint64_t marks) { return i + std::size_t(std::countr_zero(marks) / 8); }
}

std::size_t AsciiPrefixLength(const char *data, std::size_t size)
{
    std::size_t i = 0;
#if VELMORA_USE_SSE2
    for (; i + 16 <= size; i += 16)
        if (const int mask = _mm_movemask_epi8(Load(data + i)))
            return FirstOf(i, mask);
#endif
    for (; i + 8 <= size; i += 8)
        if (const std::uint64_t marks = Word(data + i) & Highs)
            return FirstMarked(i, marks);
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

std::size_t FindLineEnd(const char *data, std::size_t size)
{
    std::size_t i = 0;
#if VELMORA_USE_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i block = Load(data + i);
        const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                                          _mm_cmpeq_epi8(block, nul));
        if (const int mask = _mm_movemask_epi8(ends))
            return FirstOf(i, mask);
    }
#endif
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t word = Word(data + i);
        if (const std::uint64_t marks = BytesOf(word, '\r') | BytesOf(word, '\n') | ZeroBytes(word))
            return FirstMarked(i, marks);
    }
    for (; i < size; ++i)
        if (data[i] == '\r' || data[i] == '\n' || data[i] == '\0')
            return i;
    return size;
}

std::size_t FindJsonSpecial(const char *data, std::size_t size)
{
    std::size_t i = 0;
#if VELMORA_USE_SSE2
    // Bytes of 0x80 and above are written as themselves: signed, they are below
    // zero, so they are told apart from the control characters first.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = Load(data + i);
        const __m128i high = _mm_cmplt_epi8(block, _mm_setzero_si128());
        __m128i special = _mm_andnot_si128(high, _mm_cmplt_epi8(block, space));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(block, quote));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(block, slash));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(block, backslash));
        if (const int mask = _mm_movemask_epi8(special))
            return FirstOf(i, mask);
    }
#endif
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t word = Word(data + i);
        if (const std::uint64_t marks =
                BytesBelow(word, 0x20) | BytesOf(word, '"') | BytesOf(word, '/') | BytesOf(word, '\\'))
            return FirstMarked(i, marks);
    }
    for (; i < size; ++i)
        if (IsJsonSpecial(static_cast<unsigned char>(data[i])))
            return i;
    return size;
}
