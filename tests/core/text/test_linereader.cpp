// TTextLineReader going through a file piece by piece: what lies across the
// boundary between two pieces (a line, a CR and its LF, a UTF-8 character, a
// UTF-16 surrogate pair), the check of a UTF-8 file after its first NUL, the
// counters, and the files it refuses.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "text/Error.h"
#include "host/Path.h"
#include "text/Unicode.h"
#include "tests/common/Utf16Twins.h"
#include "text/LineReader.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// The reader takes the file in pieces of this many bytes.
constexpr std::size_t Piece = std::size_t(1) << 20;

// FileBytes treats whatever is neither Ansi nor Utf8 as UTF-16, and as little-endian unless it is
// Utf16BigEndian, so a new encoding needs a case of its own there.
enum class TEncoding { Ansi, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct TEncodingInfo
{
    const char *Name;
    TEncoding Encoding;
    // Empty for Windows-1252, so those files start directly with their text.
    std::string Mark;
    // Filler is counted with this, which works because filler is ASCII; other characters can take
    // more bytes in UTF-8.
    std::size_t Unit; // bytes of an ASCII character
};

// The order matters: tests below take Encodings[1] as UTF-8 and Encodings[2] and Encodings[3] as
// the two UTF-16 forms.
const TEncodingInfo Encodings[] = {
    {"Windows-1252", TEncoding::Ansi, "", 1},
    {"UTF-8", TEncoding::Utf8, "\xEF\xBB\xBF", 1},
    {"UTF-16 LE", TEncoding::Utf16LittleEndian, "\xFF\xFE", 2},
    {"UTF-16 BE", TEncoding::Utf16BigEndian, "\xFE\xFF", 2},
};

// The file's bytes: the mark, then the text in the encoding. Only ASCII is
// written in Windows-1252 here.
std::string FileBytes(const TEncodingInfo &encoding, std::u16string_view text)
{
    std::string bytes = encoding.Mark;
    switch (encoding.Encoding) {
    case TEncoding::Ansi: {
        // Gathered over the whole text and required once after the loop, as the texts run to a
        // megabyte and more. Beyond ASCII, char(c) would drop the upper byte or write a character
        // of another meaning.
        bool ascii = true;
        for (const char16_t c : text) {
            ascii = ascii && c < 0x80;
            bytes += char(c);
        }
        REQUIRE(ascii);
        break;
    }
    case TEncoding::Utf8:
        AppendUtf8(bytes, text);
        break;
    default:
        for (const char16_t c : text) {
            // Code units are split one by one without looking at surrogates, so a lone half gets
            // into the file exactly as a row gives it.
            const char high = char(c >> 8);
            const char low = char(c & 0xFF);
            bytes += encoding.Encoding == TEncoding::Utf16BigEndian ? high : low;
            bytes += encoding.Encoding == TEncoding::Utf16BigEndian ? low : high;
        }
    }
    return bytes;
}

// The number of ASCII characters after the mark that puts the next character's
// first byte at the position.
std::size_t FillerBefore(const TEncodingInfo &encoding, std::size_t position)
{
    // For UTF-16 and the position 1048574, the last unit of the first piece, this is (1048574 - 2)
    // / 2 = 524286 characters. The position must not lie before the end of the mark, or the
    // unsigned subtraction wraps, and in UTF-16 it must be even, or the division rounds down and
    // the character lands one byte early.
    return (position - encoding.Mark.size()) / encoding.Unit;
}

// Both members can be filled: lines delivered before the reader throws are kept beside the error.
struct TRead
{
    std::vector<std::string> Lines;
    std::string Error;
};

// Opening happens inside the try as well, so a file that is refused gives an Error and no lines.
// Exceptions that are not an EError pass through to the test.
TRead ReadLines(std::u16string_view path)
{
    TRead read;
    try {
        TTextLineReader reader = FileLines(path);
        std::string_view line;
        // Copied out of the view, so the result does not depend on how long the reader keeps the
        // bytes behind it.
        while (reader.Next(line))
            read.Lines.emplace_back(line);
    } catch (const EError &error) {
        read.Error = U8(error.Message());
    }
    return read;
}

// The lines in a short form (length, first and last bytes), for messages about
// lines of a megabyte.
std::string Shown(const std::vector<std::string> &lines)
{
    // An empty line shows as "[0] ", and "abc" as "[3: 61 62 63 .. 61 62 63] ", first and last
    // bytes overlapping. Two different lines can look the same in this form, which is why the
    // tests compare the full lines too.
    std::string shown;
    for (const std::string &line : lines) {
        shown += "[" + std::to_string(line.size());
        // The minimum keeps the start of the last six bytes from wrapping below zero for a line
        // shorter than that; substr would then throw.
        if (!line.empty())
            shown += ": " + Hex(std::string_view(line).substr(0, 4)) + " .. "
                     + Hex(std::string_view(line).substr(line.size() - std::min<std::size_t>(line.size(), 6)));
        shown += "] ";
    }
    return shown;
}

// The tests compare the complete message, so its wording and the path as it was passed in are part
// of what they pin down.
std::string NotUtf8Message(std::u16string_view path)
{
    return "Cannot read file \"" + U8(path) + "\". It is not valid UTF-8 text.";
}

// Leaves the stop request as it found it: cleared.
struct TClearStopRequest
{
    // The request is not tied to one reader, so one left set would reach the tests that follow. A
    // destructor clears it even when a failed REQUIRE leaves the test early.
    ~TClearStopRequest() { ClearStopRequest(); }
};
}

