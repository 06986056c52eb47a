// The text operations of the XML imports: version-6 files read as lines, element
// lines, entities, JSON string literals and the text between two tags. The
// operations that exist in a UTF-16 and a UTF-8 form run each table through both.
// How the line reader goes through a file piece by piece is tested in
// test_linereader.cpp.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "tests/common/StrictJson.h"
#include "text/Error.h"
#include "text/Unicode.h"
#include "tests/common/Utf16Twins.h"
#include "text/XmlText.h"

#include <vector>

namespace {
using TLines = std::vector<std::u16string>;

// The lines of a file holding the bytes, read by ReadTextLines.
TLines Read(const TTempFolder &dir, std::string_view bytes)
{
    // Every call writes over the same file, so one folder serves a whole table, and the tests can
    // name this path in the errors they expect.
    const std::u16string path = dir.Path("file.xml");
    WriteAll(path, bytes);
    return ReadTextLines(path);
}

// The bytes of a text in UTF-16 of either byte order.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    // No byte-order mark is added; the caller puts it in front. The euro sign, U+20AC, becomes AC
    // 20 in little-endian order and 20 AC in big-endian order.
    std::string bytes;
    // A pair of surrogates goes unit by unit: the order of the bytes changes inside each unit, but
    // the high surrogate comes first in both encodings.
    for (const char16_t c : text) {
        const char high = char(c >> 8);
        const char low = char(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The lines in UTF-8, each in quotes, for comparisons that show what differs.
std::string Shown(const TLines &lines)
{
    // The quotes keep a file without lines, shown as nothing, apart from a file with one empty
    // line, shown as an empty pair of quotes.
    std::string shown;
    for (const std::u16string &line : lines)
        shown += "\"" + U8(line) + "\" ";
    return shown;
}

// The message gives the path but neither the place nor the kind of the bad bytes, so all rows of
// invalid text expect the same one.
std::string NotUtf8Message(const std::u16string &path)
{
    return "Cannot read file \"" + U8(path) + "\". It is not valid UTF-8 text.";
}
}

// The mark at the start alone chooses the encoding: UTF-8, UTF-16 in either order, or Windows-1252
// when there is none. The text then ends at the first NUL, and the rest is cut into lines.
TEST_CASE("ReadTextLines: encodings, line ends and the first NUL")
{
    TTempFolder dir;
    struct TRow
    {
        const char *Name;
        std::string Bytes;
        TLines Lines;
    };
    // A string object keeps the NUL when it is joined to others, where a plain literal would end
    // at it. Rows with zero bytes inside a literal give the length for the same reason.
    const std::string nul(1, '\0');
    // A line end closes a line and does not open another, so "a\r\n" is one line and "a\n\rb"
    // three, the middle one empty. CR LF counts as one end, LF CR as two. Without a mark even
    // valid UTF-8 is read as Windows-1252: "K\xC3\xB6ln" gives five characters. The bytes 81, 8D,
    // 8F, 90 and 9D, which that code page leaves open, become the control characters of the same
    // number. Only the first mark is dropped; a second one is text.
    const TRow rows[] = {
        {"empty file", "", {}},
        {"UTF-8 mark only", "\xEF\xBB\xBF", {}},
        {"UTF-16 LE mark only", "\xFF\xFE", {}},
        {"UTF-16 BE mark and an odd byte", "\xFE\xFF" "a", {}},
        {"NUL first", nul + "a\r\nb", {}},
        {"a", "a", {u"a"}},
        {"a CR LF", "a\r\n", {u"a"}},
        {"a LF", "a\n", {u"a"}},
        {"a CR", "a\r", {u"a"}},
        {"a CR LF CR LF", "a\r\n\r\n", {u"a", u""}},
        {"CR LF alone", "\r\n", {u""}},
        {"LF CR", "a\n\rb", {u"a", u"", u"b"}},
        {"CR CR", "a\r\rb", {u"a", u"", u"b"}},
        {"NUL ends the text", "a\r\nb" + nul + "c\r\nd", {u"a", u"b"}},
        {"NUL right after a line end", "a\n" + nul + "b", {u"a"}},
        {"blanks kept", " \ta\t \r\n  ", {u" \ta\t ", u"  "}},
        {"UTF-8 with mark", "\xEF\xBB\xBF" "K\xC3\xB6ln\n\xF0\x9F\x82\xA1", {u"K\u00f6ln", u"\U0001F0A1"}},
        {"UTF-8 mark, then CR LF", "\xEF\xBB\xBF\r\n", {u""}},
        {"a second UTF-8 mark is a character", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", {u"\ufeffa"}},
        {"UTF-8 NUL, then valid text", "\xEF\xBB\xBF" "a" + nul + "\xC3\xA9\nb", {u"a"}},
        {"UTF-8 without mark is Windows-1252", "K\xC3\xB6ln", {u"K\u00c3\u00b6ln"}},
        {"Windows-1252 high half", "\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF",
         {u"\u20ac\u0081\u008d\u008f\u0090\u009d\u0178\u00a0\u00ff"}},
        {"half a mark is Windows-1252", "\xEF\xBB", {u"\u00ef\u00bb"}},
        {"UTF-16 LE", std::string("\xFF\xFE" "a\0\r\0\n\0\xAC\x20", 10), {u"a", u"\u20ac"}},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\0\n\x20\xAC", 8), {u"a", u"\u20ac"}},
        {"UTF-16 LE odd length loses the last byte", std::string("\xFF\xFE" "a\0b\0c", 7), {u"ab"}},
        {"FF FE 00 00 is UTF-16 LE starting with NUL", std::string("\xFF\xFE\0\0a\0", 6), {}},
        {"UTF-16 NUL ends the text", std::string("\xFF\xFE" "a\0\0\0b\0", 8), {u"a"}},
        // Only whole code units are line ends and NULs: their bytes may be 0D, 0A or 00.
        {"UTF-16 LE U+0A0D is no line end", "\xFF\xFE\x0D\x0A", {u"\u0a0d"}},
        {"UTF-16 BE U+0D00 is no line end", std::string("\xFE\xFF\x0D\0", 4), {u"\u0d00"}},
        {"UTF-16 LE U+0100 is no NUL", std::string("\xFF\xFE\0\x01", 4), {u"\u0100"}},
        {"UTF-16 LE CR LF", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), {u"a", u"b"}},
        {"UTF-16 pair", "\xFF\xFE\x3C\xD8\xA1\xDC", {u"\U0001F0A1"}},
        // A lone surrogate reads as U+FFFD.
        {"UTF-16 lone high surrogate", std::string("\xFF\xFE\x00\xD8x\0", 6), {u"\ufffdx"}},
        {"UTF-16 BE lone low surrogate", std::string("\xFE\xFF\xDC\x00\x00" "a", 6), {u"\ufffda"}},
        {"UTF-16 reversed pair", std::string("\xFF\xFE\x00\xDC\x00\xD8", 6), {u"\ufffd\ufffd"}},
        {"UTF-16 high surrogate at the very end", std::string("\xFF\xFE" "a\0\x00\xD8", 6), {u"a\ufffd"}},
        {"UTF-16 high surrogate, then an odd byte", std::string("\xFF\xFE" "a\0\x00\xD8\x41", 7), {u"a\ufffd"}},
        {"UTF-16 high surrogate before a line end", std::string("\xFF\xFE\x00\xD8\n\0b\0", 8), {u"\ufffd", u"b"}},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        const TLines read = Read(dir, row.Bytes);
        // The shown form comes first because it is readable when it differs; the check after it
        // compares the lines themselves.
        CHECK(Shown(read) == Shown(row.Lines));
        CHECK(read == row.Lines);
        // Whatever the row, no line may hold a line end or a NUL. The length 3 is given because
        // the NUL would otherwise end the set of characters.
        for (const std::u16string &line : read)
            CHECK(line.find_first_of(std::u16string_view(u"\r\n\0", 3)) == line.npos);
    }
}

// The file is larger than 3 MiB in every encoding, and all its lines are alike, so a character
// damaged where two pieces meet shows up as a line that differs.
TEST_CASE("ReadTextLines: large files are read in pieces")
{
    TTempFolder dir;
    struct TRow
    {
        const char *Name;
        std::string Mark;
        std::u16string Line;
        // Written out for Windows-1252 and converted for the others. Its size also decides how
        // many lines the file gets.
        std::string Encoded; // the line and CR LF in the file's encoding
    };
    // Lines of odd byte lengths, so that characters straddle every piece boundary.
    const std::u16string line = u"<N>\u00e9\u20ac\U0001F0A1 &amp;</N>";
    const TRow rows[] = {
        {"UTF-8", "\xEF\xBB\xBF", line, Utf16ToUtf8(line + u"\r\n")},
        {"UTF-16 LE", "\xFF\xFE", line, Utf16Bytes(line + u"\r\n", false)},
        {"UTF-16 BE", "\xFE\xFF", line, Utf16Bytes(line + u"\r\n", true)},
        {"Windows-1252", "", u"<N>caf\u00e9 \u20ac</N>", "<N>caf\xE9 \x80</N>\r\n"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        // The division drops a remainder of less than one line, and the 7 extra lines more than
        // make up for it. The Windows-1252 line takes 15 bytes: 3145728 / 15 is 209715, so the
        // file has 209722 lines and 3145830 bytes.
        const std::size_t count = (std::size_t(3) << 20) / row.Encoded.size() + 7; // a little over 3 MiB
        // The mark stands once, before the first line, and is no part of the repeated text.
        std::string bytes = row.Mark;
        bytes.reserve(row.Mark.size() + count * row.Encoded.size());
        for (std::size_t i = 0; i < count; ++i)
            bytes += row.Encoded;
        const TLines read = Read(dir, bytes);
        CHECK(read.size() == count);
        // Differing lines are counted and checked once, as a check for each line would run more
        // than a hundred thousand times.
        std::size_t wrong = 0;
        for (const std::u16string &each : read)
            wrong += each != row.Line;
        CHECK(wrong == 0);

        // A byte that breaks UTF-8 far into the file is still found.
        if (std::string_view(row.Name) == "UTF-8") {
            // Every line ends in "</N>" and CR LF, six bytes, so the fifth from the end is the "/"
            // of the last line. C3 opens a character of two bytes, and the "N" after it cannot
            // continue one.
            bytes[bytes.size() - 5] = '\xC3';
            CHECK(ErrorOf([&] { Read(dir, bytes); }) == NotUtf8Message(dir.Path("file.xml")));
        }
    }
}

// The mark promises UTF-8, so bad bytes are an error here and are not replaced by U+FFFD, as a
// lone surrogate in a UTF-16 file is.
TEST_CASE("ReadTextLines: invalid UTF-8 with its mark is an error")
{
    TTempFolder dir;
    struct TRow
    {
        const char *Name;
        std::string Bytes;
    };
    // C0 AF is "/" in two bytes instead of one, ED A0 80 would be the surrogate U+D800, and F4 90
    // 80 80 would be U+110000, one past the last character. The last three rows show that the
    // check covers the whole file: a bad byte counts even after the NUL where the text ends.
    const TRow rows[] = {
        {"lone continuation byte", "\xEF\xBB\xBFok\n\x80"},
        {"overlong", "\xEF\xBB\xBF\xC0\xAF"},
        {"encoded surrogate", "\xEF\xBB\xBF\xED\xA0\x80"},
        {"above U+10FFFF", "\xEF\xBB\xBF\xF4\x90\x80\x80"},
        {"cut short at the end", "\xEF\xBB\xBF" "abc\xE2\x82"},
        {"cut short before a line end", "\xEF\xBB\xBF" "abc\xE2\x82\r\nd"},
        {"FF byte", "\xEF\xBB\xBF\xFF"},
        {"after the first NUL", std::string("\xEF\xBB\xBF" "a\0b\xFF", 7)},
        {"NUL first, then a bad byte", std::string("\xEF\xBB\xBF\0\x80", 5)},
        {"after the NUL, cut at the end", std::string("\xEF\xBB\xBF" "a\0\xF0\x9F\x82", 8)},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        // The first row has a good line before the bad byte. It is not returned either: the call
        // fails as a whole.
        CHECK(ErrorOf([&] { Read(dir, row.Bytes); }) == NotUtf8Message(dir.Path("file.xml")));
    }
}

TEST_CASE("ReadTextLines: a missing file is an error")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("missing.xml");
    const std::string error = ErrorOf([&] { ReadTextLines(path); });
    // Only this part of the message is the program's own wording; the reason after it depends on
    // the system.
    const std::string prefix = "Cannot open file \"" + U8(path) + "\". ";
    CHECK(error.substr(0, prefix.size()) == prefix);
    // A reason must follow the prefix, whatever its wording.
    CHECK(error.size() > prefix.size());
#ifndef _WIN32
    // Outside Windows the reason is the system's usual text for a file that does not exist, so the
    // whole message can be compared.
    CHECK(error == prefix + "No such file or directory");
#endif
}

namespace {
// The ways to cut a line into parts: at one place, at two, and into single
// bytes; the parts are never empty, as the line reader gives them.
std::vector<std::vector<std::string>> Splits(std::string_view line)
{
    // For the three bytes of "<X>" there are four places to cut, before, between and after them,
    // and so ten pairs and the split into single bytes. Splits that come out equal are kept, as a
    // repeat costs little and does no harm.
    std::vector<std::vector<std::string>> splits;
    // The variable from is the end of the last part made. With cuts at 0 and 2 in "<X>", the first
    // makes no part, the second makes "<X", and the rest after the loop makes ">".
    const auto add = [&](std::initializer_list<std::size_t> cuts) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            if (cut > from)
                parts.emplace_back(line.substr(from, cut - from));
            // With rising cuts this just moves on to the cut; the maximum keeps the place from
            // ever going back.
            from = std::max(from, cut);
        }
        if (from < line.size())
            parts.emplace_back(line.substr(from));
        // Nothing is added for an empty line, but its empty list still counts as a split, so a
        // reader is also tried with no part at all.
        splits.push_back(parts);
    };
    for (std::size_t i = 0; i <= line.size(); ++i)
        for (std::size_t j = i; j <= line.size(); ++j)
            add({i, j});
    // Single bytes are the hardest split: no tag, entity or character longer than one byte ever
    // arrives whole.
    std::vector<std::string> bytes;
    for (const char c : line)
        bytes.emplace_back(1, c);
    splits.push_back(bytes);
    return splits;
}

// Chosen over the Shown for file lines by its argument, which holds UTF-8 parts and not UTF-16
// lines. It marks the cuts and does not quote.
std::string Shown(const std::vector<std::string> &parts)
{
    std::string shown;
    for (const std::string &part : parts)
        shown += "[" + part + "]";
    return shown;
}
}

