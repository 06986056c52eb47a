// The JSON texts the imports store, read with nlohmann-json for the tests and
// the fuzz targets, apart from the program's own text code so that they can
// judge it: a string literal, an object of string members, an array of strings.
// They are read as strictly as the imports write them, where the parser alone
// would let more through:
// - an object's members come in text order and a name may repeat: the parser's
//   events are taken one by one, and no object is built (one would keep a single
//   member of each name);
// - no white space, which the imports never write, no byte-order mark, and
//   nothing after a NUL byte: the parser passes over all three, so they are
//   looked for apart;
// - the bytes of strings are taken as they are: whether they are UTF-8 is
//   checked apart. The parser refuses a byte that begins no well-formed UTF-8
//   sequence, so each such byte is stood in for before parsing and put back
//   after.
// Names and values come out as bytes, \u escapes decoded to UTF-8 (a pair of
// escapes as one code point; a lone surrogate escape is refused).
#pragma once

#include "tests/common/ReferenceUtf8.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StrictJsonDetail
{
enum class EShape { String, Object, Array };

// Takes the parser's events for a text of one shape, keeping every string, the
// names of members too, in text order. Any other value, a container of the other
// kind, one inside another, or a parse error stops the parse.
class TStringEvents final : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit TStringEvents(EShape shape) : FShape(shape) {}

    std::vector<std::string> Strings;

    bool null() override { return false; }
    bool boolean(bool) override { return false; }
    bool number_integer(number_integer_t) override { return false; }
    bool number_unsigned(number_unsigned_t) override { return false; }
    bool number_float(number_float_t, const string_t &) override { return false; }
    bool binary(binary_t &) override { return false; }
    bool string(string_t &value) override { return Take(value); }
    bool key(string_t &name) override { return Take(name); }
    bool start_object(std::size_t) override { return Open(EShape::Object); }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return Open(EShape::Array); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &) override { return false; }

private:
    bool Open(EShape shape)
    {
        if (shape != FShape || FOpen)
            return false;
        FOpen = true;
        return true;
    }
    // A string stands alone only in a string literal, and otherwise only inside
    // the one container.
    bool Take(string_t &text)
    {
        if (FShape != EShape::String && !FOpen)
            return false;
        Strings.push_back(std::move(text));
        return true;
    }

    EShape FShape;
    bool FOpen = false;
};

// What the parser passes over: white space outside strings, a byte-order mark at
// the start, and whatever follows a NUL byte, which it takes for the end of the
// text (a raw NUL inside a string it refuses, as any control character). Only a
// text that the parser takes needs judging: there a backslash in a string starts
// an escape, and a quote after it is not the string's end.
inline bool HasWhatTheParserSkips(std::string_view json)
{
    if (json.substr(0, 3) == "\xEF\xBB\xBF" || json.find('\0') != json.npos)
        return true;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            return true;
        }
    }
    return false;
}

// The text with stand in place of each byte that begins no well-formed UTF-8
// sequence; the bytes it replaces go to *replaced, in order.
inline std::string StandIn(std::string_view json, std::string_view stand, std::string *replaced)
{
    std::string text;
    text.reserve(json.size());
    std::size_t i = 0;
    while (i < json.size()) {
        const int length = ReferenceSequenceLength(json, i);
        if (length == 0) {
            text += stand;
            if (replaced)
                *replaced += json[i];
            ++i;
        } else {
            text.append(json, i, std::size_t(length));
            i += std::size_t(length);
        }
    }
    return text;
}

inline bool Parse(const std::string &text, EShape shape, std::vector<std::string> &strings)
{
    TStringEvents events(shape);
    if (!nlohmann::json::sax_parse(text, &events))
        return false;
    strings = std::move(events.Strings);
    return true;
}

// The strings of a text of the shape, in text order.
inline bool ReadStrings(std::string_view json, EShape shape, std::vector<std::string> &strings)
{
    strings.clear();
    if (HasWhatTheParserSkips(json))
        return false;
    // The text is read twice, with two stand-ins that differ in their last byte
    // (U+E000 and U+E001): a place where the first reading has the first and the
    // second the second is where a byte that is not UTF-8 stood; the text's own
    // U+E000 and U+E001, raw or escaped, are the same in both readings.
    static constexpr std::string_view First = "\xEE\x80\x80", Second = "\xEE\x80\x81";
    std::string replaced;
    if (!Parse(StandIn(json, First, &replaced), shape, strings))
        return false;
    if (replaced.empty())
        return true;
    std::vector<std::string> second;
    if (!Parse(StandIn(json, Second, nullptr), shape, second) || second.size() != strings.size())
        return false;
    std::size_t next = 0;
    for (std::size_t s = 0; s < strings.size(); ++s) {
        const std::string &a = strings[s], &b = second[s];
        if (a.size() != b.size())
            return false;
        std::string bytes;
        for (std::size_t i = 0; i < a.size();) {
            if (next < replaced.size() && a.compare(i, First.size(), First) == 0
                && b.compare(i, Second.size(), Second) == 0) {
                bytes += replaced[next++];
                i += First.size();
            } else {
                bytes += a[i++];
            }
        }
        strings[s] = std::move(bytes);
    }
    // A byte that is not UTF-8 outside every string fails the parse; each one
    // stood inside a string.
    return next == replaced.size();
}
} // namespace StrictJsonDetail

// The whole text is one string literal.
inline bool ReadJsonString(std::string_view json, std::string &value)
{
    std::vector<std::string> strings;
    if (!StrictJsonDetail::ReadStrings(json, StrictJsonDetail::EShape::String, strings))
        return false;
    value = std::move(strings.at(0));
    return true;
}

// The whole text is an object whose members are all strings, in text order
// (names may repeat).
inline bool ReadJsonObject(std::string_view json, std::vector<std::pair<std::string, std::string>> &members)
{
    members.clear();
    std::vector<std::string> strings;
    if (!StrictJsonDetail::ReadStrings(json, StrictJsonDetail::EShape::Object, strings))
        return false;
    for (std::size_t i = 0; i + 1 < strings.size(); i += 2)
        members.emplace_back(std::move(strings[i]), std::move(strings[i + 1]));
    return true;
}

// The whole text is an array of strings.
inline bool ReadJsonArray(std::string_view json, std::vector<std::string> &items)
{
    return StrictJsonDetail::ReadStrings(json, StrictJsonDetail::EShape::Array, items);
}
