// The stored form of player notes: Base64 lines and the scrambling by byte
// position. The Base64 text is checked by decoding it again, by its line shape,
// and against fixed values.
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "text/NoteEncoding.h"
#include "text/Unicode.h"

#include <vector>

namespace {
// Steps by 37, which is odd, so any 256 bytes in a row are all different and a lost or swapped
// byte shows. Pattern(3) is 11, 48, 85.
std::string Pattern(int length)
{
    std::string bytes(std::size_t(length), '\0');
    for (int i = 0; i < length; ++i)
        bytes[std::size_t(i)] = char(i * 37 + 11);
    return bytes;
}

// Decodes Base64 of the standard alphabet with "=" padding; false for anything else.
bool DecodeBase64(std::string_view text, std::string &bytes)
{
    static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    bytes.clear();
    // Empty text passes this check and decodes to no bytes.
    if (text.size() % 4 != 0)
        return false;
    for (std::size_t group = 0; group < text.size(); group += 4) {
        std::uint32_t bits = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[group + i];
            std::size_t value = 0;
            // "=" counts as padding only in the last two places of the last group. Anywhere else
            // it goes to the alphabet search, is not found there and fails the text.
            if (c == '=' && group + 4 == text.size() && i >= 2) {
                ++padding;
            } else {
                value = Alphabet.find(c);
                // The test of padding refuses a character that follows "=", as in "QQ=A".
                if (value == Alphabet.npos || padding > 0)
                    return false;
            }
            // Padding shifts in six zero bits, so a group always fills 24 bits. "QQ==" gives
            // 0x410000, whose top byte is "A"; two "=" then keep the other two bytes from being
            // added.
            bits = bits << 6 | std::uint32_t(value);
        }
        bytes += char(bits >> 16);
        if (padding < 2)
            bytes += char(bits >> 8 & 0xFF);
        if (padding < 1)
            bytes += char(bits & 0xFF);
    }
    return true;
}

// The lines of the text, each with whether CR LF followed it; false when a CR or
// an LF stands anywhere else.
bool SplitLines(std::string_view text, std::vector<std::pair<std::string, bool>> &lines)
{
    lines.clear();
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        // Only text left without a line end gets here. Text that ends in CR LF leaves nothing, so
        // no empty line is added after it.
        if (end == text.npos) {
            lines.emplace_back(std::string(text), false);
            return true;
        }
        // At the end of the text substr gives fewer than two characters, so a lone CR there
        // compares unequal and is refused too.
        if (text.substr(end, 2) != "\r\n")
            return false;
        lines.emplace_back(std::string(text.substr(0, end)), true);
        text.remove_prefix(end + 2);
    }
    return true;
}

// Undoes EncodeNoteText: takes out the line breaks, decodes the joined Base64 and applies the same
// XOR again, which restores each byte. Text of the wrong shape ends the test case through REQUIRE.
std::string Unscramble(const std::string &stored)
{
    std::vector<std::pair<std::string, bool>> lines;
    std::string joined;
    REQUIRE(SplitLines(stored, lines));
    for (const auto &line : lines)
        joined += line.first;
    std::string bytes;
    REQUIRE(DecodeBase64(joined, bytes));
    // The key is the low byte of the position plus NoteKeyOffset. The position runs through the
    // whole note and does not start again at a line.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(static_cast<std::uint8_t>(bytes[i]) ^ std::uint8_t(i + NoteKeyOffset));
    return bytes;
}
}