// The whole line is parsed in both encodings and then in parts, always against the same row, so
// the three ways cannot drift apart.
TEST_CASE("ParseElementLine")
{
    struct TRow
    {
        const char *Name;
        std::u16string Line;
        std::u16string ElementName;
        std::u16string Raw;
    };
    // The first character is skipped without being looked at, which is why "[A>v</A>" works and
    // "X>v</X>" has an empty name and no raw text: its closing tag would be "</>". The closing tag
    // must match exactly, with the same case and no blank inside. In "<AB>v</ABC></AB>" the tag of
    // the longer name is text, and the raw text is "v</ABC>".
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

        // The converted line gives the first character one, two or three bytes, where UTF-16 has
        // one unit for each of these rows.
        const std::string line = Utf16ToUtf8(row.Line);
        const TElementLine<char> utf8 = ParseElementLine(std::string_view(line));
        CHECK(Hex(utf8.Name) == Hex(Utf16ToUtf8(row.ElementName)));
        CHECK(Hex(utf8.Raw) == Hex(Utf16ToUtf8(row.Raw)));

        // In parts, untrimmed: the same name and raw text in every cut.
        TElementLineParts parts;
        // Four blanks are added around the line, which the expected texts do not contain. The
        // first row is 19 bytes long, so 23 with them, and is read in 301 splits.
        for (const std::vector<std::string> &split : Splits(" \t" + line + "\r ")) {
            INFO(Shown(split));
            // Start comes before the parts of each split and End after them. The object is kept
            // between splits, so anything Start forgot to clear would show in the next one.
            parts.Start();
            for (const std::string &part : split)
                parts.Feed(part);
            parts.End();
            CHECK(Hex(parts.Name) == Hex(Utf16ToUtf8(row.ElementName)));
            CHECK(Hex(parts.Raw) == Hex(Utf16ToUtf8(row.Raw)));
            // Set only for a first character beyond U+FFFF, which no row of this table has; the
            // loop below covers that case.
            CHECK_FALSE(parts.HalfCharacter);
        }
    }

    // A first character beyond U+FFFF leaves half of it before the name in
    // UTF-16: the name reads as U+FFFD and the name, and has no raw text.
    for (const std::string line : {"\xF0\x9F\x82\xA1" "A>v</A>", "\xF0\x9F\x82\xA1>v</>", "\xF0\x9F\x82\xA1" "A"}) {
        INFO(Hex(line));
        const TElementLine<char> whole = ParseElementLine(std::string_view(line));
        // Two buffers, as the two full names are compared in one expression and must not share
        // their storage.
        std::string buffer, partsBuffer;
        TElementLineParts parts;
        for (const std::vector<std::string> &split : Splits(line)) {
            INFO(Shown(split));
            parts.Start();
            for (const std::string &part : split)
                parts.Feed(part);
            parts.End();
            // The parts may divide the four bytes of the first character, and the flag must still
            // come out as it does for the whole line.
            CHECK(parts.HalfCharacter == whole.HalfCharacter);
            CHECK(Hex(parts.FullName(partsBuffer)) == Hex(whole.FullName(buffer)));
            // The name begins with half a character, so only a closing tag with that same half
            // would fit. "</A>" and "</>" do not, and the raw text is empty.
            CHECK(parts.Raw == "");
        }
    }
}

