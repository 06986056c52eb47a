// Version-6 files read whole as lines: the encodings and their marks, the line
// ends and the first NUL, files larger than a piece, and the files refused. How
// the line reader goes through a file piece by piece is tested in
// test_linereader.cpp.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "tests/common/Utf16Twins.h"
#include "text/Error.h"
#include "text/LineReader.h"
#include "text/Unicode.h"

#include <vector>

namespace {
using TLines = std::vector<std::u16string>;

// The lines of a file holding the bytes, read by ReadTextLines.
TLines Read(const TTempFolder &dir, std::string_view bytes)
{
    // Each call writes the same name again, so a test can read many contents in one folder, and
    // the error messages expected below all name file.xml.
    const std::u16string path = dir.Path("file.xml");
    WriteAll(path, bytes);
    return ReadTextLines(path);
}

// The bytes of a text in UTF-16 of either byte order.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    // Adds no mark; the caller puts it in front. U+20AC becomes AC 20, or 20 AC in big endian.
    // Each half of a surrogate pair is turned on its own, and the halves keep their order.
    std::string bytes;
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
    // The quotes tell a file with one empty line from a file with no lines: the first shows as a
    // pair of quotes, the second as nothing.
    std::string shown;
    for (const std::u16string &line : lines)
        shown += "\"" + U8(line) + "\" ";
    return shown;
}

// The whole message with the path, so the tests compare all of its text and not just that an error
// came.
std::string NotUtf8Message(const std::u16string &path)
{
    return "Cannot read file \"" + U8(path) + "\". It is not valid UTF-8 text.";
}
}

TEST_CASE("ReadTextLines: encodings, line ends and the first NUL")
{
    TTempFolder dir;
    struct TRow
    {
        const char *Name;
        std::string Bytes;
        TLines Lines;
    };
    // Joined on as a string of its own, because a string built from a plain literal stops at the
    // first NUL.
    const std::string nul(1, '\0');
    // A line end closes a line and does not open another: "a" with CR LF is one line, not two. CR
    // LF counts as one end, LF CR as two. Some literals are split after an escape, because a hex
    // escape would take a following "a" or "b" as one more digit.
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
        // Compared as quoted UTF-8 first, so that a failure can be read; the next check compares
        // the UTF-16 code units themselves.
        CHECK(Shown(read) == Shown(row.Lines));
        CHECK(read == row.Lines);
        // Whatever the encoding, no line may keep a line end or a NUL. The set is given with its
        // length of 3, since its last character is the NUL that would end it.
        for (const std::u16string &line : read)
            CHECK(line.find_first_of(std::u16string_view(u"\r\n\0", 3)) == line.npos);
    }
}

TEST_CASE("ReadTextLines: large files are read in pieces")
{
    TTempFolder dir;
    // Mark is kept apart from Encoded because it stands once at the head of the file, while
    // Encoded is repeated.
    struct TRow
    {
        const char *Name;
        std::string Mark;
        std::u16string Line;
        std::string Encoded; // the line and CR LF in the file's encoding
    };
    // Lines of odd byte lengths, so that characters straddle every piece boundary.
    const std::u16string line = u"<N>\u00e9\u20ac\U0001F0A1 &amp;</N>";
    // The last row has no mark, and that alone makes the reader take its bytes as Windows-1252,
    // where E9 is U+00E9 and 80 is U+20AC.
    const TRow rows[] = {
        {"UTF-8", "\xEF\xBB\xBF", line, Utf16ToUtf8(line + u"\r\n")},
        {"UTF-16 LE", "\xFF\xFE", line, Utf16Bytes(line + u"\r\n", false)},
        {"UTF-16 BE", "\xFE\xFF", line, Utf16Bytes(line + u"\r\n", true)},
        {"Windows-1252", "", u"<N>caf\u00e9 \u20ac</N>", "<N>caf\xE9 \x80</N>\r\n"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        // The division rounds down, and the 7 lines more bring the file over 3 MiB. The UTF-8 line
        // takes 24 bytes with its CR LF, so there are 131072 + 7 lines.
        const std::size_t count = (std::size_t(3) << 20) / row.Encoded.size() + 7; // a little over 3 MiB
        std::string bytes = row.Mark;
        bytes.reserve(row.Mark.size() + count * row.Encoded.size());
        for (std::size_t i = 0; i < count; ++i)
            bytes += row.Encoded;
        const TLines read = Read(dir, bytes);
        CHECK(read.size() == count);
        // The lines that differ are counted and checked once, as a check for each would run over a
        // hundred thousand times in the UTF-8 row.
        std::size_t wrong = 0;
        for (const std::u16string &each : read)
            wrong += each != row.Line;
        CHECK(wrong == 0);

        // A byte that breaks UTF-8 far into the file is still found.
        if (std::string_view(row.Name) == "UTF-8") {
            // The fifth byte from the end is the "/" of the closing tag. C3 in its place needs a
            // continuation byte, but "N" follows.
            bytes[bytes.size() - 5] = '\xC3';
            CHECK(ErrorOf([&] { Read(dir, bytes); }) == NotUtf8Message(dir.Path("file.xml")));
        }
    }
}

TEST_CASE("ReadTextLines: invalid UTF-8 with its mark is an error")
{
    TTempFolder dir;
    struct TRow
    {
        const char *Name;
        std::string Bytes;
    };
    // C0 AF is a two-byte form of "/", ED A0 80 would be U+D800 and F4 90 80 80 would be U+110000.
    // The last three rows put the bad bytes behind a NUL: the text ends there, yet the rest of the
    // file must still be valid UTF-8. Without the mark such bytes would be read as Windows-1252
    // and give no error.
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
        // The message names the file only, not the place of the bad byte, so one expected text
        // serves every row.
        CHECK(ErrorOf([&] { Read(dir, row.Bytes); }) == NotUtf8Message(dir.Path("file.xml")));
    }
}

TEST_CASE("ReadTextLines: a missing file is an error")
{
    TTempFolder dir;
    // The folder is new and nothing is written to it here, so opening this path must fail.
    const std::u16string path = dir.Path("missing.xml");
    const std::string error = ErrorOf([&] { ReadTextLines(path); });
    // The fixed part of the message. The reason from the system follows it and differs between
    // platforms, so it is compared separately.
    const std::string prefix = "Cannot open file \"" + U8(path) + "\". ";
    CHECK(error.substr(0, prefix.size()) == prefix);
    // Some reason must follow the prefix, whatever its words are.
    CHECK(error.size() > prefix.size());
#ifndef _WIN32
    CHECK(error == prefix + "No such file or directory");
#endif
}