TEST_CASE("Base64 lines: 76 characters and CR LF, the last line included when it is full")
{
    // A full line is 19 groups, 57 bytes. Lengths 55, 56 and 57 all fill the first line, the first
    // two with padding; 58 starts a second. 511 bytes make 171 groups, nine full lines, the last
    // one padded.
    for (const int length : {0, 1, 2, 3, 55, 56, 57, 58, 112, 113, 114, 120, 510, 511, 1000}) {
        CAPTURE(length);
        const std::string bytes = Pattern(length);
        const std::string encoded = Base64EncodeLines(bytes);

        std::vector<std::pair<std::string, bool>> lines;
        REQUIRE(SplitLines(encoded, lines));
        std::string joined;
        int lineBreaks = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto &[line, broken] = lines[i];
            CAPTURE(i);
            if (i + 1 < lines.size())
                CHECK(line.size() == 76);
            else
                CHECK(line.size() <= 76);
            // CR LF ends each full line and no other.
            CHECK(broken == (line.size() == 76));
            // The break after a full last line leaves no empty line in SplitLines, so an empty one
            // here would mean a doubled break.
            CHECK_FALSE(line.empty());
            lineBreaks += broken;
            joined += line;
        }
        // Groups rounded up, then whole lines of 19 groups: 55 bytes give 19 groups and one break,
        // 120 bytes give 40 groups and two.
        CHECK(lineBreaks == (length + 2) / 3 / 19);
        std::string decoded;
        CHECK(DecodeBase64(joined, decoded));
        CHECK(decoded == bytes);
    }
}

TEST_CASE("Base64 of fixed values")
{
    struct TRow
    {
        std::string Bytes;
        std::string Encoded;
    };
    // FB FF BF reaches the last two characters of the alphabet, and three zero bytes the first.
    // The zero bytes need their length given, as a literal would end at the first NUL.
    const TRow rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {"\xFB\xFF\xBF", "+/+/"},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const TRow &row : rows) {
        CAPTURE(row.Encoded);
        CHECK(Base64EncodeLines(row.Bytes) == row.Encoded);
    }

    // 57 bytes give 76 characters and CR LF, 78 in all. One byte more adds a whole group of four,
    // so 82, with "==" at 80.
    const std::string at57 = Base64EncodeLines(Pattern(57));
    CHECK(at57.size() == 78);
    CHECK(at57.substr(76) == "\r\n");
    const std::string at58 = Base64EncodeLines(Pattern(58));
    CHECK(at58.size() == 82);
    CHECK(at58.substr(76, 2) == "\r\n");
    CHECK(at58.substr(80) == "==");
}

// The stored form is shared with the version-7 server: these values fix it.
TEST_CASE("The stored form of a note is fixed")
{
    struct TRow
    {
        const char *Name;
        std::u16string Note;
        std::string Stored;
    };
    // U+00E9 is C3 A9 in UTF-8. Keys 0 and 1 turn it into C3 A8, which is "w6g=" in Base64.
    const TRow rows[] = {
        {"empty", u"", ""},
        {"one byte: key 0", u"A", "QQ=="},
        {"second byte: key 1", u"AA", "QUA="},
        {"e acute: two bytes, keys 0 and 1", u"\u00e9", "w6g="},
        {"three-byte character then ASCII", u"\u65e5A", "5panQg=="},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        CHECK(EncodeNoteText(Utf16ToUtf8(row.Note)) == row.Stored);
    }
}

TEST_CASE("Scrambling follows the byte position")
{
    struct TRow
    {
        const char *Name;
        std::u16string Note;
    };
    // Each round adds 2 + 3 + 4 + 1 bytes, so 40 rounds make 400, enough for the key to pass 256
    // and start again.
    std::u16string mixed;
    for (int i = 0; i < 40; ++i)
        mixed += u"\u00e9\u65e5\U0001F0A1a";
    const TRow rows[] = {
        {"ASCII past 256 bytes", std::u16string(300, u'x')},
        {"mixed widths", mixed},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name));
        const std::string utf8 = Utf16ToUtf8(row.Note);
        const std::string stored = EncodeNoteText(utf8);
        CHECK(Unscramble(stored) == utf8);

        // Decoded here without Unscramble, so that raw keeps the scrambled bytes and the key can
        // be read off them.
        std::vector<std::pair<std::string, bool>> lines;
        REQUIRE(SplitLines(stored, lines));
        std::string joined, raw;
        for (const auto &line : lines)
            joined += line.first;
        REQUIRE(DecodeBase64(joined, raw));
        REQUIRE(raw.size() > 256);
        // Positions 0 and 256 use the same key byte.
        CHECK((raw[0] ^ utf8[0]) == (raw[256] ^ utf8[256]));
        // XOR of a stored byte with its plain byte leaves the key. The operands widen to int, so
        // the cast brings the result back to one byte.
        CHECK(std::uint8_t(raw[1] ^ utf8[1]) == std::uint8_t(1 + NoteKeyOffset));
    }
}