// Whatever the cut, the scan must report the place that find gives for the uncut line, and only
// the first one when a tag occurs twice.
TEST_CASE("TTagScan finds the first place of each tag in the parts of a line")
{
    // Shared beginnings are on purpose: after "<N" both "<Name>" and "<N>" are still possible, and
    // the next byte may come in another part.
    const std::string_view tags[] = {"<Name>", "</Name>", "<N>", "</List>"};
    // In "<<Name><Na<Name></Name" the first "<" leads nowhere and "<Name>" is at 1; the broken
    // "<Na" and the later whole tag must not change that, and "</Name" without its ">" is not
    // found.
    const std::string lines[] = {
        "<Name>x</Name>",  "  <Name>a</Name>b</Name><N>",  "<<Name><Na<Name></Name",
        "</List></List>",  "<N><N></N>",                    "no tag at all",
        "<Name",           "</Na</Name>me></List",          "",
    };
    // At(i) answers for the tag in place i of this list, so the order must stay that of the array.
    TTagScan scan{tags[0], tags[1], tags[2], tags[3]};
    for (const std::string &line : lines) {
        INFO(line);
        for (const std::vector<std::string> &split : Splits(line)) {
            INFO(Shown(split));
            // Start sets both the places and the count of bytes back, as the scan goes from line
            // to line.
            scan.Start();
            for (const std::string &part : split)
                scan.Feed(part);
            // Each byte counts once, whether or not it belongs to a tag.
            CHECK(scan.Fed() == line.size());
            for (std::size_t i = 0; i < std::size(tags); ++i) {
                const std::size_t at = line.find(tags[i]);
                // The two ways of saying "not found" differ, so npos is turned into None before
                // the comparison.
                CHECK(scan.At(i) == (at == line.npos ? TTagScan::None : std::uint64_t(at)));
            }
        }
    }
}

