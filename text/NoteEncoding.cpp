// The stored form of player notes: each byte combined with its key byte, then
// Base64 in lines of 76 characters. The notes of a large server take a
// gigabyte and more, so the encoding goes several bytes at a time: 24 with AVX2
// or twelve with SSSE3 where the processor has them, else six, with one 64-bit
// load of the note and one of the key and four look-ups that each give two
// characters.
#include "text/NoteEncoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if VELMORA_SIMD && defined(__x86_64__)
#include <immintrin.h>
#define VELMORA_USE_SSSE3 1
#else
#define VELMORA_USE_SSSE3 0
#endif

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two Base64 characters of every 12-bit value.
struct TPairTable
{
    std::array<std::array<char, 2>, 4096> Pairs{};
    constexpr TPairTable()
    {
        for (std::size_t value = 0; value < 4096; ++value)
            Pairs[value] = {Alphabet[value >> 6], Alphabet[value & 0x3f]};
    }
};
constexpr TPairTable PairTable;

// A run of key bytes: Keys[j] combines with a byte whose position is j
// modulo 256, and the 16 bytes from any j below 256 are in the run.
struct TKeyRun
{
    std::array<std::uint8_t, 256 + 16> Keys{};
    constexpr explicit TKeyRun(bool scrambled)
    {
        for (std::size_t j = 0; j < Keys.size(); ++j)
            Keys[j] = scrambled ? std::uint8_t(j + NoteKeyOffset) : 0;
    }
};
constexpr TKeyRun NoteKeys(true);
constexpr TKeyRun NoKeys(false);

// 19 groups of three bytes make one line of 76 characters.
constexpr std::size_t LineBytes = 57;

std::size_t Base64LinesSize(std::size_t bytes)
{
    // A partial group counts as a whole one, and only full lines add CR LF: 57 bytes give 19
    // groups and 78 characters, 58 bytes give 20 groups and 82.
    const std::size_t groups = (bytes + 2) / 3;
    return groups * 4 + groups / 19 * 2;
}

// Eight bytes from in, each combined with its key byte, as a number whose most
// significant byte is the first.
std::uint64_t LoadBigEndian(const std::uint8_t *in, const std::uint8_t *key)
{
    std::uint64_t bytes = 0;
    std::uint64_t keys = 0;
    std::memcpy(&bytes, in, 8);
    std::memcpy(&keys, key, 8);
    bytes ^= keys;
    if constexpr (std::endian::native == std::endian::little)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

// The eight characters of the six bytes of the top 48 bits of value.
void WriteSixBytes(char *target, std::uint64_t value)
{
    const auto &pairs = PairTable.Pairs;
    std::memcpy(target, pairs[value >> 52].data(), 2);
    std::memcpy(target + 2, pairs[(value >> 40) & 0xfff].data(), 2);
    std::memcpy(target + 4, pairs[(value >> 28) & 0xfff].data(), 2);
    std::memcpy(target + 6, pairs[(value >> 16) & 0xfff].data(), 2);
}

// One group of three bytes, each combined with its key byte: four characters.
void WriteGroup(char *target, const std::uint8_t *in, const std::uint8_t *key)
{
    const std::uint32_t bits = std::uint32_t(in[0] ^ key[0]) << 16 | std::uint32_t(in[1] ^ key[1]) << 8
                               | std::uint32_t(in[2] ^ key[2]);
    std::memcpy(target, PairTable.Pairs[bits >> 12].data(), 2);
    std::memcpy(target + 2, PairTable.Pairs[bits & 0xfff].data(), 2);
}

// The end of a whole line of 57 bytes from line, which lies at position of
// the note: its last nine bytes, then CR LF.
char *EndLine(char *target, const std::uint8_t *line, std::size_t position, const std::uint8_t *keys)
{
    WriteSixBytes(target, LoadBigEndian(line + 48, keys + ((position + 48) & 0xff)));
    WriteGroup(target + 8, line + 54, keys + ((position + 54) & 0xff));
    target[12] = '\r';
    target[13] = '\n';
    return target + 14;
}

// The whole lines of the bytes, each line read only within itself, six bytes
// at a time; returns the number of bytes they take. groups counts the groups
// written of the last line, which this leaves to the caller: none.
std::size_t WriteWholeLines(char *&target, const std::uint8_t *in, std::size_t size, const std::uint8_t *keys,
                            int &groups)
{
    groups = 0;
    std::size_t i = 0;
    for (; i + LineBytes <= size; i += LineBytes) {
        for (std::size_t at = i; at < i + 48; at += 6, target += 8)
            WriteSixBytes(target, LoadBigEndian(in + at, keys + (at & 0xff)));
        target = EndLine(target, in + i, i, keys);
    }
    return i;
}

#if VELMORA_USE_SSSE3
// Twelve bytes (of the sixteen read at in), each combined with its key byte:
// sixteen characters. The bytes are spread so that each 32-bit lane holds one
// group, the four 6-bit values of each lane are moved into bytes of their
// own by two multiplications, and each value becomes its character by adding
// the offset of its range of the alphabet.
__attribute__((target("ssse3"))) inline void WriteTwelveBytes(char *target, const std::uint8_t *in,
                                                                const std::uint8_t *key)
{
    __m128i bytes = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(key)));
    bytes = _mm_shuffle_epi8(bytes, _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(high, low);
    // The range of each value: 13 for A-Z, 0 for a-z, 1 to 10 for 0-9 (one
    // for each value past 51), 11 for "+", 12 for "/".
    __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(target), _mm_add_epi8(_mm_shuffle_epi8(offsets, range), values));
}

