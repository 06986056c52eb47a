// The small text operations: messages and their line breaks, hex digits and
// integers, counts as shown, and the release of buffers grown for one large
// text.
#include "text/TextUtil.h"

#include <limits>

// Messages, line breaks, integers and counts are each handled by a function that works from its
// arguments alone and keeps nothing between calls. The text builders return new strings and leave
// their input as it was. TryReadInteger reports bad input by returning false, relying on
// HexDigit's -1 for characters that are no digits.
std::u16string WithClosingPeriod(std::u16string_view message)
{
    std::u16string shown(message);
    // "!" and ")" have codes below that of ".", so they get no period; a letter or "?" does.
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
        // The LF of a pair is skipped because its CR has already given the break: "a\r\n\rb"
        // becomes "a\n\nb".
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return result;
}

namespace {
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}

bool TryReadInteger(std::string_view text, std::int32_t &value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);

    std::size_t digitsAt = 0;
    // The sign has been taken off already, so "-$10" is read as -16. A plain "0" matches no prefix
    // and goes on as decimal.
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        digitsAt = 1;
    else if (rest.starts_with("0x") || rest.starts_with("0X"))
        digitsAt = 2;

    if (digitsAt > 0) {
        const std::string_view digits = rest.substr(digitsAt);
        // Eight digits fill the 32 bits exactly. Leading zeros count too, so nine digits fail
        // whatever their value.
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t pattern = 0;
        for (const char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0)
                return false;
            pattern = (pattern << 4) | std::uint32_t(digit);
        }
        // Unsigned negation wraps without overflow: "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives
        // 1.
        value = std::int32_t(negative ? 0u - pattern : pattern);
        return true;
    }

    if (rest.empty())
        return false;
    std::int64_t magnitude = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked at every digit, so a long run of digits cannot overflow the 64-bit sum. 2^31
        // itself passes because it is valid after a minus.
        if (magnitude > std::int64_t(1) << 31)
            return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    // Refuses 2147483648 without a minus; value is left untouched on every false return.
    if (result > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(result);
    return true;
}

std::u16string FormatCount(std::int64_t count)
{
    // The magnitude in unsigned arithmetic: the smallest count has no positive twin.
    const std::uint64_t magnitude = count < 0 ? 0 - std::uint64_t(count) : std::uint64_t(count);
    const std::string digits = std::to_string(magnitude);
    std::u16string text = count < 0 ? u"-" : u"";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in "1204" three remain at i = 1, so the comma goes
        // there.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += u',';
        text += char16_t(digits[i]);
    }
    return text;
}

void ReleaseLargeBuffer(std::string &buffer)
{
    // Buffers larger than this are given back when emptied.
    constexpr std::size_t LargeBuffer = std::size_t(4) << 20;
    // The swap passes the storage to a temporary that frees it when the statement ends.
    if (buffer.capacity() > LargeBuffer)
        std::string().swap(buffer);
    else
        buffer.clear();
}