// The tail is placed by its first character, so whatever follows that character is seen only after
// the next piece has been fetched. This is done for each encoding, as the filler needed differs
// with the mark and the unit.
TEST_CASE("Line ends at the boundary between two pieces")
{
    // The first character of each tail is the last one of the first piece; "A"
    // stands for the line of filler before it.
    struct TRow
    {
        const char *Name;
        std::u16string Tail;
        // An entry that starts with "A" gets the filler in place of that letter, so no other
        // expected line may start with a capital A.
        std::vector<std::string> Lines;
    };
    // A CR and the LF after it are one line end even when a piece ends between them, so "\r\nb"
    // gives no empty line, while "\r\r\nb" gives one. A line end that closes the file starts no
    // further line, and a NUL ends the text. The rows with a NUL state their length, since the
    // literal alone would stop there.
    const TRow rows[] = {
        {"CR, then its LF in the next piece", u"\r\nb", {"A", "b"}},
        {"CR, then CR LF in the next piece", u"\r\r\nb", {"A", "", "b"}},
        {"CR, then another CR", u"\r\rb", {"A", "", "b"}},
        {"CR as the last byte of the file", u"\r", {"A"}},
        {"CR, then LF as the last byte of the file", u"\r\n", {"A"}},
        {"CR, then a NUL", std::u16string(u"\r\0b", 3), {"A"}},
        {"LF, then CR LF", u"\n\r\nb", {"A", "", "b"}},
        {"a character, then CR LF", u"x\r\nb", {"Ax", "b"}},
        {"the line runs on", u"xyz", {"Axyz"}},
        {"NUL as the last byte of the piece", std::u16string(u"\0\r\nb", 4), {"A"}},
        {"LF as the last byte of the piece, and of the file", u"\n", {"A"}},
    };
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    for (const TEncodingInfo &encoding : Encodings) {
        INFO(std::string(encoding.Name));
        // In UTF-8 this is 1048576 - 1 - 3 = 1048572 letters: with the mark they fill the piece up
        // to its last byte, which the tail's first character takes.
        const std::size_t filler = FillerBefore(encoding, Piece - encoding.Unit);
        const std::string line(filler, 'a');
        for (const TRow &row : rows) {
            INFO(std::string(row.Name));
            const std::u16string text = std::u16string(filler, u'a') + row.Tail;
            WriteAll(path, FileBytes(encoding, text));
            std::vector<std::string> expected = row.Lines;
            // The row's lines were copied before this, because the same row serves all the
            // encodings and their fillers differ in length. "Ax" becomes the filler and then "x".
            for (std::string &each : expected)
                if (!each.empty() && each[0] == 'A')
                    each = line + each.substr(1);
            const TRead read = ReadLines(path);
            CHECK(read.Error == "");
            // The short form is compared as well so that a failure can be read without megabytes
            // of filler.
            CHECK(Shown(read.Lines) == Shown(expected));
            CHECK(read.Lines == expected);
        }
    }
}

