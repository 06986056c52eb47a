// The SHA-256 hasher, written here rather than taken from a library: the
// digest of the "APIHash" value is part of the stored data, and the hasher's
// shape (its fields and calls) is the system's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The SHA-256 hasher of FIPS 180-4. Feed the message with HashBuffer, in as many
// pieces as convenient, then call FinalizeHash once and read Hash.
class TSHAObject
{
public:
    TSHAObject();

    void HashBuffer(const void *Buffer, std::int32_t Size);
    void FinalizeHash();

    std::uint32_t H0, H1, H2, H3, H4, H5, H6, H7; // the working hash words
    std::int32_t P = 0;                           // bytes waiting in IBuf (0 to 63 between calls)
    std::int64_t Total = 0;                       // bytes fed so far
    std::uint8_t IBuf[64] = {};                   // the block being filled
    std::uint8_t Hash[32] = {};                   // the digest; all zero until FinalizeHash

private:
    void Compress();
};

// The SHA-256 digest of the bytes (text in its UTF-8 form) as 64 upper-case
// hexadecimal digits.
std::u16string Sha256HexUtf8(std::string_view utf8);