// The table fixes the order of the steps as well as the entities, and the three forms of the
// decoder must all keep to it.
TEST_CASE("XmlDecodeEntities")
{
    struct TRow
    {
        const char *Name;
        std::u16string Text;
        std::u16string Decoded;
    };
    // "&amp;" is decoded after "&lt;" and "&gt;", so "&amp;gt;" stops at "&gt;", but before the
    // quotes and line ends, so "&AmP;QuOt;" becomes "&QuOt;" and then a quotation mark.
    // "&&amp;amp;" ends as "&&amp;": the new "&" is not joined with the "amp;" after it in the
    // same step. Other entities, and one without its ";", stay as they are.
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
        // The old content must not show up in the result, so a caller can keep one buffer for many
        // lines.
        std::string buffer = "left over from the line before";
        const std::string_view decoded = XmlDecodeEntities(std::string_view(text), buffer);
        CHECK(std::string(decoded) == Utf16ToUtf8(row.Decoded));
        // Without an "&" the view must point at the text itself, so it is valid only as long as
        // that text and not as long as the buffer.
        if (text.find('&') == text.npos)
            CHECK(decoded.data() == text.data());

        // In place, the same.
        std::string inPlace = text;
        // Works on a copy, as the row's text is still the source of the other checks.
        XmlDecodeEntitiesInPlace(inPlace);
        CHECK(inPlace == Utf16ToUtf8(row.Decoded));
    }
}

