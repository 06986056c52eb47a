// One line of a version-6 XML file: its element name and raw text, the tags in
// it, the text between two of them and the seven entity forms. Each operation
// for a line in parts is run over every way of cutting the line and compared
// with the operation on the whole line.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "tests/common/Utf16Twins.h"
#include "text/Unicode.h"
#include "text/XmlLine.h"

#include <algorithm>
#include <vector>

namespace {
// The ways to cut a line into parts: at one place, at two, and into single
// bytes; the parts are never empty, as the line reader gives them.
std::vector<std::vector<std::string>> Splits(std::string_view line)
{
    // A line of n bytes gives (n+1)(n+2)/2 pairs of cuts and one split into bytes. For "ab" that
    // is six pairs and one more, seven splits, several of them equal: the cuts 0 and 1, 1 and 1,
    // and 1 and 2 all give "a" and "b". The count grows with the square of the length, so the
    // lines of the tables should stay short.
    std::vector<std::vector<std::string>> splits;
    // The cuts must come in rising order. A cut at 0, at the end of the line or at the place of
    // the cut before it adds no part, which is how a pair of cuts also yields splits of one or two
    // parts.
    const auto add = [&](std::initializer_list<std::size_t> cuts) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            if (cut > from)
                parts.emplace_back(line.substr(from, cut - from));
            from = std::max(from, cut);
        }
        if (from < line.size())
            parts.emplace_back(line.substr(from));
        // An empty line gives an empty list here, so the tests also cover a line for which nothing
        // is fed between the start and the end.
        splits.push_back(parts);
    };
    // Cuts fall between bytes and not between characters, so a UTF-8 character is also divided
    // over two or three parts.
    for (std::size_t i = 0; i <= line.size(); ++i)
        for (std::size_t j = i; j <= line.size(); ++j)
            add({i, j});
    std::vector<std::string> bytes;
    for (const char c : line)
        bytes.emplace_back(1, c);
    splits.push_back(bytes);
    return splits;
}

// The brackets show where the cuts are: "ab" cut after its first byte is shown as [a][b].
std::string Shown(const std::vector<std::string> &parts)
{
    std::string shown;
    for (const std::string &part : parts)
        shown += "[" + part + "]";
    return shown;
}
}

