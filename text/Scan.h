// The byte scans that the hot loops of the XML imports spend their time in, in
// one place: with SSE2 they look at sixteen bytes at a time, and without it (the
// build option VELMORA_SIMD=OFF, or a processor without SSE2) at eight, in a
// 64-bit word, as both do with what is left. Both forms give the same answers;
// the fuzz targets run on each.
#pragma once

#include <cstddef>

// The number of leading bytes below 0x80.
std::size_t AsciiPrefixLength(const char *data, std::size_t size);

// The position of the first CR, LF or NUL byte, or size when there is none.
std::size_t FindLineEnd(const char *data, std::size_t size);

// The position of the first byte that a JSON string cannot hold as itself (below
// 0x20, the double quote, "/" and the backslash), or size when there is none.
std::size_t FindJsonSpecial(const char *data, std::size_t size);