// WriteWholeLines, the first 48 bytes of each line twelve at a time, and of
// the last line as many groups of twelve bytes as can be read sixteen.
__attribute__((target("ssse3"))) std::size_t WriteWholeLinesSsse3(char *&target, const std::uint8_t *in,
                                                                    std::size_t size, const std::uint8_t *keys,
                                                                    int &groups)
{
    std::size_t i = 0;
    for (; i + LineBytes <= size; i += LineBytes) {
        for (std::size_t at = i; at < i + 48; at += 12, target += 16)
            WriteTwelveBytes(target, in + at, keys + (at & 0xff));
        target = EndLine(target, in + i, i, keys);
    }
    for (groups = 0; i + 16 <= size; i += 12, groups += 4, target += 16)
        WriteTwelveBytes(target, in + i, keys + (i & 0xff));
    return i;
}

// Sixteen bytes at low and sixteen at high, in the two halves of a register.
__attribute__((target("avx2"))) inline __m256i LoadHalves(const std::uint8_t *low, const std::uint8_t *high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(high)), 1);
}

// The same with AVX2: the first 48 bytes of each line 24 at a time, as two
// groups of twelve in the two halves of a 256-bit register.
__attribute__((target("avx2"))) std::size_t WriteWholeLinesAvx2(char *&target, const std::uint8_t *in,
                                                                  std::size_t size, const std::uint8_t *keys,
                                                                  int &groups)
{
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3, 5, 4,
                                            7, 6, 8, 7, 10, 9, 11, 10);
    const __m256i offsets = _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                                             'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    std::size_t i = 0;
    for (; i + LineBytes <= size; i += LineBytes) {
        for (std::size_t at = i; at < i + 48; at += 24, target += 32) {
            __m256i bytes = _mm256_xor_si256(LoadHalves(in + at, in + at + 12),
                                             LoadHalves(keys + (at & 0xff), keys + ((at + 12) & 0xff)));
            bytes = _mm256_shuffle_epi8(bytes, spread);
            const __m256i high = _mm256_mulhi_epu16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x0fc0fc00)),
                                                    _mm256_set1_epi32(0x04000040));
            const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003f03f0)),
                                                   _mm256_set1_epi32(0x01000010));
            const __m256i values = _mm256_or_si256(high, low);
            __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
            range = _mm256_or_si256(
                range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values), _mm256_set1_epi8(13)));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(target),
                                _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), values));
        }
        target = EndLine(target, in + i, i, keys);
    }
    for (groups = 0; i + 16 <= size; i += 12, groups += 4, target += 16)
        WriteTwelveBytes(target, in + i, keys + (i & 0xff));
    return i;
}
#endif