// C3 needs a continuation byte and 28 is none, and FF never occurs in UTF-8. All four bytes must
// come back unchanged.
TEST_CASE("Invalid UTF-8 is scrambled as it is")
{
    const std::string bytes("\x41\xC3\x28\xFF", 4);
    CHECK(Unscramble(EncodeNoteText(bytes)) == bytes);
}

TEST_CASE("EncodeNoteTextInto reuses its buffer")
{
    // Starts with a long result, so that the short and the empty note after it show whether
    // anything of the old text stays behind. The 2000 bytes at the end need more room than the
    // first note did.
    std::string buffer = EncodeNoteText(std::string(500, 'x'));
    CHECK(EncodeNoteTextInto(buffer, "AA") == "QUA=");
    CHECK(EncodeNoteTextInto(buffer, "") == "");
    CHECK(EncodeNoteTextInto(buffer, Pattern(200)) == EncodeNoteText(Pattern(200)));
    CHECK(EncodeNoteTextInto(buffer, Pattern(2000)) == EncodeNoteText(Pattern(2000)));
}

// The encoders take whole lines of 57 bytes several bytes at a time: with each
// of them, every length up to several lines, and every byte value at every
// place of a line and of the key, give what the rules give one byte and one
// group at a time.
TEST_CASE("The stored form of every length is the rules' own")
{
    // The plain reference: one group of three bytes at a time, with the key taken from the byte's
    // position in the whole note when scrambled is set.
    const auto byTheRules = [](std::string_view bytes, bool scrambled) {
        static constexpr std::string_view Alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        int counter = 0;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            std::uint32_t group[3] = {};
            // The last group may hold one or two bytes. The missing ones stay zero in the bits,
            // and "=" replaces their characters below.
            const std::size_t taken = std::min<std::size_t>(3, bytes.size() - i);
            for (std::size_t j = 0; j < taken; ++j)
                group[j] = std::uint8_t(bytes[i + j] ^ (scrambled ? std::uint8_t(i + j + NoteKeyOffset) : 0));
            const std::uint32_t bits = group[0] << 16 | group[1] << 8 | group[2];
            out += Alphabet[bits >> 18];
            out += Alphabet[bits >> 12 & 0x3f];
            out += taken > 1 ? Alphabet[bits >> 6 & 0x3f] : '=';
            out += taken > 2 ? Alphabet[bits & 0x3f] : '=';
            // The counter goes up by four, so it first passes 75 at 76, a full line. The break is
            // written at once, also when no bytes follow.
            if ((counter += 4) > 75) {
                out += "\r\n";
                counter = 0;
            }
        }
        return out;
    };
    std::string bytes;
    // 151 is odd, so each run of 256 bytes holds every value. Adding i / 256 shifts the next run
    // by one, so a key byte meets another value there.
    for (int i = 0; i < 1200; ++i)
        bytes += char(i * 151 + i / 256);
    std::string buffer;
    const std::vector<TNoteEncoder> encoders = AvailableNoteEncoders();
    for (const TNoteEncoder encoder : encoders) {
        CAPTURE(int(encoder));
        UseNoteEncoder(encoder);
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            CAPTURE(length);
            // The note is taken from the end of the bytes, so each length also starts at another
            // address and with other data.
            const std::string_view note = std::string_view(bytes).substr(bytes.size() - length);
            REQUIRE(EncodeNoteTextInto(buffer, note) == byTheRules(note, true));
            REQUIRE(Base64EncodeLines(note) == byTheRules(note, false));
        }
    }
    // The choice of encoder outlasts the loop, and the calls that follow in this program use it.
    // back() needs the list to hold at least one encoder.
    UseNoteEncoder(encoders.back());
}