// With 2 * Piece + 123 letters, at least one whole piece lies inside the line, holding neither its
// start nor its end, so the reader has to gather it over several fetches. In UTF-16 the same line
// takes twice the bytes and so more pieces.
TEST_CASE("A line longer than a piece")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    for (const TEncodingInfo &encoding : Encodings) {
        INFO(std::string(encoding.Name));
        const std::u16string text = u"first\r\n" + std::u16string(2 * Piece + 123, u'x') + u"\r\nlast";
        WriteAll(path, FileBytes(encoding, text));
        const TRead read = ReadLines(path);
        const std::vector<std::string> expected{"first", std::string(2 * Piece + 123, 'x'), "last"};
        CHECK(read.Error == "");
        CHECK(Shown(read.Lines) == Shown(expected));
        CHECK(read.Lines == expected);
    }
}

TEST_CASE("A UTF-8 character cut by the piece boundary")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    const TEncodingInfo &utf8 = Encodings[1];
    // Two, three and four bytes in UTF-8, which gives 1 + 2 + 3 = 6 places to cut.
    const std::u16string characters[] = {u"\u00e9", u"\u20ac", u"\U0001F0A1"};
    for (const std::u16string &character : characters) {
        const std::string bytes = Utf16ToUtf8(character);
        // k bytes of the character in the first piece; the mark's three bytes
        // are in the first piece too.
        for (std::size_t k = 1; k < bytes.size(); ++k) {
            CAPTURE(Hex(bytes));
            CAPTURE(k);
            // Mark, filler and k bytes add up to exactly one piece. For the three-byte character
            // and k = 2 the filler is 1048576 - 3 - 2 = 1048571, and the third byte opens the
            // second piece.
            const std::size_t filler = Piece - utf8.Mark.size() - k;

            // In a line.
            WriteAll(path, FileBytes(utf8, std::u16string(filler, u'a') + character + u"\nz"));
            // The character must come out whole inside the line; checking the two pieces
            // separately would reject both halves.
            TRead read = ReadLines(path);
            std::vector<std::string> expected{std::string(filler, 'a') + bytes, "z"};
            CHECK(read.Error == "");
            CHECK(Shown(read.Lines) == Shown(expected));
            CHECK(read.Lines == expected);

            // After the first NUL, where the file is only checked.
            const std::u16string head = std::u16string(u"a\0", 2) + std::u16string(filler - 2, u'b');
            // The head is as long as the filler, NUL included, so the character is cut at the same
            // place as before.
            WriteAll(path, FileBytes(utf8, head + character + u"z"));
            read = ReadLines(path);
            CHECK(read.Error == "");
            // The text behind the NUL is valid, so it raises no error, and it adds nothing to the
            // lines either.
            CHECK(read.Lines == std::vector<std::string>{"a"});

            // After the first NUL, the start of the character, then a byte that
            // cannot continue it.
            WriteAll(path, FileBytes(utf8, head) + bytes.substr(0, k) + "A");
            // The broken bytes were added after FileBytes, as a part of a character cannot be
            // expressed in UTF-16. The lead bytes end the first piece and the "A" opens the
            // second, so the reader must remember across the boundary that a character is
            // unfinished.
            CHECK(ReadLines(path).Error == NotUtf8Message(path));
        }
    }
}

