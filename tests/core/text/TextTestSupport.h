// Small helpers of the text tests: byte strings shown in hex, texts built from
// code units, the size of the pieces the line reader takes, and the temporary
// folder.
#pragma once

#include "text/Unicode.h"
#include "text/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

// The bytes as upper-case hex pairs, "C3 A9", for messages.
inline std::string Hex(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : bytes) {
        if (!shown.empty())
            shown += ' ';
        shown += Digits[static_cast<unsigned char>(c) >> 4];
        shown += Digits[static_cast<unsigned char>(c) & 0xF];
    }
    return shown;
}

// The code units as hex, "D800 0061", for messages.
inline std::string Hex(std::u16string_view text)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char16_t c : text) {
        if (!shown.empty())
            shown += ' ';
        for (int shift = 12; shift >= 0; shift -= 4)
            shown += Digits[(c >> shift) & 0xF];
    }
    return shown;
}

// A text of UTF-16 code units, lone surrogates included (a u"" literal cannot
// hold those).
inline std::u16string Units(std::initializer_list<char16_t> units) { return std::u16string(units); }

// Bytes given as numbers, for sequences that are not text.
inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string result;
    for (const int b : bytes)
        result += char(b);
    return result;
}

// The line reader takes its files in pieces of the size while this lives, so
// that short lines come in parts as long ones do.
class TPieceSize
{
public:
    explicit TPieceSize(std::size_t size) { TTextLineReader::SetPieceSize(size); }
    ~TPieceSize() { TTextLineReader::SetPieceSize(DefaultSize); }
    TPieceSize(const TPieceSize &) = delete;
    TPieceSize &operator=(const TPieceSize &) = delete;

    static constexpr std::size_t DefaultSize = std::size_t(1) << 20;
    // Sizes that cut every kind of character and line end somewhere, and the
    // default.
    static constexpr std::size_t Sizes[] = {1, 2, 3, 5, 7, 64, DefaultSize};
};

