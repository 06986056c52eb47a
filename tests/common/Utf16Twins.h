// The text operations in the UTF-16 text model, for the tests: the program
// works on UTF-8 throughout, and the tests state many of their cases, and check
// the UTF-8 operations against these, in UTF-16.
#pragma once

#include "host/InputFile.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "text/Json.h"
#include "text/LineReader.h"
#include "text/XmlLine.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Reads a whole file as a list of lines (see TTextLineReader), in UTF-16.
inline std::vector<std::u16string> ReadTextLines(std::u16string_view path)
{
    TTextLineReader reader = FileLines(path);
    std::vector<std::u16string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.push_back(Utf8ToUtf16(line));
    return lines;
}

// The text as a JSON string literal (see AppendJsonQuoted); a lone surrogate
// becomes U+FFFD.
inline std::u16string JsonQuote(std::u16string_view text)
{
    std::string quoted;
    AppendJsonQuoted(quoted, Utf16ToUtf8(text));
    return Utf8ToUtf16(quoted);
}

// ParseElementLine, XmlDecodeEntities and TryReadInteger of UTF-16 texts: the
// algorithms of the UTF-8 operations written out again for char16_t, sharing no
// code with them, as the model the UTF-8 operations are checked against.

// The element name and raw text of a trimmed line "<name>raw</name>": the name
// runs from the second code unit to the first ">", the raw text from there to
// the first "</name>". A first character beyond U+FFFF leaves its second half
// at the start of the name. Never fails; parts that are not there are empty.
inline TElementLine<char16_t> ParseElementLine(std::u16string_view line)
{
    TElementLine<char16_t> element;
    const std::size_t nameEnd = line.find(u'>');
    if (nameEnd == line.npos)
        return element;
    if (nameEnd > 1)
        element.Name = line.substr(1, nameEnd - 1);
    // The first closing tag "</name>" after the first ">": a closing tag ends at
    // a ">" with no other one in the tag's length before it, since the name
    // holds no ">".
    const std::size_t tagSize = element.Name.size() + 3;
    std::size_t lastGt = nameEnd;
    for (std::size_t at = line.find(u'>', nameEnd + 1); at != line.npos;
         lastGt = at, at = line.find(u'>', at + 1)) {
        if (at - lastGt < tagSize)
            continue;
        const std::size_t begin = at + 1 - tagSize;
        if (line[begin] == u'<' && line[begin + 1] == u'/'
            && line.substr(begin + 2, element.Name.size()) == element.Name) {
            element.Raw = line.substr(nameEnd + 1, begin - nameEnd - 1);
            break;
        }
    }
    return element;
}

// Replaces &lt; &gt; &amp; &apos; &quot; &#10; &#13; (ASCII letters in any case),
// one form after the other in this order, each scan left to right without
// overlaps. Done in one pass: no form overlaps another, the characters a form
// puts in are not looked at again, but the "&" that "&amp;" leaves starts a form
// decoded after it ("&amp;quot;" is a double quote, "&amp;lt;" stays "&lt;").
inline std::u16string XmlDecodeEntities(std::u16string_view text)
{
    struct TEntity
    {
        std::u16string_view Form; // in lower case
        char16_t Character;
    };
    static constexpr TEntity Entities[] = {
        {u"&lt;", u'<'},    {u"&gt;", u'>'},    {u"&amp;", u'&'},   {u"&apos;", u'\''},
        {u"&quot;", u'"'}, {u"&#10;", u'\n'}, {u"&#13;", u'\r'},
    };
    constexpr std::size_t AfterAmp = 3; // the forms decoded after "&amp;"

    std::u16string decoded(text);
    // The form (of those from first on) at decoded[at], letters in any case; -1
    // for none.
    const auto entityAt = [&decoded](std::size_t at, std::size_t first) {
        for (std::size_t e = first; e < std::size(Entities); ++e) {
            const std::u16string_view form = Entities[e].Form;
            if (at + form.size() > decoded.size())
                continue;
            bool match = true;
            for (std::size_t i = 1; i < form.size() && match; ++i)
                match = FoldAscii(decoded[at + i]) == form[i];
            if (match)
                return int(e);
        }
        return -1;
    };
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < decoded.size()) {
        const int entity = decoded[read] == u'&' ? entityAt(read, 0) : -1;
        if (entity < 0) {
            decoded[write++] = decoded[read++];
            continue;
        }
        read += Entities[entity].Form.size();
        if (Entities[entity].Form == u"&amp;") {
            // "&" followed by what comes after: a form of a later step?
            const std::size_t at = read - 1; // the ";" stands where the "&" would
            const char16_t saved = decoded[at];
            decoded[at] = u'&';
            const int later = entityAt(at, AfterAmp);
            decoded[at] = saved;
            if (later >= 0) {
                decoded[write++] = Entities[later].Character;
                read = at + Entities[later].Form.size();
                continue;
            }
        }
        decoded[write++] = Entities[entity].Character;
    }
    decoded.resize(write);
    return decoded;
}

// Reads a text as a 32-bit integer: leading spaces, an optional "+" or "-", then
// decimal digits within the signed 32-bit range, or up to eight hexadecimal
// digits after "$", "x", "X", "0x" or "0X", taken as a 32-bit two's-complement
// pattern; the digits run to the end of the text. False for anything else.
inline bool TryReadInteger(std::u16string_view text, std::int32_t &value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const std::u16string_view rest = text.substr(i);

    std::size_t digitsAt = 0;
    if (rest.starts_with(u'$') || rest.starts_with(u'x') || rest.starts_with(u'X'))
        digitsAt = 1;
    else if (rest.starts_with(u"0x") || rest.starts_with(u"0X"))
        digitsAt = 2;

    if (digitsAt > 0) {
        const std::u16string_view digits = rest.substr(digitsAt);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t pattern = 0;
        for (const char16_t c : digits) {
            int digit = 0;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return false;
            pattern = (pattern << 4) | std::uint32_t(digit);
        }
        value = std::int32_t(negative ? 0u - pattern : pattern);
        return true;
    }

    if (rest.empty())
        return false;
    std::int64_t magnitude = 0;
    for (const char16_t c : rest) {
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > std::int64_t(1) << 31)
            return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(result);
    return true;
}
