// SHA-256 (FIPS 180-4): the message in blocks of 64 bytes, the length in bits at
// the end, the digest in big-endian words.
#include "text/SHA256.h"

#include <algorithm>
#include <cstring>

namespace {
// Bytes gather in IBuf until 64 are there; Compress then folds that block into H0 to H7, and
// filling starts again at P = 0. FinalizeHash pads the waiting bytes, compresses once or twice
// more and writes H0 to H7 into Hash. Nothing sets the words back to their starting values, so an
// object serves one message, and Sha256HexUtf8 makes a new one for each call.
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
}

TSHAObject::TSHAObject()
    : H0(0x6a09e667), H1(0xbb67ae85), H2(0x3c6ef372), H3(0xa54ff53a), H4(0x510e527f), H5(0x9b05688c),
      H6(0x1f83d9ab), H7(0x5be0cd19)
{
}

void TSHAObject::Compress()
{
    std::uint32_t w[64];
    // Building each word by shifts reads it as big-endian whatever the byte order of the
    // processor.
    for (int t = 0; t < 16; ++t)
        w[t] = std::uint32_t(IBuf[4 * t]) << 24 | std::uint32_t(IBuf[4 * t + 1]) << 16
               | std::uint32_t(IBuf[4 * t + 2]) << 8 | std::uint32_t(IBuf[4 * t + 3]);
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        // Unsigned sums wrap modulo 2^32, which the algorithm relies on here and in the rounds.
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }

    std::uint32_t a = H0, b = H1, c = H2, d = H3, e = H4, f = H5, g = H6, h = H7;
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[t] + w[t];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The words move from h down to a so that each takes its neighbour's old value; t1 and t2
        // were computed before any of them changed.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the old words, not stored over them, so the digest depends on every earlier block.
    H0 += a;
    H1 += b;
    H2 += c;
    H3 += d;
    H4 += e;
    H5 += f;
    H6 += g;
    H7 += h;
}

void TSHAObject::HashBuffer(const void *Buffer, std::int32_t Size)
{
    if (Size <= 0)
        return;
    // Counted before the loop, which runs Size down to zero.
    Total += Size;
    const auto *bytes = static_cast<const std::uint8_t *>(Buffer);
    while (Size > 0) {
        // With P at 60 and 10 bytes given, 4 complete the block and the other 6 start the next,
        // leaving P at 6.
        const std::int32_t count = std::min<std::int32_t>(Size, 64 - P);
        std::memcpy(IBuf + P, bytes, std::size_t(count));
        P += count;
        bytes += count;
        Size -= count;
        if (P == 64) {
            Compress();
            P = 0;
        }
    }
}

void TSHAObject::FinalizeHash()
{
    // P is at most 63 here, since a full block is compressed at once, so the marker byte has room.
    IBuf[P] = 0x80;
    // From P = 56 on, the marker leaves fewer than 8 bytes for the length, which then goes into a
    // block of its own. At P = 55 it just fits, with no zeros between.
    if (P >= 56) {
        std::memset(IBuf + P + 1, 0, std::size_t(63 - P));
        Compress();
        std::memset(IBuf, 0, 56);
    } else {
        std::memset(IBuf + P + 1, 0, std::size_t(55 - P));
    }
    const std::uint64_t bits = std::uint64_t(Total) * 8;
    // Highest byte first: a message of 3 bytes has 24 bits, so IBuf[63] becomes 0x18 and the seven
    // before it 0.
    for (int i = 0; i < 8; ++i)
        IBuf[56 + i] = std::uint8_t(bits >> (56 - 8 * i));
    Compress();
    P = 0;

    const std::uint32_t words[8] = {H0, H1, H2, H3, H4, H5, H6, H7};
    for (int i = 0; i < 8; ++i) {
        Hash[4 * i] = std::uint8_t(words[i] >> 24);
        Hash[4 * i + 1] = std::uint8_t(words[i] >> 16);
        Hash[4 * i + 2] = std::uint8_t(words[i] >> 8);
        Hash[4 * i + 3] = std::uint8_t(words[i]);
    }
}

std::u16string Sha256HexUtf8(std::string_view utf8)
{
    TSHAObject hasher;
    // HashBuffer takes a 32-bit count; a longer input goes in several pieces.
    constexpr std::size_t Piece = std::size_t(1) << 30;
    // An empty text skips the loop and still gets its digest from the padding alone.
    for (std::size_t offset = 0; offset < utf8.size(); offset += Piece)
        hasher.HashBuffer(utf8.data() + offset, std::int32_t(std::min(Piece, utf8.size() - offset)));
    hasher.FinalizeHash();

    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string hex;
    hex.reserve(64);
    for (std::uint8_t byte : hasher.Hash) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0f];
    }
    return hex;
}