// A high surrogate at the end of a piece cannot be judged until the next unit is known: it is half
// of a pair, or it becomes U+FFFD, which is EF BF BD in UTF-8.
TEST_CASE("UTF-16 code units at the piece boundary")
{
    // The first unit of each tail is the last one of the first piece; "A" stands
    // for the line of filler before it.
    struct TRow
    {
        const char *Name;
        std::u16string Tail;
        // Half a code unit. The expected lines show that it gives no character and no error.
        bool OddByte; // one more byte at the end of the file
        std::vector<std::string> Lines;
    };
    // D83C DCA1 is 0x10000 + (0x3C << 10) + 0xA1 = U+1F0A1, F0 9F 82 A1 in UTF-8. With two high
    // surrogates the first becomes U+FFFD and the second still pairs with the low one. In "high
    // surrogate, then a character" the b is a literal of its own, or \xBD would take it as another
    // hex digit.
    const TRow rows[] = {
        {"surrogate pair across the boundary", Units({0xD83C, 0xDCA1}), false, {"A\xF0\x9F\x82\xA1"}},
        {"pair, then a line end", Units({0xD83C, 0xDCA1, u'\n', u'z'}), false, {"A\xF0\x9F\x82\xA1", "z"}},
        {"high surrogate as the last unit of the file", Units({0xD83C}), false, {"A\xEF\xBF\xBD"}},
        {"high surrogate, then an odd byte", Units({0xD83C}), true, {"A\xEF\xBF\xBD"}},
        {"high surrogate, then a character", Units({0xD83C, u'b'}), false, {"A\xEF\xBF\xBD" "b"}},
        {"high surrogate, then a line end", Units({0xD83C, u'\r', u'\n', u'z'}), false, {"A\xEF\xBF\xBD", "z"}},
        {"two high surrogates, then a low one", Units({0xD83C, 0xD83C, 0xDCA1}), false,
         {"A\xEF\xBF\xBD\xF0\x9F\x82\xA1"}},
        {"low surrogate first in the next piece", Units({u'c', 0xDCA1}), false, {"Ac\xEF\xBF\xBD"}},
        {"an odd byte alone in the next piece", Units({u'c'}), true, {"Ac"}},
    };
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    for (const TEncodingInfo &encoding : {Encodings[2], Encodings[3]}) {
        INFO(std::string(encoding.Name));
        // The unit before the boundary starts at Piece - 2, so the low half of a pair is the first
        // unit of the second piece.
        const std::size_t filler = FillerBefore(encoding, Piece - 2);
        for (const TRow &row : rows) {
            INFO(std::string(row.Name));
            // The odd byte is added to the encoded bytes and not to the text, where it would
            // become a full unit of two bytes.
            WriteAll(path, FileBytes(encoding, std::u16string(filler, u'a') + row.Tail) + (row.OddByte ? "A" : ""));
            std::vector<std::string> expected = row.Lines;
            // Works without a test because the first line of each row starts with "A"; a new row
            // must keep to that.
            expected[0] = std::string(filler, 'a') + expected[0].substr(1);
            const TRead read = ReadLines(path);
            CHECK(read.Error == "");
            CHECK(Shown(read.Lines) == Shown(expected));
            CHECK(read.Lines == expected);
        }
    }
}

TEST_CASE("A UTF-8 file must be UTF-8 to its end, also after the first NUL")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    // Present in the rows that must be checked as UTF-8. The last two rows go without it, and
    // there the same kind of bad data after the NUL is accepted.
    const std::string mark = "\xEF\xBB\xBF";
    // Made by count, since a NUL in a plain literal would end the string it is added to.
    const std::string nul(1, '\0');
    struct TRow
    {
        const char *Name;
        std::string Bytes;
        std::vector<std::string> Lines; // when there is no error
        bool Error;
    };
    const std::string far(2 * Piece + 17, 'b'); // the rest lies two pieces on
    // ED A0 80 has the shape of a three-byte character but encodes a surrogate, and C0 AF is an
    // overlong form, so looking at lead and continuation bytes alone would let both through. The
    // cut F0 9F 82 has no wrong byte; it shows only when the file ends with the fourth one still
    // due. The UTF-16 row holds a, a NUL and a lone D800, in eight bytes with the mark.
    const TRow rows[] = {
        {"bad byte right after the NUL", mark + "a" + nul + "\xFF", {}, true},
        {"bad byte two pieces after the NUL", mark + "a" + nul + far + "\xFF" + "c", {}, true},
        {"cut character at the end, two pieces on", mark + "a" + nul + far + "\xF0\x9F\x82", {}, true},
        {"encoded surrogate after a second NUL", mark + "a" + nul + "b" + nul + "\xED\xA0\x80", {}, true},
        {"NUL in the second piece, then a bad byte", mark + far + nul + "\xC0\xAF", {}, true},
        {"valid text after the NUL gives no lines", mark + "a\r\n" + nul + far + "\xC3\xA9\r\nline", {"a"}, false},
        {"NUL in the second piece, valid text after it", mark + far + "\n" + far + nul + "\xE2\x82\xAC", {far, far},
         false},
        {"Windows-1252 is not checked after the NUL", "a" + nul + "\xFF\xC0", {"a"}, false},
        {"UTF-16 is not checked after the NUL", std::string("\xFF\xFE" "a\0\0\0\x00\xD8", 8), {"a"}, false},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        WriteAll(path, row.Bytes);
        const TRead read = ReadLines(path);
        // Lines delivered before the error are not compared in these rows; only the message
        // counts.
        if (row.Error) {
            CHECK(read.Error == NotUtf8Message(path));
        } else {
            CHECK(read.Error == "");
            CHECK(Shown(read.Lines) == Shown(row.Lines));
            CHECK(read.Lines == row.Lines);
        }
    }
}

