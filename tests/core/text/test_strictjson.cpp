// How the tests and the fuzz targets read the JSON texts the imports store
// (tests/common/StrictJson.h): nlohmann-json, held to what the imports write.
// What it lets through or refuses decides what every check built on it can see:
// members in text order with their repeats, no white space, and the bytes of
// strings as they are, UTF-8 or not.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "tests/common/StrictJson.h"

#include <string>
#include <utility>
#include <vector>

namespace {
// Pins down which JSON texts the readers of StrictJson.h accept and what they return for them.
// Each row of the table names a shape, a text and the expected strings; ReadAs sends the text to
// the reader of that shape and flattens the outcome to one list of strings, with a marker list for
// a refusal. The single test case at the end walks the table and compares the lists. Strings are
// compared as hexadecimal, because many rows hold NULs or bytes that are not UTF-8.
enum class EShape { String, Object, Array };

// What a text reads as in the shape: the strings in text order (an object's as
// name, value, name, value...), or "<refused>".
std::vector<std::string> ReadAs(EShape shape, const std::string &json)
{
    // A refusal needs a value of its own, since an empty object or array is accepted and gives an
    // empty list.
    const std::vector<std::string> refused{"<refused>"};
    switch (shape) {
    case EShape::String: {
        std::string value;
        return ReadJsonString(json, value) ? std::vector<std::string>{value} : refused;
    }
    case EShape::Object: {
        // A vector of pairs rather than a map: it keeps the text order and lets a name occur more
        // than once, both of which the rows check.
        std::vector<std::pair<std::string, std::string>> members;
        if (!ReadJsonObject(json, members))
            return refused;
        std::vector<std::string> strings;
        // Each member gives two neighbouring strings, so {"b":"1","a":"2"} becomes b, 1, a, 2. A
        // member lost or moved by the reader therefore shifts the strings after it.
        for (const auto &[name, value] : members) {
            strings.push_back(name);
            strings.push_back(value);
        }
        return strings;
    }
    case EShape::Array: {
        std::vector<std::string> items;
        return ReadJsonArray(json, items) ? items : refused;
    }
    }
    // The switch returns for each of the three shapes; this line gives the function a result for a
    // value outside them.
    return refused;
}

// Json is a std::string and not a plain pointer so that a text can contain NUL bytes. Read holds
// what ReadAs must return, in its flattened form.
struct TRow
{
    const char *Name;
    EShape Shape;
    std::string Json;
    std::vector<std::string> Read;
};

using namespace std::string_literals;
// Must stay equal to the marker list in ReadAs, and must stay above Rows: both are built at
// start-up in the order they are defined, and Rows copies this one.
const std::vector<std::string> Refused{"<refused>"};

const TRow Rows[] = {
    // Strings: every escape, and bytes as they are.
    {"plain", EShape::String, R"("a b")", {"a b"}},
    {"empty", EShape::String, R"("")", {""}},
    {"short escapes", EShape::String, R"("\"\\\/\b\f\n\r\t")", {"\"\\/\b\f\n\r\t"}},
    {"\\u escapes in UTF-8, a pair as one code point", EShape::String, R"("\u0041\u00E9\u20ac\ud83c\udca1")",
     {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x82\xA1"}},
    {"\\u0000", EShape::String, R"("a\u0000b")", {"a\0b"s}},
    {"raw UTF-8 and DEL", EShape::String, "\"\xC3\xA9\xF0\x9F\x82\xA1\x7F\"", {"\xC3\xA9\xF0\x9F\x82\xA1\x7F"}},
    {"bytes that are not UTF-8", EShape::String, "\"\xFF\xC0\x80\xED\xA0\x80\xE2\x82\"",
     {"\xFF\xC0\x80\xED\xA0\x80\xE2\x82"}},
    {"bytes that are not UTF-8 beside U+E000 and U+E001, raw and escaped", EShape::String,
     "\"\xEE\x80\x80\xFF\xEE\x80\x81\\ue000\xFE\\uE001\xEE\x80\"",
     {"\xEE\x80\x80\xFF\xEE\x80\x81\xEE\x80\x80\xFE\xEE\x80\x81\xEE\x80"}},
    {"a space inside", EShape::String, R"(" ")", {" "}},
    {"quote and backslash before the end", EShape::String, R"("\\\"")", {"\\\""}},

    {"white space before", EShape::String, R"( "a")", Refused},
    {"white space after", EShape::String, "\"a\"\n", Refused},
    {"a byte-order mark", EShape::String, "\xEF\xBB\xBF\"a\"", Refused},
    {"empty text", EShape::String, "", Refused},
    {"unterminated", EShape::String, R"("a)", Refused},
    {"more after the string", EShape::String, R"("a""b")", Refused},
    {"a raw control character", EShape::String, "\"a\tb\"", Refused},
    {"a raw NUL", EShape::String, "\"a\0b\""s, Refused},
    {"a NUL and more after the string", EShape::String, "\"a\"\0\"b\""s, Refused},
    {"a NUL after the string", EShape::String, "\"a\"\0"s, Refused},
    {"an unknown escape", EShape::String, R"("\x41")", Refused},
    {"a short \\u escape", EShape::String, R"("\u41")", Refused},
    {"a lone high surrogate", EShape::String, R"("\ud83c")", Refused},
    {"a high surrogate before another escape", EShape::String, R"("\ud83c\u0041")", Refused},
    {"a lone low surrogate", EShape::String, R"("\udca1")", Refused},
    {"a byte that is not UTF-8 after a backslash", EShape::String, "\"\\\xFF\"", Refused},
    {"a byte that is not UTF-8 outside the string", EShape::String, "\"a\"\xFF", Refused},
    {"a number", EShape::String, "1", Refused},
    {"null", EShape::String, "null", Refused},
    {"an object", EShape::String, R"({"a":"b"})", Refused},
    {"an array", EShape::String, R"(["a"])", Refused},

    // Objects: members in text order, names repeating.
    {"empty object", EShape::Object, "{}", {}},
    {"members in text order", EShape::Object, R"({"b":"1","a":"2"})", {"b", "1", "a", "2"}},
    {"a name repeating", EShape::Object, R"({"a":"1","b":"2","a":"3","a":"3"})",
     {"a", "1", "b", "2", "a", "3", "a", "3"}},
    {"bytes that are not UTF-8 in names and values", EShape::Object, "{\"\xFF\":\"\xFE\",\"\x80\":\"\"}",
     {"\xFF", "\xFE", "\x80", ""}},
    {"escapes in names", EShape::Object, R"({"\u0041\"":""})", {"A\"", ""}},

    {"white space after a colon", EShape::Object, R"({"a": "b"})", Refused},
    {"white space after a comma", EShape::Object, R"({"a":"b", "c":"d"})", Refused},
    {"white space inside the braces", EShape::Object, R"({ })", Refused},
    {"a number member", EShape::Object, R"({"a":1})", Refused},
    {"a true member", EShape::Object, R"({"a":true})", Refused},
    {"a null member", EShape::Object, R"({"a":null})", Refused},
    {"an object member", EShape::Object, R"({"a":{}})", Refused},
    {"an array member", EShape::Object, R"({"a":["b"]})", Refused},
    {"a name without a value", EShape::Object, R"({"a"})", Refused},
    {"a comma at the end", EShape::Object, R"({"a":"b",})", Refused},
    {"a byte that is not UTF-8 as a name", EShape::Object, "{\xFF:\"b\"}", Refused},
    {"unclosed", EShape::Object, R"({"a":"b")", Refused},
    {"an array for an object", EShape::Object, R"(["a"])", Refused},
    {"a string for an object", EShape::Object, R"("a")", Refused},

    // Arrays.
    {"empty array", EShape::Array, "[]", {}},
    {"items in order, repeating", EShape::Array, R"(["b","a","b"])", {"b", "a", "b"}},
    {"an item with bytes that are not UTF-8", EShape::Array, "[\"x\xFF\",\"\xC1\xBF\"]", {"x\xFF", "\xC1\xBF"}},

    {"white space between items", EShape::Array, R"(["a", "b"])", Refused},
    {"a tab before", EShape::Array, "\t[]", Refused},
    {"a number item", EShape::Array, R"(["a",1])", Refused},
    {"a false item", EShape::Array, R"([false])", Refused},
    {"an array item", EShape::Array, R"([["a"]])", Refused},
    {"an object item", EShape::Array, R"([{}])", Refused},
    {"a comma at the end", EShape::Array, R"(["a",])", Refused},
    {"an object for an array", EShape::Array, R"({"a":"b"})", Refused},
};
} // namespace

TEST_CASE("the stored JSON texts are read as strictly as the imports write them")
{
    for (const TRow &row : Rows) {
        // The name alone would not show which bytes were read, and the raw text may not be
        // printable, so the message carries its hexadecimal form.
        INFO(std::string(row.Name) << ": " << Hex(row.Json));
        const std::vector<std::string> read = ReadAs(row.Shape, row.Json);
        // CHECK goes on after a failure, so a difference in size is reported here and the loop
        // below stops at the shorter list instead of reading past it.
        CHECK(read.size() == row.Read.size());
        for (std::size_t i = 0; i < read.size() && i < row.Read.size(); ++i)
            CHECK(Hex(read[i]) == Hex(row.Read[i]));
    }
}