// The whole lines as the encoder in use writes them: at first the fastest
// this processor has.
using TWholeLines = std::size_t (*)(char *&, const std::uint8_t *, std::size_t, const std::uint8_t *, int &);
TWholeLines WholeLinesOf(TNoteEncoder encoder)
{
    switch (encoder) {
#if VELMORA_USE_SSSE3
    case TNoteEncoder::Avx2:
        return WriteWholeLinesAvx2;
    case TNoteEncoder::Ssse3:
        return WriteWholeLinesSsse3;
#endif
    default:
        return WriteWholeLines;
    }
}
TWholeLines WholeLines = WholeLinesOf(AvailableNoteEncoders().back());

// Writes the Base64 lines of the bytes, each combined with the key byte of its
// position, to target, which has room for Base64LinesSize bytes.
void WriteBase64Lines(char *target, const std::uint8_t *in, std::size_t size, const TKeyRun &keyRun)
{
    const std::uint8_t *const keys = keyRun.Keys.data();
    int groups = 0;
    std::size_t i = WholeLines(target, in, size, keys, groups);
    // The rest of the last line, shorter than 57 bytes, group by group.
    for (; i + 3 <= size; i += 3, ++groups, target += 4)
        WriteGroup(target, in + i, keys + (i & 0xff));
    if (i < size) {
        const auto key = [keys](std::size_t at) { return keys[at & 0xff]; };
        const bool two = i + 1 < size;
        const std::uint32_t bits =
            std::uint32_t(in[i] ^ key(i)) << 16 | (two ? std::uint32_t(in[i + 1] ^ key(i + 1)) << 8 : 0);
        *target++ = Alphabet[bits >> 18];
        *target++ = Alphabet[(bits >> 12) & 0x3f];
        *target++ = two ? Alphabet[(bits >> 6) & 0x3f] : '=';
        *target++ = '=';
        ++groups;
    }
    // CR LF after every 19 groups, the last line's included: 55 and 56 bytes
    // make 19 groups, the last of them padded.
    if (groups == 19) {
        *target++ = '\r';
        *target++ = '\n';
    }
}
}

std::vector<TNoteEncoder> AvailableNoteEncoders()
{
    std::vector<TNoteEncoder> encoders{TNoteEncoder::Plain};
#if VELMORA_USE_SSSE3
    // Asked for while the program's static objects are made, maybe before the
    // processor's features are read for the rest of the program.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        encoders.push_back(TNoteEncoder::Ssse3);
    if (__builtin_cpu_supports("avx2"))
        encoders.push_back(TNoteEncoder::Avx2);
#endif
    return encoders;
}

void UseNoteEncoder(TNoteEncoder encoder) { WholeLines = WholeLinesOf(encoder); }

std::string_view EncodeNoteTextInto(std::string &buffer, std::string_view utf8)
{
    const std::size_t size = Base64LinesSize(utf8.size());
    if (buffer.size() < size)
        buffer.resize(std::max(size, 2 * buffer.size()));
    WriteBase64Lines(buffer.data(), reinterpret_cast<const std::uint8_t *>(utf8.data()), utf8.size(), NoteKeys);
    return std::string_view(buffer.data(), size);
}

std::string EncodeNoteText(std::string_view utf8)
{
    std::string buffer;
    return std::string(EncodeNoteTextInto(buffer, utf8));
}

std::string Base64EncodeLines(std::string_view bytes)
{
    std::string out(Base64LinesSize(bytes.size()), '\0');
    WriteBase64Lines(out.data(), reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), NoKeys);
    return out;
}