// BytesRead counts what has been taken from the file, not what has been handed out as lines, so it
// runs ahead of the lines in steps of a piece. LineNumber counts the lines handed out.
TEST_CASE("LineNumber and BytesRead")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    for (const TEncodingInfo &encoding : Encodings) {
        INFO(std::string(encoding.Name));
        // A short line, a line of a whole piece, and a last line without a line end.
        const std::string bytes = FileBytes(encoding, u"first\n" + std::u16string(Piece, u'x') + u"\r\nlast");
        WriteAll(path, bytes);
        const auto size = std::int64_t(bytes.size());

        TTextLineReader reader = FileLines(path);
        CHECK(reader.Size() == size);
        // Opening the file moves neither counter, although the size is already known.
        CHECK(reader.LineNumber() == 0);
        CHECK(reader.BytesRead() == 0);
        std::string_view line;

        REQUIRE(reader.Next(line));
        CHECK(line == "first");
        CHECK(reader.LineNumber() == 1);
        CHECK(reader.BytesRead() == std::int64_t(Piece)); // one piece so far

        REQUIRE(reader.Next(line));
        // Lines come in UTF-8, so the length is one byte for each x, also in the UTF-16 files,
        // where the line took two.
        CHECK(line.size() == Piece);
        CHECK(reader.LineNumber() == 2);
        const std::int64_t afterLong = reader.BytesRead();
        // Only bounds are checked here, as how far the reader is ahead depends on where the pieces
        // end in the encoding at hand. The line is a full piece long and does not start the file,
        // so a second piece must have been needed.
        CHECK(afterLong > std::int64_t(Piece));
        CHECK(afterLong <= size);

        REQUIRE(reader.Next(line));
        CHECK(line == "last");
        CHECK(reader.LineNumber() == 3);
        CHECK(reader.BytesRead() >= afterLong);

        CHECK_FALSE(reader.Next(line));
        CHECK(reader.LineNumber() == 3);
        // Exact once Next has returned false. Asking again after the end is allowed and leaves the
        // line count alone.
        CHECK(reader.BytesRead() == size);
        CHECK_FALSE(reader.Next(line));
        CHECK(reader.LineNumber() == 3);
    }

    // ReadTextLines gives the same lines in UTF-16.
    WriteAll(path, "\xEF\xBB\xBF" "K\xC3\xB6ln\r\n\r\n\xF0\x9F\x82\xA1");
    // The empty line between the two line ends is kept as an entry of its own.
    CHECK(ReadTextLines(path) == std::vector<std::u16string>{u"K\u00f6ln", u"", u"\U0001F0A1"});
}

// The lines as their parts come, with what the parts must be: never empty,
// whole UTF-8 characters, none after one told to be the last.
struct TParts
{
    std::vector<std::string> Lines;
    std::string Error;
    // Stays false when an error ends the reading, because the reader is asked for it after the
    // last line.
    bool LooksLikeUtf8 = false;
    // Counted here and checked by the caller, so that a file read byte by byte gives one failure
    // and not one for each part.
    int BadParts = 0;
};

// Goes through the file with the calls in the order they need: NextLine to enter a line, NextPart
// until it returns false, and LastPart after a part to learn whether more follows.
TParts ReadParts(std::u16string_view path)
{
    TParts read;
    try {
        TTextLineReader reader = FileLines(path);
        while (reader.NextLine()) {
            std::string line;
            std::string_view part;
            bool last = false;
            while (reader.NextPart(part)) {
                // At this point last still holds the answer given for the previous part, so a part
                // that comes after the announced end is counted. Setting it before this test would
                // count every proper last part as bad.
                if (part.empty() || !IsValidUtf8(part) || last)
                    ++read.BadParts;
                last = reader.LastPart();
                line += part;
            }
            // A line without parts is an empty line and must still be added, or the lines would
            // not match those of Next.
            read.Lines.push_back(line);
        }
        read.LooksLikeUtf8 = reader.ReadAsAnsiButLooksLikeUtf8();
    } catch (const EError &error) {
        read.Error = U8(error.Message());
    }
    return read;
}

