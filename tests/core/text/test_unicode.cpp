// The conversions of Unicode.h: UTF-16 to UTF-8 with lone surrogates as U+FFFD,
// strict UTF-8, the escaping of bytes that are not UTF-8, and Windows-1252.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "tests/common/ReferenceUtf8.h"
#include "host/AnsiCodePage.h"
#include "text/Unicode.h"

#include <iterator>
#include <random>
#include <vector>

namespace {
// Holds the text conversions to exact results, by tables for the edge cases and by loops over
// whole ranges of code points and bytes. Conversions to UTF-8 and back are compared with a
// separate reference encoder and decoder, and the strict length functions decide what counts as
// well-formed. Invalid bytes take one of two routes: Utf8ToUtf16 replaces them and loses them,
// while DecodeUtf8Escaping stores them as lone low surrogates that EncodeUtf8Escaping turns back
// into the same bytes. The Windows-1252 functions are checked last, byte by byte and then over
// whole strings. The long loops stop at their first failure, so that one fault does not fill the
// report.
std::u16string Utf16OfCodePoint(char32_t code)
{
    if (code < 0x10000)
        return std::u16string(1, char16_t(code));
    // Code points from 0x10000 up are split into two halves of ten bits. For 0x1F0A1 the rest is
    // 0xF0A1; its upper bits give 0x3C and its lower ones 0xA1, so the pair is D83C DCA1.
    return Units({char16_t(0xD800 + ((code - 0x10000) >> 10)), char16_t(0xDC00 + ((code - 0x10000) & 0x3FF))});
}
}

