// Small text operations shared by the run, the frame and the imports. The ones
// that both the program's texts and the XML imports use are templates over the
// character type: the program's text model is UTF-16, while the imports go
// through their files' lines in UTF-8. Every character these look at (blanks,
// ASCII letters) is ASCII, and in UTF-8 no byte of a longer sequence is, so both
// forms give the same results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Removes the characters U+0000 to U+0020 from both ends of the text.
template <typename Char>
std::basic_string_view<Char> TrimControls(std::basic_string_view<Char> text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<std::make_unsigned_t<Char>>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<std::make_unsigned_t<Char>>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}
inline std::u16string_view TrimControls(const std::u16string &text) { return TrimControls(std::u16string_view(text)); }

// The message as the general error display shows it: a "." is appended when the
// message is not empty and its last character has a code above that of ".".
std::u16string WithClosingPeriod(std::u16string_view message);

// Each "\r\n", and each "\r" on its own, becomes "\n".
std::u16string LineBreaksToLf(std::u16string_view text);

// The letter as lower case when it is one of A to Z; every other character as it is.
template <typename Char>
constexpr Char FoldAscii(Char c)
{
    return (c >= Char('A') && c <= Char('Z')) ? Char(c + ('a' - 'A')) : c;
}

// True when both texts are equal with the letters A to Z compared without regard
// to case; every other character must match exactly, and so must the lengths.
template <typename Char>
bool SameTextIgnoringCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// The position of the first name in the list that equals the text when letter
// case is ignored as above, or -1.
template <typename List, typename Char>
int IndexOfName(const List &names, std::basic_string_view<Char> text)
{
    int index = 0;
    for (const auto &name : names) {
        if (SameTextIgnoringCase(std::basic_string_view<Char>(name), text))
            return index;
        ++index;
    }
    return -1;
}

// Reads a UTF-8 text (an element's text in an XML import) as a 32-bit integer:
// leading spaces, an optional "+" or "-", then decimal digits within the signed
// 32-bit range, or up to eight hexadecimal digits after "$", "x", "X", "0x" or
// "0X", taken as a 32-bit two's-complement pattern; the digits run to the end of
// the text. False for anything else: every character that counts is ASCII, so
// no byte of a longer UTF-8 sequence is ever read as a digit.
bool TryReadInteger(std::string_view text, std::int32_t &value);

// A count with a comma between each group of three digits: "1,204".
std::u16string FormatCount(std::int64_t count);

// Empties a buffer that is reused from line to line or record to record, and
// gives its memory back when it holds more than a few megabytes: a long line
// once met does not keep its memory for the rest of the run.
void ReleaseLargeBuffer(std::string &buffer);