TEST_CASE("Lines in parts, the file taken in pieces of any size")
{
    // Each file is read whole in pieces of 1 MiB, then in parts and whole in
    // pieces of every size: the lines, the error and the hint that an ANSI file
    // looks like UTF-8 are the same.
    const std::string nul(1, '\0');
    struct TRow
    {
        const char *Name;
        std::string Bytes;
    };
    // With pieces of one byte, C3 and A9 arrive separately, yet the part must hold both, and a CR
    // is always parted from its LF. The UTF-16 rows state their lengths, 18 and 9 bytes, because
    // of the NULs in them; 9 is the odd last byte.
    const TRow rows[] = {
        {"UTF-8: every length of character, every line end",
         "\xEF\xBB\xBF" "a\xC3\xA9\r\n\xE2\x82\xAC\r\r\n\xF0\x9F\x82\xA1z\n\nlast\r"},
        {"UTF-8: a NUL in a line", "\xEF\xBB\xBF" "ab\r\ncd" + nul + "ef\ngh"},
        {"UTF-8: a bad byte in the second line", "\xEF\xBB\xBF" "ab\ncd\xFF" "ef\n"},
        {"UTF-8: a character cut by a line end", "\xEF\xBB\xBF" "ab\xE2\x82\ncd"},
        {"UTF-8: a character cut by the end", "\xEF\xBB\xBF" "ab\xE2\x82"},
        {"UTF-16 LE: a pair, a lone half, line ends",
         std::string("\xFF\xFE" "a\0\x3C\xD8\xA1\xDC\r\0\n\0\x3C\xD8z\0\r\0", 18)},
        {"UTF-16 BE: an odd last byte", std::string("\xFE\xFF\0a\0\n\0b\x00", 9)},
        {"Windows-1252 that is UTF-8", "a\xC3\xA9\r\n\xF0\x9F\x82\xA1\n"},
        {"Windows-1252 with a sequence cut by the line end", "a\xC3\xA9\r\n\xE2\x82\nb"},
        {"Windows-1252 that is not UTF-8", "caf\xE9\n\x80\x81\x8D\xFF\r\n"},
        {"empty lines and a NUL first", "\n\r\n\r" + nul + "rest"},
        {"nothing", ""},
    };
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        WriteAll(path, row.Bytes);
        // Read before any TPieceSize exists in this round, so the reference comes from pieces of
        // the default size.
        const TRead expected = ReadLines(path);
        bool looksLikeUtf8 = false;
        // A file with an error is not read again, as the exception would leave the test. For the
        // others this second reading is needed because ReadLines does not return the hint.
        if (expected.Error.empty()) {
            TTextLineReader reader = FileLines(path);
            std::string_view line;
            while (reader.Next(line)) {
            }
            looksLikeUtf8 = reader.ReadAsAnsiButLooksLikeUtf8();
        }
        for (const std::size_t size : TPieceSize::Sizes) {
            CAPTURE(size);
            // Set before the readers below are opened and put back at the end of the loop body, so
            // the next file's reference is read with the default size again.
            TPieceSize piece(size);
            const TParts parts = ReadParts(path);
            CHECK(parts.Error == expected.Error);
            CHECK(parts.Lines == expected.Lines);
            CHECK(parts.BadParts == 0);
            if (expected.Error.empty())
                CHECK(parts.LooksLikeUtf8 == looksLikeUtf8);
            // Whole lines at the same piece size, to show that Next joins the parts just as
            // ReadParts does.
            const TRead read = ReadLines(path);
            CHECK(read.Error == expected.Error);
            CHECK(read.Lines == expected.Lines);
        }
    }
}

TEST_CASE("A line left before its end is passed over")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    WriteAll(path, "first line\r\nsecond\r\nthird");
    for (const std::size_t size : TPieceSize::Sizes) {
        CAPTURE(size);
        TPieceSize piece(size);
        TTextLineReader reader = FileLines(path);
        std::string_view part;
        REQUIRE(reader.NextLine());
        REQUIRE(reader.NextPart(part));
        // How much comes depends on the piece size, a single "f" with pieces of one byte, so the
        // part is compared with as much of the line as it covers.
        CHECK(part == std::string_view("first line").substr(0, part.size()));
        std::string_view line;
        // Next after a part does not return the rest of that line, but passes over it and its line
        // end and gives the following one.
        REQUIRE(reader.Next(line));
        CHECK(line == "second");
        CHECK(reader.LineNumber() == 2);
        REQUIRE(reader.NextLine());
        // No part of "third" was taken; moving on skips it and finds the end of the file, and the
        // line still counts as the third.
        CHECK_FALSE(reader.NextLine());
        CHECK(reader.LineNumber() == 3);
    }
}