TEST_CASE("UTF-16 to UTF-8: lone surrogates become U+FFFD")
{
    struct TRow
    {
        const char *Name;
        std::u16string Text;
        std::string Utf8;
    };
    const TRow rows[] = {
        {"empty", u"", ""},
        {"plain", u"a\u00e9", "a\xC3\xA9"},
        {"edges of each length", u"\u007f\u0080\u07ff\u0800\uffff", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"pair", u"\U0001F0A1", "\xF0\x9F\x82\xA1"},
        {"first and last pair", u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"lone high", Units({0xD800, u'a'}), "\xEF\xBF\xBD" "a"},
        {"lone low", Units({u'a', 0xDC00, u'b'}), "a\xEF\xBF\xBD" "b"},
        {"lone low after pair", Units({0xD83C, 0xDCA1, 0xDC00}), "\xF0\x9F\x82\xA1\xEF\xBF\xBD"},
        {"high at the end", Units({u'a', 0xDBFF}), "a\xEF\xBF\xBD"},
        {"reversed pair", Units({0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two highs, then a low", Units({0xD800, 0xD800, 0xDC00}), "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {"U+FFFD itself", u"\ufffd", "\xEF\xBF\xBD"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(Hex(Utf16ToUtf8(row.Text)) == Hex(row.Utf8));
        // Starts with a character in it, to show that AppendUtf8 adds to the string and does not
        // replace what it holds.
        std::string appended = "x";
        AppendUtf8(appended, row.Text);
        CHECK(Hex(appended) == Hex("x" + row.Utf8));
    }
}

TEST_CASE("Every code point goes to UTF-8 and back")
{
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        // Surrogates have no encoding in UTF-8, so the 2048 values are left out of the round trip.
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        std::string utf8;
        ReferenceAppendCodePoint(utf8, code);
        const std::u16string utf16 = Utf16OfCodePoint(code);
        // A plain comparison keeps the loop short for more than a million code points; the report
        // is put together just for the one that fails. The length must match too, as the bytes
        // hold a single sequence.
        if (Utf16ToUtf8(utf16) != utf8 || Utf8ToUtf16(utf8) != utf16 || Utf8SequenceLength(utf8, 0) != int(utf8.size())) {
            FAIL_CHECK("code point of UTF-16 " << Hex(utf16) << " and UTF-8 " << Hex(utf8) << ": to UTF-8 "
                                               << Hex(Utf16ToUtf8(utf16)) << ", back " << Hex(Utf8ToUtf16(utf8))
                                               << ", length " << Utf8SequenceLength(utf8, 0));
            break;
        }
    }
}

TEST_CASE("Strict UTF-8: the sequences that are refused")
{
    struct TRow
    {
        const char *Name;
        std::string Bytes;
        int FirstLength; // Utf8SequenceLength at 0
        // Length of the longest well-formed start of the bytes, cut back to a whole sequence: "ab"
        // followed by E2 82 gives 2, not 4.
        std::size_t Valid; // ValidUtf8Length
    };
    // The second byte decides most refusals. After E0 it must be at least A0 and after F0 at least
    // 90, or the form is longer than needed; after ED it may go up to 9F, or the result is a
    // surrogate; after F4 up to 8F, or it passes U+10FFFF. The rows stand on both sides of these
    // limits. FirstLength is 0 both for an empty text and for a bad first sequence, and it ignores
    // what comes after a good one.
    const TRow rows[] = {
        {"empty", "", 0, 0},
        {"ASCII", "abc", 1, 3},
        {"NUL is ASCII", std::string("\0a", 2), 1, 2},
        {"smallest two-byte", "\xC2\x80", 2, 2},
        {"largest two-byte", "\xDF\xBF", 2, 2},
        {"smallest three-byte", "\xE0\xA0\x80", 3, 3},
        {"last before the surrogates", "\xED\x9F\xBF", 3, 3},
        {"first after the surrogates", "\xEE\x80\x80", 3, 3},
        {"smallest four-byte", "\xF0\x90\x80\x80", 4, 4},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4, 4},
        {"overlong two-byte C0", "\xC0\xAF", 0, 0},
        {"overlong two-byte C1", "\xC1\xBF", 0, 0},
        {"overlong three-byte", "\xE0\x80\xAF", 0, 0},
        {"overlong three-byte, largest", "\xE0\x9F\xBF", 0, 0},
        {"overlong four-byte", "\xF0\x80\x80\xAF", 0, 0},
        {"overlong four-byte, largest", "\xF0\x8F\xBF\xBF", 0, 0},
        {"encoded high surrogate", "\xED\xA0\x80", 0, 0},
        {"encoded low surrogate", "\xED\xBF\xBF", 0, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"F5 lead", "\xF5\x80\x80\x80", 0, 0},
        {"F7 lead", "\xF7\xBF\xBF\xBF", 0, 0},
        {"five-byte form", "\xF8\x88\x80\x80\x80", 0, 0},
        {"FE", "\xFE", 0, 0},
        {"FF", "\xFF", 0, 0},
        {"lone continuation 80", "\x80", 0, 0},
        {"lone continuation BF", "\xBF", 0, 0},
        {"two-byte cut at the end", "a\xC3", 1, 1},
        {"three-byte cut at the end", "ab\xE2\x82", 1, 2},
        {"four-byte cut at the end", "\xF0\x9F\x82", 0, 0},
        {"three-byte cut by ASCII", "\xE2\x82" "A", 0, 0},
        {"four-byte cut by a lead", "\xF0\x9F\xC3\xA9", 0, 0},
        {"valid prefix, then a stray continuation", "ab\xC3\xA9\x80" "c", 1, 4},
        {"long ASCII run, then a bad byte", "0123456789abcdefghij\xC0\x80", 1, 20},
        {"long ASCII run, then a cut sequence", "0123456789abcdef0123456789abcdef\xF0\x90", 1, 32},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(Utf8SequenceLength(row.Bytes, 0) == row.FirstLength);
        CHECK(ValidUtf8Length(row.Bytes) == row.Valid);
        // A text is valid when its valid start is the whole of it, which makes the empty text
        // valid as well.
        CHECK(IsValidUtf8(row.Bytes) == (row.Valid == row.Bytes.size()));
    }
    // Past the end there is no sequence.
    CHECK(Utf8SequenceLength("ab", 2) == 0);
    // The second argument is a byte offset, so the sequence is measured from the lead byte C3,
    // past the letter.
    CHECK(Utf8SequenceLength("a\xC3\xA9", 1) == 2);
}

TEST_CASE("Strict UTF-8 agrees with decoding and range checks on every short sequence")
{
    // Every one- and two-byte sequence, every three-byte sequence with a lead of
    // E0 to EF, and four-byte sequences of every lead and second byte.
    std::string bytes;
    // Works on the bytes string captured by reference, which the loops below refill before each
    // call. The false result lets them leave the test case at the first disagreement.
    const auto check = [&]() {
        const int expected = ReferenceSequenceLength(bytes, 0);
        if (Utf8SequenceLength(bytes, 0) != expected) {
            FAIL_CHECK(Hex(bytes) << ": " << Utf8SequenceLength(bytes, 0) << ", expected " << expected);
            return false;
        }
        return true;
    };
    for (int b0 = 0; b0 < 256; ++b0) {
        bytes = Bytes({b0});
        if (!check())
            return;
        for (int b1 = 0; b1 < 256; ++b1) {
            // Longer than some sequences need: with an ASCII first byte the length stays 1
            // whatever follows, and that is checked here too.
            bytes = Bytes({b0, b1});
            if (!check())
                return;
            if (b0 >= 0xE0 && b0 <= 0xEF) {
                for (int b2 = 0; b2 < 256; ++b2) {
                    bytes = Bytes({b0, b1, b2});
                    if (!check())
                        return;
                }
            }
            if (b0 >= 0xF0) {
                // The third and fourth bytes take the two ends of the continuation range, 80 and
                // BF, and a value outside it on either side. With 16 leads and 256 second bytes
                // that is 65,536 sequences, where trying all values would take over 268 million.
                for (int b2 : {0x41, 0x80, 0xBF, 0xC0})
                    for (int b3 : {0x41, 0x80, 0xBF, 0xC0}) {
                        bytes = Bytes({b0, b1, b2, b3});
                        if (!check())
                            return;
                    }
            }
        }
    }
}

TEST_CASE("UTF-8 to UTF-16: each byte outside a well-formed sequence becomes U+FFFD")
{
    struct TRow
    {
        const char *Name;
        std::string Bytes;
        std::u16string Text;
    };
    // Replacement goes byte by byte and not by broken sequence, so a refused four-byte form gives
    // four U+FFFD. Reading resumes at the very next byte: in E2 C3 A9 just the E2 is replaced, and
    // C3 A9 is still read as one character.
    const TRow rows[] = {
        {"plain", "K\xC3\xB6ln", u"K\u00f6ln"},
        {"pair", "\xF0\x9F\x82\xA1", u"\U0001F0A1"},
        {"stray continuation", "a\x80" "b", u"a\ufffd" "b"},
        {"overlong: two bytes, two replacements", "\xC0\xAF", u"\ufffd\ufffd"},
        {"encoded surrogate: three", "\xED\xA0\x80", u"\ufffd\ufffd\ufffd"},
        {"above U+10FFFF: four", "\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        {"cut at the end", "x\xE2\x82", u"x\ufffd\ufffd"},
        {"cut by ASCII", "\xE2\x82" "A", u"\ufffd\ufffdA"},
        {"cut by a whole sequence", "\xE2\xC3\xA9", u"\ufffd\u00e9"},
        {"FF", "\xFF", u"\ufffd"},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(Utf8ToUtf16(row.Bytes) == row.Text);
    }
}

TEST_CASE("Bytes that are not UTF-8 are escaped and come back exactly")
{
    SUBCASE("the escaped forms")
    {
        struct TRow
        {
            const char *Name;
            std::string Bytes;
            std::u16string Text;
            bool Escaped;
            // What ShowEscapedBytes makes of Text: an escaped byte becomes \x and two upper-case
            // digits, the rest stays as it is.
            std::u16string Shown;
        };
        // A bad byte is stored as 0xDC00 plus its value, so E9 becomes DCE9 and can be taken back
        // by subtraction. ASCII bytes are well-formed by themselves, which leaves 80 to FF and
        // thus DC80 to DCFF for the escapes.
        const TRow rows[] = {
            {"UTF-8", "caf\xC3\xA9", u"caf\u00e9", false, u"caf\u00e9"},
            {"Latin-1 byte", "caf\xE9", Units({u'c', u'a', u'f', 0xDCE9}), true, u"caf\\xE9"},
            {"lowest and highest", "\x80\xFF", Units({0xDC80, 0xDCFF}), true, u"\\x80\\xFF"},
            {"upper-case hex", "\xAB", Units({0xDCAB}), true, u"\\xAB"},
            {"encoded surrogate, byte by byte", "\xED\xA0\x80", Units({0xDCED, 0xDCA0, 0xDC80}), true,
             u"\\xED\\xA0\\x80"},
            {"overlong", "\xC0\xAF", Units({0xDCC0, 0xDCAF}), true, u"\\xC0\\xAF"},
            {"cut sequence", "\xE2\x82", Units({0xDCE2, 0xDC82}), true, u"\\xE2\\x82"},
            // U+10080 is D800 DC80: its low half lies in the escaped range, but as
            // half of a pair it is no escaped byte.
            {"pair with a low half in DC80..DCFF", "\xF0\x90\x82\x80", Units({0xD800, 0xDC80}), false,
             Units({0xD800, 0xDC80})},
            {"largest such pair", "\xF4\x8F\xB3\xBF", Units({0xDBFF, 0xDCFF}), false, Units({0xDBFF, 0xDCFF})},
            {"escaped byte right after such a pair", "\xF0\x90\x82\x80\x80", Units({0xD800, 0xDC80, 0xDC80}), true,
             Units({0xD800, 0xDC80, u'\\', u'x', u'8', u'0'})},
        };
        for (const TRow &row : rows) {
            INFO(std::string(row.Name));
            // The checks below use this decoded text, not the one in the row, so the last of them
            // is a true round trip from bytes to bytes.
            const std::u16string text = DecodeUtf8Escaping(row.Bytes);
            CHECK(Hex(text) == Hex(row.Text));
            CHECK(HasEscapedBytes(text) == row.Escaped);
            CHECK(ShowEscapedBytes(text) == row.Shown);
            CHECK(Hex(EncodeUtf8Escaping(text)) == Hex(row.Bytes));
        }
    }

    SUBCASE("texts that are not escaped bytes")
    {
        // Below DC80 nothing was ever escaped; above DCFF neither.
        for (const std::u16string &text : {Units({0xDC7F}), Units({0xDD00}), Units({0xD800}), Units({0xD800, 0xDCE9})}) {
            CAPTURE(Hex(text));
            CHECK_FALSE(HasEscapedBytes(text));
            // With no escaped byte in it, a text must come through unchanged, lone surrogates
            // outside the escape range included.
            CHECK(ShowEscapedBytes(text) == text);
        }
        // A lone high surrogate before the escaped byte makes it the second half of a pair.
        CHECK(HasEscapedBytes(Units({0xD800, 0xD800, 0xDC80})) == false);
        // DC00 is itself a low surrogate and cannot open a pair, so the DC80 after it stands alone
        // and counts as an escaped byte.
        CHECK(HasEscapedBytes(Units({0xDC00, 0xDC80})) == true);
    }

    SUBCASE("every one- and two-byte string")
    {
        for (int b0 = 0; b0 < 256; ++b0) {
            // The value -1 stands for no second byte, so that the one-byte string is tested before
            // the 256 two-byte ones.
            for (int b1 = -1; b1 < 256; ++b1) {
                const std::string bytes = b1 < 0 ? Bytes({b0}) : Bytes({b0, b1});
                const std::u16string text = DecodeUtf8Escaping(bytes);
                // Equality is the failure here: a text must have escaped bytes exactly when its
                // bytes are not valid. This holds because strict UTF-8 refuses encoded surrogates,
                // so valid input cannot produce a lone one. For 41 80 the text is 0041 DC80, which
                // has an escape, and the bytes are invalid.
                if (EncodeUtf8Escaping(text) != bytes || HasEscapedBytes(text) == IsValidUtf8(bytes)) {
                    FAIL_CHECK(Hex(bytes) << " decodes to " << Hex(text));
                    return;
                }
            }
        }
    }

    SUBCASE("random byte strings")
    {
        // Bytes drawn mostly from the ranges where sequences start and continue,
        // so that whole, cut and broken sequences mix.
        std::mt19937 random(20261214);
        static constexpr int Pool[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                       0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xB2, 0x82};
        for (int round = 0; round < 20000; ++round) {
            std::string bytes;
            // Lengths run from 0 to 23, so the empty string takes part.
            const std::size_t length = random() % 24;
            // About one byte in four can have any value; the others come from the pool.
            for (std::size_t i = 0; i < length; ++i)
                bytes += char(random() % 4 == 0 ? int(random() % 256) : Pool[random() % std::size(Pool)]);
            const std::u16string text = DecodeUtf8Escaping(bytes);
            const bool valid = IsValidUtf8(bytes);
            // The last condition ties the two decoders together: for valid bytes there is nothing
            // to escape or replace, so both must give the same text. For invalid bytes they differ
            // by design and are not compared.
            if (EncodeUtf8Escaping(text) != bytes || HasEscapedBytes(text) == valid
                || (valid && text != Utf8ToUtf16(bytes))) {
                FAIL_CHECK(Hex(bytes) << " decodes to " << Hex(text) << ", back to "
                                      << Hex(EncodeUtf8Escaping(text)));
                return;
            }
        }
    }
}

TEST_CASE("Windows-1252")
{
    // The bytes 0x80 to 0x9F; the five the code page leaves unassigned stand for
    // the C1 control of their value.
    static constexpr char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
    };
    for (int byte = 0; byte < 256; ++byte) {
        CAPTURE(byte);
        // Outside 0x80 to 0x9F a byte is its own code point, as in Latin-1. Inside, the table is
        // indexed from 0x80, so byte 0x80 reads entry 0, U+20AC.
        const char16_t expected = byte >= 0x80 && byte <= 0x9F ? High[byte - 0x80] : char16_t(byte);
        // Compared as int so that a failure prints numbers rather than characters.
        CHECK(int(Cp1252Character(static_cast<unsigned char>(byte))) == int(expected));
    }
    for (const int unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        CHECK(int(Cp1252Character(static_cast<unsigned char>(unassigned))) == unassigned);

    SUBCASE("as UTF-8")
    {
        struct TRow
        {
            const char *Name;
            std::string Bytes;
            std::u16string Text;
        };
        // The high bytes grow when converted: E9 becomes the two bytes C3 A9, and 80 becomes the
        // three bytes E2 82 AC. The row with ASCII runs on both sides checks that the text before
        // and after such a byte keeps its place.
        const TRow rows[] = {
            {"ASCII", "abc", u"abc"},
            {"Latin-1 and the 0x80 block", "caf\xE9 \x80\x81\x9F\xA0\xFF", u"caf\u00e9 \u20ac\u0081\u0178\u00a0\u00ff"},
            {"a long ASCII run before a high byte", "0123456789abcdefghij\x80" "0123456789abcdefghij",
             u"0123456789abcdefghij\u20ac0123456789abcdefghij"},
        };
        for (const TRow &row : rows) {
            INFO(std::string(row.Name));
            // Not empty at the start, because the function has to append; the expected text
            // carries the same first character.
            std::string out = "x";
            AppendCp1252AsUtf8(out, row.Bytes);
            CHECK(Hex(out) == Hex("x" + Utf16ToUtf8(row.Text)));
#ifndef _WIN32
            // Elsewhere than on Windows the ANSI code page is Windows-1252.
            std::string ansi = "x";
            // Compared with the output of the Windows-1252 function for the same bytes, starting
            // from the same first character.
            AppendAnsiAsUtf8(ansi, row.Bytes);
            CHECK(Hex(ansi) == Hex(out));
#endif
        }
    }
}
