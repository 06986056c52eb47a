// The small text operations of TextUtil.h. The templates run on UTF-16 (the
// program's texts) and on UTF-8 (the lines of the XML imports), and
// TryReadInteger, which reads UTF-8, runs beside its UTF-16 model: each table
// goes through both forms.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "tests/common/Utf16Twins.h"

#include <array>
#include <limits>
#include <vector>

// Runs tables of inputs and expected results through the small text functions: trimming, closing
// periods, line breaks, name lookup, reading integers and writing counts. Where a function works
// on both encodings, the UTF-16 text of a row is converted to UTF-8, or an ASCII text is widened,
// and both forms must give the same answer. The test cases share no state and can run in any
// order. Most rows sit right at a limit, one character or one number to either side of it.
TEST_CASE("TrimControls removes U+0000 to U+0020 from both ends")
{
    struct TRow
    {
        const char *Name;
        std::u16string Input;
        std::u16string Expected;
    };
    // The row that begins with U+0000 gives its length explicitly, because a string built from the
    // pointer alone would stop at that first character and be empty. The characters just outside
    // the trimmed range, such as DEL and U+00A0, are there to catch a wider notion of white space.
    const TRow rows[] = {
        {"empty", u"", u""},
        {"blanks only", u"  \t ", u""},
        {"controls and space at both ends", std::u16string(u"\u0000\u0001 /srv/v6 \u001f\u0020", 14), u"/srv/v6"},
        {"inner blanks kept", u" a  b ", u"a  b"},
        {"U+00A0 is not trimmed", u"\u00a0x\u00a0", u"\u00a0x\u00a0"},
        {"DEL is not trimmed", u"\u007fx", u"\u007fx"},
        {"U+0085 and U+2028 are not trimmed", u"\u0085x\u2028", u"\u0085x\u2028"},
        {"line ends trimmed", u"\r\nx\r\n", u"x"},
        {"non-ASCII at both ends kept", u" \u00e9x\U0001F0A1 ", u"\u00e9x\U0001F0A1"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        // The input goes in as a view and then as a string; copying the result to a std::u16string
        // makes both comparisons one of contents.
        CHECK(std::u16string(TrimControls(std::u16string_view(row.Input))) == row.Expected);
        CHECK(std::u16string(TrimControls(row.Input)) == row.Expected);
        // In UTF-8 no byte of a longer sequence is a control character.
        const std::string utf8 = Utf16ToUtf8(row.Input);
        CHECK(Hex(TrimControls(std::string_view(utf8))) == Hex(Utf16ToUtf8(row.Expected)));
    }
}

TEST_CASE("WithClosingPeriod appends a period after a character above it")
{
    struct TRow
    {
        const char *Name;
        std::u16string Input;
        std::u16string Expected;
    };
    // The rule compares the last character with the period, 0x2E. The slash, 0x2F, is above it and
    // gets a period; the hyphen 0x2D, the comma 0x2C, both quotation marks, the space and the line
    // end are below it and do not. A period is not above itself, so none is doubled, and an empty
    // text has no last character and stays empty.
    const TRow rows[] = {
        {"empty", u"", u""},
        {"letter", u"SQLite3 error: no such table: Language", u"SQLite3 error: no such table: Language."},
        {"period", u"SQLite3 error: database is not connected.", u"SQLite3 error: database is not connected."},
        {"quote below period", u"Invalid data type for 'DataFolder'", u"Invalid data type for 'DataFolder'"},
        {"comma below period", u"a,", u"a,"},
        {"hyphen just below period", u"a-", u"a-"},
        {"slash just above period", u"a/", u"a/."},
        {"space and line end below period", u"a \n", u"a \n"},
        {"non-ASCII above period", u"caf\u00e9", u"caf\u00e9."},
        {"quotation mark of a path", u"Cannot open file \"C:\\x\"", u"Cannot open file \"C:\\x\""},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(WithClosingPeriod(row.Input) == row.Expected);
    }
}

TEST_CASE("LineBreaksToLf")
{
    struct TRow
    {
        const char *Name;
        std::u16string Input;
        std::u16string Expected;
    };
    // CR LF counts as one break, while a CR or an LF on its own counts as one each. The order
    // matters: "\r\n\n" is a CR LF and an LF, two breaks, and "\n\r" is also two because the LF
    // comes first.
    const TRow rows[] = {
        {"empty", u"", u""},
        {"cr", u"a:\rb", u"a:\nb"},
        {"crlf", u"a\r\nb\r\n", u"a\nb\n"},
        {"two cr", u"a\r\rb", u"a\n\nb"},
        {"lf kept", u"a\nb", u"a\nb"},
        {"lf cr is two breaks", u"a\n\rb", u"a\n\nb"},
        {"cr lf lf", u"\r\n\n", u"\n\n"},
        {"cr at the very end", u"a\r", u"a\n"},
        {"cr alone", u"\r", u"\n"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(LineBreaksToLf(row.Input) == row.Expected);
    }
}

TEST_CASE("Name lookup ignores the case of ASCII letters only")
{
    struct TRow
    {
        const char *Name;
        std::u16string Text;
        // Position of the first matching name, or -1 when there is none.
        int Index;
    };
    // "apihash" matches the names at 0 and at 3, and the lower index must win. The character pairs
    // @ (0x40) and ` (0x60), and [ (0x5B) and { (0x7B), differ by 0x20 just as A and a do, so
    // folding by that bit alone would wrongly match them. The same distance lies between U+00C9
    // and U+00E9.
    const TRow rows[] = {
        {"exact", u"Custom", 1},
        {"other case", u"cUSTOM", 1},
        {"first of two matches", u"apihash", 0},
        {"longer", u"Customs", -1},
        {"shorter", u"Custo", -1},
        {"non-ASCII letters must match exactly", u"\u00c9t\u00e9", -1},
        {"non-ASCII exact", u"\u00e9t\u00e9", 2},
        {"empty", u"", -1},
        // Only A to Z fold: the characters next to them, 0x20 apart, do not.
        {"@ is not `", u"`b", -1},
        {"[ is not {", u"{b", -1},
        {"@ exact", u"@B", 4},
    };
    // The order is part of the test, as the rows refer to these names by index; the UTF-8 list
    // below is filled in the same order so that one index serves both.
    const std::vector<std::u16string> names{u"APIHash", u"Custom", u"\u00e9t\u00e9", u"ApiHash", u"@B", u"[b"};
    std::vector<std::string> utf8Names;
    for (const std::u16string &name : names)
        utf8Names.push_back(Utf16ToUtf8(name));
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(IndexOfName(names, std::u16string_view(row.Text)) == row.Index);
        CHECK(IndexOfName(utf8Names, std::string_view(Utf16ToUtf8(row.Text))) == row.Index);
    }
    // The imports keep their names in arrays of views.
    constexpr std::array<std::u16string_view, 2> list{u"Seats", u"Tables"};
    CHECK(IndexOfName(list, std::u16string_view(u"TABLES")) == 1);
    CHECK(SameTextIgnoringCase(std::string_view("GameID"), std::string_view("gameid")));
    // A trailing space makes the lengths differ, so a comparison that stopped at the shorter text
    // would fail here.
    CHECK_FALSE(SameTextIgnoringCase(std::string_view("GameID"), std::string_view("GameID ")));
}

TEST_CASE("TryReadInteger")
{
    struct TRow
    {
        const char *Text;
        bool Ok;
        std::int32_t Value;
    };
    // Taken from numeric_limits because 2147483648 without its sign does not fit a 32-bit int.
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    // Spaces may lead but not follow, and a sign comes before the prefix of a hexadecimal number.
    // Decimal numbers may have many leading zeros, but hexadecimal ones are held to eight digits:
    // $0000000F is 15, while $00000000F is refused although its value would be 15 too. Eight
    // hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1, and negating $80000000
    // gives the same smallest value again.
    const TRow rows[] = {
        {"10", true, 10},
        {"  -42", true, -42},
        {"+7", true, 7},
        {"007", true, 7},
        {"-0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, Min},
        {"00000000002147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"$1F", true, 31},
        {"x10", true, 16},
        {"Xff", true, 255},
        {"0x10", true, 16},
        {"-0X10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"$80000000", true, Min},
        {"-$80000000", true, Min},
        {"-$1", true, -1},
        {"$0000000F", true, 15},
        {"$aBcDeF01", true, std::int32_t(0xABCDEF01u)},
        {"$100000000", false, 0},
        {"$00000000F", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"10 ", false, 0},
        {"ten", false, 0},
        {"-", false, 0},
        {"+-5", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"$-5", false, 0},
        {"0x-1", false, 0},
        {"x0x10", false, 0},
        {"0xG", false, 0},
        {"- 5", false, 0},
        {"\t5", false, 0},
        {"1.5", false, 0},
        {"1e3", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Text));
        // A start value that no row expects, so that a call which reports success without storing
        // a result is noticed. After a refusal the value is not looked at.
        std::int32_t value = 12345;
        CHECK(TryReadInteger(std::string_view(row.Text), value) == row.Ok);
        if (row.Ok)
            CHECK(value == row.Value);
        const std::u16string text = Ascii(row.Text);
        // Set back before the second form runs; otherwise the result of the first call could make
        // a missing store look right.
        value = 12345;
        CHECK(TryReadInteger(std::u16string_view(text), value) == row.Ok);
        if (row.Ok)
            CHECK(value == row.Value);
    }

    // Digits of other scripts are no digits, in either form.
    std::int32_t value = 0;
    CHECK_FALSE(TryReadInteger(std::u16string_view(u"\uff11"), value));   // full-width 1
    CHECK_FALSE(TryReadInteger(std::u16string_view(u"\u0661"), value));   // Arabic-Indic 1
    CHECK_FALSE(TryReadInteger(std::string_view("\xEF\xBC\x91"), value)); // full-width 1 in UTF-8
    CHECK_FALSE(TryReadInteger(std::u16string_view(u"\u00a05"), value));  // no-break space
    // A character whose low byte is a digit is not one.
    CHECK_FALSE(TryReadInteger(std::u16string_view(u"\u0131"), value));
    // The low byte of U+0141 is 0x41, the letter A, so a reader that cut characters to a byte
    // would take this for $A, which is 10.
    CHECK_FALSE(TryReadInteger(std::u16string_view(u"$\u0141"), value));
}

TEST_CASE("FormatCount groups digits by three")
{
    struct TRow
    {
        std::int64_t Count;
        std::u16string Text;
    };
    // Groups are counted from the right, and the sign is no digit: -999999 has two full groups and
    // must not start with "-,". The rows 999 and 1000 lie on both sides of the first comma.
    const TRow rows[] = {
        {0, u"0"},
        {7, u"7"},
        {999, u"999"},
        {1000, u"1,000"},
        {1204, u"1,204"},
        {100000, u"100,000"},
        {1234567, u"1,234,567"},
        {-5, u"-5"},
        {-1234, u"-1,234"},
        {-999999, u"-999,999"},
        {std::numeric_limits<std::int64_t>::max(), u"9,223,372,036,854,775,807"},
    };
    for (const TRow &row : rows) {
        CAPTURE(row.Count);
        CHECK(U8(FormatCount(row.Count)) == U8(row.Text));
    }
}

TEST_CASE("FormatCount of the smallest count")
{
    // The magnitude of this count is one more than the largest std::int64_t, so it cannot be had
    // by negating the count in its own type. It has a case of its own beside the table above.
    CHECK(U8(FormatCount(std::numeric_limits<std::int64_t>::min())) == "-9,223,372,036,854,775,808");
}