TEST_CASE("A stop request ends the reading")
{
    // Declared before the reader and the folder, so it is destroyed after them, and it covers the
    // way out when a check fails before the explicit clearing.
    TClearStopRequest clear;
    TTempFolder dir;
    const std::u16string path = dir.Path("file.xml");
    WriteAll(path, "a\nb\n");
    TTextLineReader reader = FileLines(path);
    std::string_view line;
    REQUIRE(reader.Next(line));
    RequestStop();
    // The line "b" is still to come and the file is far smaller than a piece, so the request has
    // to be noticed at the next line and not merely at the next large fetch.
    CHECK_THROWS_AS(reader.Next(line), TStopRequested);
    ClearStopRequest();
    // Once the request is cleared, a new reader goes through the same file to its end.
    CHECK_NOTHROW(ReadTextLines(path));
}

TEST_CASE("Files that cannot be read as lines")
{
    TTempFolder dir;

    SUBCASE("a missing file, named relative to the current folder")
    {
        // The message names the full path.
        const std::filesystem::path before = std::filesystem::current_path();
        // The current folder belongs to the whole process. It is put back before the checks and
        // before the temporary folder is removed, which Windows would refuse for a folder in use
        // as the current one.
        std::filesystem::current_path(std::filesystem::path(dir.Path()));
        // No line is asked for: opening alone has to report the error.
        const std::string error = ErrorOf([] { TTextLineReader reader = FileLines(u"missing.xml"); });
        std::filesystem::current_path(before);
        const std::string prefix = "Cannot open file \"" + U8(JoinPath(dir.Path(), u"missing.xml")) + "\". ";
        CHECK(error.substr(0, prefix.size()) == prefix);
        // The reason after the prefix comes from the system and differs between platforms, so here
        // it only has to be there.
        CHECK(error.size() > prefix.size());
#ifndef _WIN32
        CHECK(error == prefix + "No such file or directory");
#endif
    }

    SUBCASE("a folder")
    {
        const std::u16string folder = dir.Path("folder.xml");
        MakeFolder(folder);
        const std::string error = ErrorOf([&] { ReadTextLines(folder); });
        const std::string prefix = "Cannot open file \"" + U8(folder) + "\". ";
        // On Windows just the start of the message and the presence of a reason are checked;
        // elsewhere the reader's own wording is.
        CHECK(error.substr(0, prefix.size()) == prefix);
        CHECK(error.size() > prefix.size());
#ifndef _WIN32
        CHECK(error == prefix + "It is not a regular file.");
#endif
    }

#ifndef _WIN32
    SUBCASE("a device")
    {
        // The device exists and would read as an empty file, so the error shows that the kind of
        // file is examined and not just whether it opens.
        CHECK(ErrorOf([] { ReadTextLines(u"/dev/null"); })
              == "Cannot open file \"/dev/null\". It is not a regular file.");
    }

    SUBCASE("a pipe without a writer does not block")
    {
        const std::u16string fifo = dir.Path("pipe.xml");
        REQUIRE(::mkfifo(U8(fifo).c_str(), 0600) == 0);
        // Opening a pipe for reading normally waits for a writer. It runs in a thread of its own
        // so that a wait shows up as a timeout and does not hang the test program.
        auto error = std::async(std::launch::async, [&] { return ErrorOf([&] { ReadTextLines(fifo); }); });
        if (error.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go on, so that the test can end.
            const int writer = ::open(U8(fifo).c_str(), O_WRONLY | O_NONBLOCK);
            // Opened without blocking, the writing end fails with a negative result if nobody is
            // reading, so there may be nothing to close.
            if (writer >= 0)
                ::close(writer);
            FAIL_CHECK("opening the pipe blocked");
        }
        // Reached after a timeout too, since FAIL_CHECK goes on. get waits for the thread, which
        // is why a blocked open had to be released first.
        CHECK(error.get() == "Cannot open file \"" + U8(fifo) + "\". It is not a regular file.");
    }
#endif
}
