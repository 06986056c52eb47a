// The byte scans of Scan.h against a plain loop, for every position of the byte
// they look for in buffers that end before, on and after the 16-byte blocks of
// the SSE2 form, at several alignments. The build option VELMORA_SIMD decides
// which form is tested here; the fuzz targets run on both.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "text/Scan.h"

#include <functional>
#include <vector>

namespace {
struct TScan
{
    const char *Name;
    std::size_t (*Scan)(const char *, std::size_t);
    bool (*Special)(unsigned char);
    std::vector<unsigned char> Fillers; // bytes it must pass over, the ones next to the special ones among them
};

bool IsHigh(unsigned char c) { return c >= 0x80; }
bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n' || c == 0; }
bool IsJsonSpecialByte(unsigned char c) { return c < 0x20 || c == '"' || c == '/' || c == '\\'; }

const TScan Scans[] = {
    {"AsciiPrefixLength", AsciiPrefixLength, IsHigh, {'a', 0x00, 0x7F, 0x40}},
    {"FindLineEnd", FindLineEnd, IsLineEnd, {'a', 0x01, 0x09, 0x0B, 0x0C, 0x0E, 0x8D, 0x8A, 0x80, 0xFF}},
    {"FindJsonSpecial", FindJsonSpecial, IsJsonSpecialByte,
     {'a', 0x20, '!', '#', '.', '0', '[', ']', 0x7F, 0x80, 0x9F, 0xA0, 0xDC, 0xE2, 0xFF}},
};

std::size_t Reference(const TScan &scan, const unsigned char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (scan.Special(data[i]))
            return i;
    return size;
}

std::vector<unsigned char> SpecialBytes(const TScan &scan)
{
    std::vector<unsigned char> bytes;
    for (int b = 0; b < 256; ++b)
        if (scan.Special(static_cast<unsigned char>(b)))
            bytes.push_back(static_cast<unsigned char>(b));
    return bytes;
}
}

TEST_CASE("Scans find the first special byte wherever it lies")
{
    constexpr std::size_t MaxLength = 40;
    for (const TScan &scan : Scans) {
        INFO(std::string(scan.Name));
        const std::vector<unsigned char> specials = SpecialBytes(scan);
        // The buffer sits in a larger one. The bytes after its end are special, or
        // not, so that a scan that reads past the end gives itself away either by
        // finding one of them or by running on past the end.
        std::vector<unsigned char> memory(MaxLength + 64);
        bool failed = false;
        for (std::size_t variant = 0; variant < 8 && !failed; ++variant) {
            const std::size_t offset = variant % 4;
            const unsigned char after = variant < 4 ? specials.back() : scan.Fillers.front();
            for (std::size_t length = 0; length <= MaxLength && !failed; ++length) {
                for (std::size_t position = 0; position <= length && !failed; ++position) {
                    for (const unsigned char special : specials) {
                        for (std::size_t f = 0; f < scan.Fillers.size(); ++f) {
                            unsigned char *data = memory.data() + offset;
                            std::fill(memory.begin(), memory.end(), after);
                            for (std::size_t i = 0; i < length; ++i)
                                data[i] = scan.Fillers[(f + i) % scan.Fillers.size()];
                            // One special byte at the position (none when it is the
                            // length), and another further on.
                            if (position < length)
                                data[position] = special;
                            if (position + 5 < length)
                                data[position + 5] = specials.front();
                            const std::size_t expected = Reference(scan, data, length);
                            const std::size_t found = scan.Scan(reinterpret_cast<const char *>(data), length);
                            if (found != expected) {
                                FAIL_CHECK("offset " << offset << ", after the end " << int(after) << ", length " << length << ", special byte "
                                                     << int(special) << " at " << position << ", filler from " << f
                                                     << ": found " << found << ", expected " << expected);
                                failed = true;
                                break;
                            }
                        }
                        if (failed)
                            break;
                    }
                }
            }
        }
        CHECK_FALSE(failed);
    }
}

TEST_CASE("Scans classify every byte value")
{
    // Each byte value alone, and at the end of a block of 16, 32 and 33 bytes.
    for (const TScan &scan : Scans) {
        INFO(std::string(scan.Name));
        for (int b = 0; b < 256; ++b) {
            CAPTURE(b);
            for (const std::size_t length : {1, 16, 32, 33}) {
                std::vector<unsigned char> data(length, scan.Fillers.front());
                data.back() = static_cast<unsigned char>(b);
                const std::size_t expected = scan.Special(static_cast<unsigned char>(b)) ? length - 1 : length;
                CHECK(scan.Scan(reinterpret_cast<const char *>(data.data()), length) == expected);
            }
        }
    }
}

TEST_CASE("Bytes of 0x80 and above are never JSON-special")
{
    // Signed, these bytes are below every control character: a scan that compares
    // them as signed values takes them for controls.
    for (int b = 0x80; b < 0x100; ++b) {
        CAPTURE(b);
        for (std::size_t length = 1; length <= 40; ++length) {
            const std::string data(length, char(b));
            if (FindJsonSpecial(data.data(), length) != length) {
                FAIL_CHECK("length " << length << ": found " << FindJsonSpecial(data.data(), length));
                break;
            }
        }
    }
    CHECK(FindJsonSpecial("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x82\xA1\x7F\xFF\x80\xA0\xDC\x80\x9F\x1F", 17) == 16);
}