// Two writers are held to one table: JsonQuote returns a UTF-16 literal, and AppendJsonQuoted adds
// a UTF-8 one to the end of a string.
TEST_CASE("JsonQuote and AppendJsonQuoted")
{
    struct TRow
    {
        const char *Name;
        std::u16string Text;
        // Includes the outer quotes, which the part on large texts takes off again.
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
        // The bracket shows that the text is added after what the string already holds.
        std::string out = "[";
        AppendJsonQuoted(out, Utf16ToUtf8(row.Text));
        CHECK(Hex(out) == Hex("[" + Utf16ToUtf8(row.Quoted)));

        // A text of megabytes, quoted into room made for it beforehand, the same.
        const std::string text = Utf16ToUtf8(row.Text), quoted = Utf16ToUtf8(row.Quoted);
        // The expected text starts with the bracket and the opening quote; the closing quote is
        // added in the check.
        std::string large, largeQuoted = "[\"";
        // The "x" after each copy keeps the loop going for the empty row, which would otherwise
        // never grow past 1 MiB.
        while (large.size() <= (std::size_t(1) << 20)) {
            large += text + "x";
            // The outer quotes are cut off, as only the inside repeats: the empty row adds just
            // "x", and the row with the path adds its escaped path and "x".
            largeQuoted += quoted.substr(1, quoted.size() - 2) + "x";
        }
        out = "[";
        AppendJsonQuoted(out, large);
        // Compared directly and not in hex, as both texts are larger than a megabyte.
        CHECK(out == largeQuoted + "\"");
    }

    // The UTF-8 form writes bytes that are not UTF-8 as they are.
    std::string out;
    // The bad bytes pass through, while the tab after them is still escaped. The caller therefore
    // has to make sure of valid UTF-8 if the output must be valid.
    AppendJsonQuoted(out, "\xFF\xC0\x80\t");
    CHECK(Hex(out) == Hex("\"\xFF\xC0\x80\\t\""));
}

