/*
 * Finds the first byte of a given kind by testing blocks of sixteen and turning the result into a
 * bit mask, whose lowest set bit gives the position. A byte loop then goes through the fewer than
 * sixteen bytes left, or the whole input where SSE2 is not used. A block is loaded only when it
 * lies wholly within size, so nothing past the end is read.
 */
#include "text/Scan.h"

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

// The parameter is unsigned because a plain char may be signed, and bytes from 0x80 would then
// count as below 0x20. The set must match the comparisons in FindJsonSpecial, or the answer would
// depend on where a byte falls.
inline bool IsJsonSpecial(unsigned char c) { return c < 0x20 || c == '"' || c == '/' || c == '\\'; }
}

std::size_t AsciiPrefixLength(const char *data, std::size_t size)
{
    std::size_t i = 0;
#if VELMORA_USE_SSE2
    // The mask gathers the top bit of each byte, which is set exactly for 0x80 and above, so no
    // comparison is needed. A mask of 8 in the block at 16 gives 19.
    for (; i + 16 <= size; i += 16)
        if (const int mask = _mm_movemask_epi8(Load(data + i)))
            return FirstOf(i, mask);
#endif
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
        // FirstOf is called only for a nonzero mask, since __builtin_ctz has no defined result for
        // 0.
        if (const int mask = _mm_movemask_epi8(ends))
            return FirstOf(i, mask);
    }
#endif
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
    // Goes on from where the blocks stopped: of 20 bytes, the last four are looked at here.
    for (; i < size; ++i)
        if (IsJsonSpecial(static_cast<unsigned char>(data[i])))
            return i;
    return size;
}
