// JSON string literals: the escapes, texts large enough to be quoted into room
// made for them beforehand, and a round trip of every character.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "tests/common/StrictJson.h"
#include "tests/common/Utf16Twins.h"
#include "text/Json.h"
#include "text/Unicode.h"

TEST_CASE("JsonQuote and AppendJsonQuoted")
{
    struct TRow
    {
        const char *Name;
        std::u16string Text;
        std::u16string Quoted;
    };
    const TRow rows[] = {
        {"empty", u"", u"\"\""},
        {"path", u"C:\\x/y", u"\"C:\\\\x\\/y\""},
        {"named escapes", u"\b\t\n\f\r\"", u"\"\\b\\t\\n\\f\\r\\\"\""},
        {"other controls", std::u16string(u"\u0000\u0001\u000b\u001f", 4), u"\"\\u0000\\u0001\\u000b\\u001f\""},
        {"DEL and non-ASCII as themselves", u"\u007f\u00e9\U0001F0A1", u"\"\u007f\u00e9\U0001F0A1\""},
        {"apostrophe and spaces", u" it's ", u"\" it's \""},
        {"specials past the first block", u"0123456789abcdef\"0123456789abcde/\u00e9\u001f\\",
         u"\"0123456789abcdef\\\"0123456789abcde\\/\u00e9\\u001f\\\\\""},
        {"C1 controls as themselves", u"\u0080\u009f", u"\"\u0080\u009f\""},
        {"lone surrogate as U+FFFD", Units({u'a', 0xD800, u'b'}), u"\"a\ufffdb\""},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(JsonQuote(row.Text) == row.Quoted);
        std::string out = "[";
        AppendJsonQuoted(out, Utf16ToUtf8(row.Text));
        CHECK(Hex(out) == Hex("[" + Utf16ToUtf8(row.Quoted)));

        // A text of megabytes, quoted into room made for it beforehand, the same.
        const std::string text = Utf16ToUtf8(row.Text), quoted = Utf16ToUtf8(row.Quoted);
        std::string large, largeQuoted = "[\"";
        while (large.size() <= (std::size_t(1) << 20)) {
            large += text + "x";
            largeQuoted += quoted.substr(1, quoted.size() - 2) + "x";
        }
        out = "[";
        AppendJsonQuoted(out, large);
        CHECK(out == largeQuoted + "\"");
    }

    // The UTF-8 form writes bytes that are not UTF-8 as they are.
    std::string out;
    AppendJsonQuoted(out, "\xFF\xC0\x80\t");
    CHECK(Hex(out) == Hex("\"\xFF\xC0\x80\\t\""));
}

TEST_CASE("JsonQuote round-trips every character")
{
    // Every BMP character that is not a surrogate, and a pair.
    std::u16string text;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            text += char16_t(c);
    text += u"\U0001F0A1";
    const std::string utf8 = Utf16ToUtf8(text);

    std::string value;
    REQUIRE(ReadJsonString(Utf16ToUtf8(JsonQuote(text)), value));
    CHECK(value == utf8);

    std::string quoted;
    AppendJsonQuoted(quoted, utf8);
    CHECK(quoted == Utf16ToUtf8(JsonQuote(text)));
}