// The quoting is tested against a reader, so a character that was wrongly escaped or left bare
// would come back changed or not at all.
TEST_CASE("JsonQuote round-trips every character")
{
    // Every BMP character that is not a surrogate, and a pair.
    std::u16string text;
    // The counter is wider than 16 bits because a char16_t would wrap from FFFF to 0 and never
    // reach the end. Leaving out the 2048 surrogates gives 63488 characters.
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            text += char16_t(c);
    text += u"\U0001F0A1";
    const std::string utf8 = Utf16ToUtf8(text);

    std::string value;
    // If the literal cannot be read there is no value to compare, so the test stops here.
    REQUIRE(ReadJsonString(Utf16ToUtf8(JsonQuote(text)), value));
    CHECK(value == utf8);

    std::string quoted;
    AppendJsonQuoted(quoted, utf8);
    // The UTF-8 writer is compared with the literal that has just been read back, and so needs no
    // reading of its own.
    CHECK(quoted == Utf16ToUtf8(JsonQuote(text)));
}

// The function for a whole line and the collector for parts must give the same text, including the
// cases where there is none.
TEST_CASE("TextBetweenTags")
{
    struct TRow
    {
        const char *Name;
        std::string Line;
        std::string Text;
    };
    // The text is returned raw, with "&amp;" still encoded. The first closing tag in the line
    // decides: in "<Name>a</Name>b</Name>" it ends the text at "a", and in "</Name><Name>x</Name>"
    // it lies before the opening tag, so the result is empty.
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
    // Both objects serve all rows. The scan finds the tags, and the collector takes their places
    // from it by index, 0 for the opening and 1 for the closing one.
    TTagScan scan{"<Name>", "</Name>"};
    TTextBetweenTags between;
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        const std::size_t openAt = row.Line.find("<Name>");
        // Without the opening tag there would be no valid place to pass on, so a wrong row stops
        // the test.
        REQUIRE(openAt != row.Line.npos);
        CHECK(std::string(TextBetweenTags(row.Line, openAt, "<Name>", "</Name>")) == row.Text);

        // In parts, the same text in every cut.
        for (const std::vector<std::string> &split : Splits(row.Line)) {
            INFO(Shown(split));
            // Both are started for every split, as each keeps its own state from the line before.
            scan.Start();
            between.Start();
            for (const std::string &part : split) {
                // This order matters: the collector is given a scan that has already seen the same
                // part, so a tag that ends in this part is known in time.
                scan.Feed(part);
                between.Feed(part, scan, 0, 1);
            }
            // End decides about the whole line: text collected after an opening tag is dropped
            // when no closing tag came.
            CHECK(between.End() == row.Text);
        }
    }
}

// Every tag is tried on every line, so most pairs are misses, and a hit found too early or too
// late shows as a different place.
TEST_CASE("FindTag finds a tag where find does")
{
    const char *const tags[] = {"</RingGame>", "<Name>", "<>", "<a"};
    // "<a<><>" holds "<a" at 0 and "<>" at 2, and "<<<<a" holds "<a" only at 3, after three false
    // starts. The empty line and the tag without its ">" check that the search does not match past
    // the end.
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
            // The same npos is expected for a tag that does not occur, so a caller can test the
            // result as it would that of find.
            CHECK(FindTag(line, tag) == std::string_view(line).find(tag));
        }
}
