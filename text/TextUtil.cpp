#include "text/TextUtil.h"

#include <limits>

std::u16string WithClosingPeriod(std::u16string_view message)
{
    std::u16string shown(message);
    if (!shown.empty() && shown.back() > u'.')
        shown += u'.';
    return shown;
}

std::u16string LineBreaksToLf(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            result += text[i];
            continue;
        }
        result += u'\n';
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return result;
}

namespace {
template <typename Char>
int HexDigit(Char c)
{
    if (c >= Char('0') && c <= Char('9'))
        return int(c - Char('0'));
    if (c >= Char('a') && c <= Char('f'))
        return int(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('F'))
        return int(c - Char('A')) + 10;
    return -1;
}

template <typename Char>
bool StartsWith(std::basic_string_view<Char> text, const char *prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || text[i] != Char(prefix[i]))
            return false;
    return true;
}
}

template <typename Char>
bool TryReadInteger(std::basic_string_view<Char> text, std::int32_t &value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-')))
        negative = text[i++] == Char('-');
    const std::basic_string_view<Char> rest = text.substr(i);

    std::size_t digitsAt = 0;
    if (StartsWith(rest, "$") || StartsWith(rest, "x") || StartsWith(rest, "X"))
        digitsAt = 1;
    else if (StartsWith(rest, "0x") || StartsWith(rest, "0X"))
        digitsAt = 2;

    if (digitsAt > 0) {
        const std::basic_string_view<Char> digits = rest.substr(digitsAt);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t pattern = 0;
        for (const Char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return false;
            pattern = (pattern << 4) | std::uint32_t(digit);
        }
        value = std::int32_t(negative ? 0u - pattern : pattern);
        return true;
    }

    if (rest.empty())
        return false;
    std::int64_t magnitude = 0;
    for (const Char c : rest) {
        if (c < Char('0') || c > Char('9'))
            return false;
        magnitude = magnitude * 10 + (c - Char('0'));
        if (magnitude > std::int64_t(1) << 31)
            return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(result);
    return true;
}

template bool TryReadInteger(std::basic_string_view<char> text, std::int32_t &value);
template bool TryReadInteger(std::basic_string_view<char16_t> text, std::int32_t &value);

std::u16string FormatCount(std::int64_t count)
{
    // The magnitude in unsigned arithmetic: the smallest count has no positive twin.
    const std::uint64_t magnitude = count < 0 ? 0 - std::uint64_t(count) : std::uint64_t(count);
    const std::string digits = std::to_string(magnitude);
    std::u16string text = count < 0 ? u"-" : u"";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u',';
        text += char16_t(digits[i]);
    }
    return text;
}