// Each row goes through the UTF-16 form, the UTF-8 form and the reader in parts. All three must
// agree, so a rule changed in one of them has to be changed in the others.
TEST_CASE("ParseElementLine")
{
    struct TRow
    {
        const char *Name;
        std::u16string Line;
        std::u16string ElementName;
        std::u16string Raw;
    };
    // The name runs from the second character to the first ">", and the closing tag is "</", that
    // same name and ">". So "<X a="1">v</X>" has the name X a="1" and no raw text, as "</X>" does
    // not close it. In "<a</a>x</a</a>" the name is "a</a", the closing tag "</a</a>" and the raw
    // text "x". Without a whole closing tag the raw text is empty, but the name stays.
    const TRow rows[] = {
        {"element", u"<GameID>12</GameID>", u"GameID", u"12"},
        {"empty line", u"", u"", u""},
        {"no >", u"abc", u"", u""},
        {"no closing tag", u"<X>abc", u"X", u""},
        {"empty element", u"<X></X>", u"X", u""},
        {"first closing tag", u"<X>a</X>b</X>", u"X", u"a"},
        {"inner tag", u"<X>a<b>c</X>", u"X", u"a<b>c"},
        {"raw stays encoded", u"<X>a&lt;b</X>", u"X", u"a&lt;b"},
        {"second element not read", u"<X>1</X><Y>2</Y>", u"X", u"1"},
        {"closing tag in other case", u"<x>a</X>", u"x", u""},
        {"space in closing tag", u"<X>v</X >", u"X", u""},
        {"empty-element tag", u"<X/>", u"X/", u""},
        {"attribute", u"<X a=\"1\">v</X>", u"X a=\"1\"", u""},
        {"closing tag alone", u"</X>", u"/X", u""},
        {"no < at the start", u"X>v</X>", u"", u""},
        {"empty name", u"<>a</>", u"", u"a"},
        {"first char skipped whatever it is", u"[A>v</A>", u"A", u"v"},
        {"> right after the first char", u"<>", u"", u""},
        {"closing tag at the very end cut", u"<AB>v</AB", u"AB", u""},
        {"closing tag of a longer name", u"<AB>v</ABC></AB>", u"AB", u"v</ABC>"},
        {"closing tag of a shorter name", u"<AB>v</A></AB>", u"AB", u"v</A>"},
        {"non-ASCII name and text", u"<N\u00e9v>\u20ac\U0001F0A1</N\u00e9v>", u"N\u00e9v", u"\u20ac\U0001F0A1"},
        // The first character is skipped whole, also where it takes more than one
        // byte in UTF-8.
        {"non-ASCII first character", u"\u00e9A>v</A>", u"A", u"v"},
        {"non-ASCII first character, then >", u"\u20ac>v</>", u"", u"v"},
        // The closing tag ends at a ">" with no other one in its length before it.
        {"> in the text", u"<X>a></X>", u"X", u"a>"},
        {"> right before the closing tag", u"<X>a>></X>>", u"X", u"a>>"},
        {"name holding </", u"<a</a>x</a</a>", u"a</a", u"x"},
        {"name holding </, near misses first", u"<a</a>x</a</a</a</a>>", u"a</a", u"x</a</a"},
        {"> first", u">x</>", u"", u"x"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        const TElementLine<char16_t> element = ParseElementLine(std::u16string_view(row.Line));
        CHECK(std::u16string(element.Name) == row.ElementName);
        CHECK(std::u16string(element.Raw) == row.Raw);

        // The row is written once in UTF-16 and converted, together with its expected texts, so
        // that both forms are held to the same table.
        const std::string line = Utf16ToUtf8(row.Line);
        const TElementLine<char> utf8 = ParseElementLine(std::string_view(line));
        CHECK(Hex(utf8.Name) == Hex(Utf16ToUtf8(row.ElementName)));
        CHECK(Hex(utf8.Raw) == Hex(Utf16ToUtf8(row.Raw)));

        // In parts, untrimmed: the same name and raw text in every cut.
        TElementLineParts parts;
        // The blanks around the line are not part of the expected texts: the reader in parts has
        // to leave them out itself, also when a cut falls among them.
        for (const std::vector<std::string> &split : Splits(" \t" + line + "\r ")) {
            INFO(Shown(split));
            // The same object reads every cut of the row, so Start must clear the name and raw
            // text of the cut before.
            parts.Start();
            for (const std::string &part : split)
                parts.Feed(part);
            // The name and the raw text are read only after End, when it is settled that no
            // further part follows.
            parts.End();
            CHECK(Hex(parts.Name) == Hex(Utf16ToUtf8(row.ElementName)));
            CHECK(Hex(parts.Raw) == Hex(Utf16ToUtf8(row.Raw)));
            // No row of the table starts with a character beyond U+FFFF, so the flag must stay
            // off.
            CHECK_FALSE(parts.HalfCharacter);
        }
    }

    // A first character beyond U+FFFF leaves half of it before the name in
    // UTF-16: the name reads as U+FFFD and the name, and has no raw text.
    for (const std::string line : {"\xF0\x9F\x82\xA1" "A>v</A>", "\xF0\x9F\x82\xA1>v</>", "\xF0\x9F\x82\xA1" "A"}) {
        INFO(Hex(line));
        const TElementLine<char> whole = ParseElementLine(std::string_view(line));
        // Each full name gets its own buffer, because both are in use in the same check below.
        std::string buffer, partsBuffer;
        TElementLineParts parts;
        for (const std::vector<std::string> &split : Splits(line)) {
            INFO(Shown(split));
            parts.Start();
            for (const std::string &part : split)
                parts.Feed(part);
            parts.End();
            CHECK(parts.HalfCharacter == whole.HalfCharacter);
            // The reading of the whole line is the measure for every cut, here for the full name
            // and above for the flag.
            CHECK(Hex(parts.FullName(partsBuffer)) == Hex(whole.FullName(buffer)));
            // The name holds the half character, so "</A>" does not close the first line although
            // it looks as if it did.
            CHECK(parts.Raw == "");
        }
    }
}

// The measure is a plain find over the whole line, which no cut can influence.
TEST_CASE("TTagScan finds the first place of each tag in the parts of a line")
{
    // The tags share their beginnings, "<N" or "</", so the scan has to follow several of them at
    // once over a cut.
    const std::string_view tags[] = {"<Name>", "</Name>", "<N>", "</List>"};
    // Some lines hold a beginning that fails and a tag that starts inside it: in
    // "</Na</Name>me></List" the tag "</Name>" is at 4, after four bytes that looked like its
    // start. The last tag there lacks its ">" and must not be found.
    const std::string lines[] = {
        "<Name>x</Name>",  "  <Name>a</Name>b</Name><N>",  "<<Name><Na<Name></Name",
        "</List></List>",  "<N><N></N>",                    "no tag at all",
        "<Name",           "</Na</Name>me></List",          "",
    };
    // The order of the tags sets their index for At. One scan serves all lines and cuts, so Start
    // must also forget the places found before.
    TTagScan scan{tags[0], tags[1], tags[2], tags[3]};
    for (const std::string &line : lines) {
        INFO(line);
        for (const std::vector<std::string> &split : Splits(line)) {
            INFO(Shown(split));
            scan.Start();
            for (const std::string &part : split)
                scan.Feed(part);
            // The count covers all parts since Start, and is 0 for the empty line, which feeds
            // none.
            CHECK(scan.Fed() == line.size());
            for (std::size_t i = 0; i < std::size(tags); ++i) {
                const std::size_t at = line.find(tags[i]);
                // Places count from the start of the line and not of the part. They are 64 bits
                // wide whatever the size of size_t, and a missing tag is None and not npos.
                CHECK(scan.At(i) == (at == line.npos ? TTagScan::None : std::uint64_t(at)));
            }
        }
    }
}

TEST_CASE("XmlDecodeEntities")
{
    struct TRow
    {
        const char *Name;
        std::u16string Text;
        std::u16string Decoded;
    };
    // The result is that of replacing one entity after another over the whole text, with "&amp;"
    // after "&lt;" and "&gt;" but before the other four. So "&amp;lt;" ends as "&lt;", while
    // "&amp;apos;" becomes "&apos;" and then an apostrophe. What a step writes is not read again
    // by the same step: "&amp;amp;" ends as "&amp;". Case is ignored for ASCII letters only, so
    // the long s (U+017F) does not count as an "s".
    const TRow rows[] = {
        {"amp", u"a&amp;b", u"a&b"},
        {"any case", u"&LT;b&Gt;", u"<b>"},
        {"all seven", u"&lt;&gt;&amp;&apos;&quot;&#10;&#13;", u"<>&'\"\n\r"},
        {"amp lt stays lt entity", u"&amp;lt;", u"&lt;"},
        {"amp gt", u"&amp;gt;", u"&gt;"},
        {"amp amp", u"&amp;amp;", u"&amp;"},
        {"amp then later steps", u"&amp;apos;&amp;quot;&amp;#10;&amp;#13;", u"'\"\n\r"},
        {"lt lt", u"&lt;lt;", u"<lt;"},
        {"others stay", u"&#9;&#x0A;&nbsp;&am;&", u"&#9;&#x0A;&nbsp;&am;&"},
        {"mixed case amp, then quot", u"&AmP;QuOt;", u"\""},
        {"no overlap", u"&&amp;amp;", u"&&amp;"},
        {"non-ASCII never folds", u"&apo\u017f;", u"&apo\u017f;"},
        {"entity cut at the end", u"a&quot", u"a&quot"},
        {"no ampersand", u"caf\u00e9 \U0001F0A1", u"caf\u00e9 \U0001F0A1"},
        {"empty", u"", u""},
        {"non-ASCII around", u"\u00e9&amp;\u20ac&lt;\U0001F0A1", u"\u00e9&\u20ac<\U0001F0A1"},
        {"line end entities in any case", u"&#10;&#13;", u"\n\r"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(XmlDecodeEntities(std::u16string_view(row.Text)) == row.Decoded);

        // The UTF-8 form decodes into the buffer, whatever it held before, or
        // gives the text itself when there is nothing to decode.
        const std::string text = Utf16ToUtf8(row.Text);
        std::string buffer = "left over from the line before";
        const std::string_view decoded = XmlDecodeEntities(std::string_view(text), buffer);
        CHECK(std::string(decoded) == Utf16ToUtf8(row.Decoded));
        // The same address shows that a text without "&" is handed back and not copied.
        if (text.find('&') == text.npos)
            CHECK(decoded.data() == text.data());

        // In place, the same.
        std::string inPlace = text;
        // Every entity is longer than the character it stands for, so the text can only shrink in
        // place.
        XmlDecodeEntitiesInPlace(inPlace);
        CHECK(inPlace == Utf16ToUtf8(row.Decoded));
    }
}

TEST_CASE("TextBetweenTags")
{
    struct TRow
    {
        const char *Name;
        std::string Line;
        std::string Text;
    };
    // Only the first closing tag of the line counts, even when it comes before the opening one:
    // "</Name><Name>x</Name>" gives an empty text although a pair follows. An empty text therefore
    // does not tell an empty element from a missing or misplaced tag.
    const TRow rows[] = {
        {"found", "  <Name>x</Name>", "x"},
        {"empty", "<Name></Name>", ""},
        {"first closing tag", "<Name>a</Name>b</Name>", "a"},
        {"closing tag cut at the end", "<Name>x</Name", ""},
        {"case counts", "<Name>x</name>", ""},
        {"closing tag before the opening one", "</Name><Name>x", ""},
        {"closing tag first, then a pair", "</Name><Name>x</Name>", ""},
        {"raw text kept", "\t<Name>a&amp;b \xC3\xA9</Name>", "a&amp;b \xC3\xA9"},
        {"no closing tag", "<Name>x", ""},
    };
    // The opening tag has index 0 and the closing tag index 1, which are the two numbers given to
    // between.Feed below.
    TTagScan scan{"<Name>", "</Name>"};
    TTextBetweenTags between;
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        const std::size_t openAt = row.Line.find("<Name>");
        // The place of the opening tag is an input of TextBetweenTags, so a row without that tag
        // would test nothing.
        REQUIRE(openAt != row.Line.npos);
        CHECK(std::string(TextBetweenTags(row.Line, openAt, "<Name>", "</Name>")) == row.Text);

        // In parts, the same text in every cut.
        for (const std::vector<std::string> &split : Splits(row.Line)) {
            INFO(Shown(split));
            scan.Start();
            between.Start();
            for (const std::string &part : split) {
                // The scan takes each part first, so that its places already cover the part when
                // the text is collected from it.
                scan.Feed(part);
                between.Feed(part, scan, 0, 1);
            }
            // Whether the collected text counts is known only at the end: "<Name>x" has no closing
            // tag and must give an empty text, not "x".
            CHECK(between.End() == row.Text);
        }
    }
}

TEST_CASE("FindTag finds a tag where find does")
{
    // The tags run from two characters to eleven, so that a tag can be longer than the line, as
    // long or shorter.
    const char *const tags[] = {"</RingGame>", "<Name>", "<>", "<a"};
    // The near misses matter most: a tag without its ">", one in the other case, and a "<" right
    // before the true start. In "<x></RingGam></RingGame>" the search must pass the false start at
    // 3 and answer 13.
    const char *const lines[] = {"",
                                 "</RingGame>",
                                 "  </RingGame>  ",
                                 "<Seats>9</Seats>",
                                 "<x></RingGam></RingGame>",
                                 "</RingGame",
                                 "<</RingGame>>",
                                 "</ringgame>",
                                 "<Name><Name>",
                                 "text <Name> then </Name>",
                                 "<a<><>",
                                 "<<<<a"};
    for (const char *tag : tags)
        for (const char *line : lines) {
            INFO((std::string(line) + " / " + tag));
            // A tag that is missing must give npos, as find does.
            CHECK(FindTag(line, tag) == std::string_view(line).find(tag));
        }
}
