// Writes a large, realistic version-6 data folder and, for each import, its
// anchor: the same rows in the destination's form, loaded by the SQLite shell
// without any of our code.
//
//   velmora-bench-make-data [--seed N] [--scale F] [--order shuffled|sorted] [--only KIND,...] OUT
//
// --order: shuffled (the default) writes the rows in the order they are made,
// which leaves the text keys in no particular order; sorted writes the same rows
// in key order (byte order, as SQLite compares text), as a table with a text
// primary key often is: in the databases the rowids follow the keys, in the XML
// files the records follow their key (Blacklist.xml has none and is the same in
// both). --only writes only the files of the kinds named (comma-separated).
//
// OUT/v6/      System.db, Language.db, Accounts.db, PlayerNotes.db, RingGames.xml,
//              Tournaments.xml, BuddyLists.xml, Blacklist.xml
// OUT/anchor/  KIND.sql for each kind (system, language, accounts, notes, ring,
//              tournaments, buddies, blacklist), run as
//                sqlite3 DEST.db < OUT/anchor/KIND.sql
//              Database sources: the script creates the destination schema with
//              its Meta table, attaches the source and copies with
//              INSERT ... SELECT, all in one transaction. The note encoding has no
//              SQL form, so the notes anchor attaches notes-rows.db, which holds the
//              finished rows. XML sources: KIND.rows holds the finished rows
//              (fields separated by 0x1F, rows ended by 0x1E), which the script
//              loads with ".import --ascii" inside one transaction.
//
// At scale 1: Language.db 1,000,000 rows; Accounts.db 200,000 players of the
// 37 version-6 columns (all 42 version-7 columns filled) and 5,000 House and
// 5,000 Admin rows; PlayerNotes.db 1,000,000 notes of 20 to 2,000 bytes;
// System.db 10,000 properties with the skipped and renamed ones and "APIHash";
// RingGames.xml and Tournaments.xml 100,000 records of 30 elements each;
// BuddyLists.xml 100,000 lists of 10 buddies and one list of 1,000,000;
// Blacklist.xml 1,000,000 entries. Counts scale linearly (at least 1).
// The same seed, scale and order always give the same bytes.

#include "text/NoteEncoding.h" // NoteKeyOffset only: the key the version-7 server reads notes with

#include <QCryptographicHash>
#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Deterministic random numbers (splitmix64), one stream per file.

class TRandom
{
public:
    explicit TRandom(std::uint64_t seed) : FState(seed) {}
    // FState moves on by a fixed step and the mixing works on a copy, so the sequence depends on
    // the seed and on how many numbers were drawn before. One draw more or less in a maker
    // therefore shifts what that maker draws afterwards, and with it the bytes of its file.
    std::uint64_t Next()
    {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::uint32_t Below(std::uint32_t n) { return std::uint32_t(((Next() >> 32) * n) >> 32); }
    // lo .. hi
    int Between(int lo, int hi) { return lo + int(Below(std::uint32_t(hi - lo + 1))); }
    // Takes one draw whatever the percentage. Below(100) gives 0 to 99, so Chance(30) is true for
    // 0 to 29, Chance(0) is never true and Chance(100) is true every time.
    bool Chance(int percent) { return Below(100) < std::uint32_t(percent); }
    // The result refers into items. Where a caller passes a temporary array, as for the blinds of
    // a ring game, the reference ends with the full expression, so the element has to be copied
    // there and then.
    template <typename T, std::size_t N>
    const T &Pick(const std::array<T, N> &items) { return items[Below(N)]; }

private:
    std::uint64_t FState;
};

// ---------------------------------------------------------------------------
// Word pools. All non-ASCII words of the first pool exist in Windows-1252, so
// they can go into the files written in that code page.

constexpr std::array<const char *, 64> AsciiWords{
    "call",    "raise",  "fold",     "bluff",  "river",  "turn",     "flop",    "blinds",  "tight",  "loose",
    "aggressive", "patient", "table", "chips", "stack",  "pot",      "showdown", "check",  "bet",    "tournament",
    "league",  "friday", "sunday",   "late",   "early",  "position", "button",  "small",   "big",    "short",
    "deep",    "regular", "friendly", "watch", "the",    "a",        "of",      "and",     "on",     "with",
    "from",    "plays",  "likes",    "never",  "always", "sometimes", "strong", "weak",    "hands",  "draws",
    "pairs",   "suited", "connectors", "ace",  "king",   "queen",    "jack",    "ten",     "limps",  "3-bets",
    "overbets", "slowplays", "tilts", "min-raise",
};
// Most of these letters have the same number in Unicode and Windows-1252, but "€", "—", the curly
// quotes and "Œ" do not and go through the table in ToCp1252. A new word with a character outside
// that code page would stop the tournaments and the blacklist with an exception.
constexpr std::array<const char *, 16> LatinWords{
    "café", "très", "Überraschung", "Straße", "señor", "naïve", "façon", "Ærø",
    "déjà", "€", "—", "‘sharp’", "Zürich", "jalapeño", "Besançon", "Œuvre",
};
// Only for files in UTF-8: characters beyond Windows-1252, one beyond U+FFFF.
constexpr std::array<const char *, 6> WideWords{"日本語", "Ελλάδα", "Москва", "🂡", "한국", "ﬁnesse"};
// Characters that need escaping in XML or JSON.
constexpr std::array<const char *, 8> MarkupWords{
    "&", "<big>", "\"quoted\"", "it's", "1/2", "a\\b", "5 > 3", "x<y",
};

// Name capitalises the first byte alone, so a syllable has to begin with an ASCII letter. "é" and
// "ø" are in Windows-1252, which matters because Blacklist.xml holds such names in that code page.
constexpr std::array<const char *, 20> Syllables{
    "ka", "lo", "mi", "ren", "tor", "ze", "vi", "sa", "du", "né", "bo", "ul", "fa", "ri", "go", "sø", "an", "el", "mar", "is",
};
// For the player table, which is UTF-8: the "ń" of "Gdańsk" has no place in Windows-1252, so this
// pool cannot feed the files in that code page.
constexpr std::array<const char *, 12> Cities{
    "Bristol", "Cardiff", "Saint-Malo", "Zürich", "Lyon", "Porto", "Graz", "Gdańsk", "Córdoba", "Leeds", "Ghent", "Malmö",
};
// Used for the UTF-8 ring games and the Windows-1252 tournaments alike, so the names keep to
// ASCII. The apostrophe in "Hold'em" gives XmlEscape a character that it writes in two ways.
constexpr std::array<const char *, 6> GameNames{
    "No Limit Hold'em", "Pot Limit Omaha", "Limit Hold'em", "Omaha Hi-Lo", "Seven Card Stud", "Razz",
};
constexpr std::array<const char *, 8> Colors{
    "#FF0000", "#008000", "#0000FF", "#000080", "#800000", "#006400", "#FFA500", "#1E1E1E",
};

// Decides two things that have to agree: which word pools Words may draw from, and whether
// TXmlWriter converts its lines. Text made for Utf8 but written by a Cp1252 writer would throw at
// the first wide word.
enum class TCharset { Cp1252, Utf8 };

// A name that no other index gives: syllables and the index itself.
std::string Name(std::uint64_t i)
{
    // The first syllable comes from the remainder by 20, the second from the quotient. For 45 the
    // remainder is 5 ("ze") and the quotient 2 ("mi"), which gives "Zemi45". No syllable holds a
    // digit, so the number at the end is the index itself, and that alone makes the name unique.
    std::string name = Syllables[i % Syllables.size()];
    name += Syllables[(i / Syllables.size()) % Syllables.size()];
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name + std::to_string(i);
}

// Words separated by spaces: about one in `latin` words is non-ASCII, about one
// in `markup` needs escaping (0: never). Only UTF-8 text gets the wide words.
std::string Words(TRandom &rnd, int count, TCharset charset, int latin = 12, int markup = 0)
{
    // The words are counted, not the bytes; a count of 0 gives the empty text. The choices are
    // tried in the order markup, non-ASCII, ASCII, so the `latin` share is taken from the words
    // that did not become markup.
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        // A share of 0 is tested before the draw, so it also saves the random number. For that
        // reason, switching markup on or off for a text changes what follows in the stream, not
        // just that text.
        if (markup && rnd.Below(std::uint32_t(markup)) == 0)
            out += rnd.Pick(MarkupWords);
        else if (latin && rnd.Below(std::uint32_t(latin)) == 0)
            out += (charset == TCharset::Utf8 && rnd.Chance(30)) ? rnd.Pick(WideWords) : rnd.Pick(LatinWords);
        else
            out += rnd.Pick(AsciiWords);
    }
    return out;
}

// Text of exactly `bytes` UTF-8 bytes (words, then dots to fill up).
std::string TextOfBytes(TRandom &rnd, std::size_t bytes)
{
    // Whole words are added while they fit, and dots fill the rest, so no multi-byte character is
    // ever cut in two. With 14 bytes written and a limit of 20, "river" still fits (14 + 5 + 1 =
    // 20); a word of 6 bytes ends the loop and 6 dots follow.
    std::string out;
    out.reserve(bytes);
    for (;;) {
        const char *word = rnd.Below(20) == 0 ? (rnd.Chance(25) ? rnd.Pick(WideWords) : rnd.Pick(LatinWords))
                                              : rnd.Pick(AsciiWords);
        const std::size_t size = std::strlen(word);
        // The 1 stands for the space before the word and is counted for the first word too. The
        // text therefore never grows past the limit, and the subtraction that gives the number of
        // dots cannot wrap below zero.
        if (out.size() + size + 1 > bytes)
            break;
        if (!out.empty())
            out += ' ';
        out += word;
    }
    out.append(bytes - out.size(), '.');
    return out;
}

std::string Digits(TRandom &rnd, int count, const char *alphabet = "0123456789ABCDEF")
{
    // The alphabet is indexed by byte, so it has to be plain ASCII; a multi-byte character in it
    // would be torn apart.
    const std::size_t n = std::strlen(alphabet);
    std::string out;
    for (int i = 0; i < count; ++i)
        out += alphabet[rnd.Below(std::uint32_t(n))];
    return out;
}

std::string Date(TRandom &rnd)
{
    // Days end at 28, so each month drawn gives a valid date without a calendar. The fields have
    // fixed widths, as in "2019-02-28 07:05", so 16 characters are written and the buffer has room
    // to spare.
    char text[32];
    std::snprintf(text, sizeof text, "20%02d-%02d-%02d %02d:%02d", rnd.Between(15, 24), rnd.Between(1, 12),
                  rnd.Between(1, 28), rnd.Between(0, 23), rnd.Between(0, 59));
    return text;
}

// The decimals run from 10 to 99, so there are two of them without padding. The whole part may
// reach max itself: for 500 the amounts lie between "0.10" and "500.99".
std::string Money(TRandom &rnd, int max)
{
    return std::to_string(rnd.Between(0, max)) + "." + std::to_string(rnd.Between(10, 99));
}

// ---------------------------------------------------------------------------
// Encodings and escapes, written here independently of the imports.

// UTF-8 to Windows-1252 for the characters the pools use; throws on others.
std::string ToCp1252(std::string_view utf8)
{
    // Entry k is the character of byte 0x80 + k. The five bytes to which the code page gives no
    // character (0x81, 0x8D, 0x8F, 0x90 and 0x9D) stand for the control code of the same number.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // The first byte gives the length of the sequence and the top bits of the code; each
        // further byte adds six bits. "€" is E2 82 AC: 0x2, then 0x82, then 0x20AC. The input must
        // be well-formed UTF-8, since the continuation bytes are not checked.
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t code;
        int length;
        if (b < 0x80)
            code = b, length = 1;
        else if (b < 0xE0)
            code = b & 0x1F, length = 2;
        else if (b < 0xF0)
            code = b & 0x0F, length = 3;
        else
            code = b & 0x07, length = 4;
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += std::size_t(length);
        // ASCII and the range 0xA0 to 0xFF have the same numbers in Unicode and in Windows-1252,
        // so the code is the byte. The rest is looked up: 0x20AC is entry 0 and becomes 0x80, the
        // long dash 0x2014 is entry 23 and becomes 0x97.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out += char(code);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k)
            if (high[k] == code)
                found = k;
        // Throwing here ends the whole program through the handler in main. A substitute character
        // would instead make the XML file differ from the finished row, which keeps the text in
        // UTF-8.
        if (found < 0)
            throw std::runtime_error("character not in Windows-1252");
        out += char(0x80 + found);
    }
    return out;
}

// The XML form of a text: the five markup characters and CR and LF as entities;
// quotes and apostrophes only sometimes, as writers differ there.
std::string XmlEscape(std::string_view text, bool quotes)
{
    // One pass over the source text, so the "&" of an entity just written is not escaped again.
    // The characters looked for are ASCII and cannot occur inside a multi-byte UTF-8 character. CR
    // and LF become references because an XML reader turns a raw CR LF into a single LF, and the
    // text read would then differ from the finished row.
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quotes ? "&quot;" : "\""; break;
        case '\'': out += quotes ? "&apos;" : "'"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

// A JSON string literal as version 7 stores it: "/" is escaped too.
void AppendJson(std::string &out, std::string_view text)
{
    // The literal is added to what out already holds. Bytes above ASCII are copied as they are, so
    // the JSON stays UTF-8. The text 1/2 becomes "1\/2" with its quotes.
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    out += '"';
}

// A JSON object of string members, in the given order, as version 7 stores it.
template <typename Members>
void WriteJsonObject(std::string &out, const Members &members)
{
    // Replaces what out held, so a caller can use one string for many records and keep its memory.
    // A length above 1 means that something follows the brace and a comma is due. Values are
    // written as strings even when they are numbers: {"Seats":"9","Bots":"0"}.
    out = "{";
    for (const auto &[name, value] : members) {
        if (out.size() > 1)
            out += ',';
        AppendJson(out, name);
        out += ':';
        AppendJson(out, value);
    }
    out += '}';
}

// The stored form of a note: its bytes scrambled with the position key, then
// Base64 with CR LF after every 76 characters.
std::string EncodeNote(std::string_view note)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Base64 makes 4 characters out of 3 bytes, and each 76 characters, that is 57 bytes of the
    // note, bring 2 more for the line break. One in 28 covers those 2 in 57, and the 8 covers
    // rounding and padding.
    out.reserve(note.size() * 4 / 3 + note.size() / 28 + 8);
    int line = 0;
    // The key of a byte is the low eight bits of its position plus the offset, so it repeats after
    // 256 bytes. The position counts within the whole note, not within a line or a group of three.
    const auto byte = [&](std::size_t i) {
        return std::uint32_t(static_cast<unsigned char>(note[i]) ^ std::uint8_t(i + NoteKeyOffset));
    };
    for (std::size_t i = 0; i < note.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, note.size() - i);
        // The last group may have one or two bytes. The tests on n keep the lambda from reading
        // beyond the note and leave zero bits instead, for which "=" is then written. A note of 4
        // bytes gives 8 characters, the last two being "==".
        const std::uint32_t bits = byte(i) << 16 | (n > 1 ? byte(i + 1) << 8 : 0) | (n > 2 ? byte(i + 2) : 0);
        out += alphabet[bits >> 18];
        out += alphabet[(bits >> 12) & 63];
        out += n > 1 ? alphabet[(bits >> 6) & 63] : '=';
        out += n > 2 ? alphabet[bits & 63] : '=';
        // A full line is 19 groups, or 57 bytes. The break follows each full line, also when the
        // note ends there: 57 bytes give 76 characters and CR LF, 58 bytes give a second line of 4
        // characters with no break after it.
        if ((line += 4) == 76) {
            out += "\r\n";
            line = 0;
        }
    }
    return out;
}

// Doubles each apostrophe, which is how SQL writes one inside a literal: it's becomes 'it''s'.
// Backslashes have no special meaning in such a literal and stay as they are.
std::string SqlQuote(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// ---------------------------------------------------------------------------
// Output helpers.

class TFile
{
public:
    // Opened in binary mode, so the bytes arrive as given, including the CR LF that the callers
    // write themselves. An existing file is emptied first.
    explicit TFile(const fs::path &path) : FFile(std::fopen(path.c_str(), "wb"))
    {
        if (!FFile)
            throw std::runtime_error("cannot write " + path.string());
        // The buffer has to be set before anything else is done with the stream. One mebibyte
        // keeps the many short writes, several for one XML record, from becoming system calls.
        std::setvbuf(FFile, nullptr, _IOFBF, 1 << 20);
    }
    // For the way out through an exception, where nobody called Close. A failure to write the last
    // buffer cannot be reported from here, so the normal path has to go through Close.
    ~TFile()
    {
        if (FFile)
            std::fclose(FFile);
    }
    TFile(const TFile &) = delete;
    TFile &operator=(const TFile &) = delete;
    void Write(std::string_view text)
    {
        // The switch sits below the writers, so what is captured is already in its final bytes,
        // after any conversion of the code page, and can later be written out unchanged.
        if (FCapture) {
            FCapture->append(text);
            return;
        }
        if (std::fwrite(text.data(), 1, text.size(), FFile) != text.size())
            throw std::runtime_error("write failed");
    }
    // While `to` is set, what is written is appended to it instead of the file.
    void Capture(std::string *to) { FCapture = to; }
    // Closing writes the rest of the buffer, so a disk that has become full may show itself only
    // at this point. That is why the makers call it explicitly when a file is complete.
    void Close()
    {
        if (std::fclose(FFile) != 0)
            throw std::runtime_error("write failed");
        FFile = nullptr;
    }

private:
    std::FILE *FFile;
    // Not owned. The string has to stay at its address until Capture is called again; TRecordOrder
    // sees to that by ending a capture before it adds the next record.
    std::string *FCapture = nullptr;
};

// Lines of a version-6 XML file: CR LF line ends, in the file's code page.
class TXmlWriter
{
public:
    TXmlWriter(const fs::path &path, TCharset charset) : FFile(path), FCharset(charset)
    {
        // The byte order mark goes to the file directly, before the first line. Files in
        // Windows-1252 have no mark, and there the encoding named in the XML declaration tells a
        // reader what the bytes mean.
        if (charset == TCharset::Utf8)
            FFile.Write("\xEF\xBB\xBF");
    }
    // A line given as UTF-8.
    void Line(std::string_view utf8)
    {
        // Line copies its argument into a buffer of its own, because Element passes FBuffer in.
        // With one shared buffer the text would be overwritten while it was being read. Both
        // buffers keep their memory from line to line.
        FLine.assign(utf8);
        FLine += "\r\n";
        FFile.Write(FCharset == TCharset::Utf8 ? FLine : ToCp1252(FLine));
    }
    // The value must be escaped already; name and indent are written as given. An empty value
    // gives an opening and a closing tag with nothing between them, not a single empty-element
    // tag.
    void Element(std::string_view indent, std::string_view name, std::string_view escaped)
    {
        FBuffer.assign(indent);
        FBuffer += '<';
        FBuffer += name;
        FBuffer += '>';
        FBuffer += escaped;
        FBuffer += "</";
        FBuffer += name;
        FBuffer += '>';
        Line(FBuffer);
    }
    void Close() { FFile.Close(); }
    TFile &File() { return FFile; }

private:
    TFile FFile;
    TCharset FCharset;
    std::string FLine;
    std::string FBuffer;
};

// The finished rows of an XML import, for ".import --ascii".
class TRowWriter
{
public:
    explicit TRowWriter(const fs::path &path) : FFile(path) {}
    // Writes one record: the separator 0x1F stands between the fields and 0x1E after the last. The
    // fields have to come in the column order of the table that the script creates, one for each
    // column.
    void Row(std::initializer_list<std::string_view> fields)
    {
        bool first = true;
        for (const std::string_view field : fields) {
            if (!first)
                FFile.Write("\x1F");
            first = false;
            // The ASCII form knows no quoting, so a separator inside a field would silently shift
            // the columns of the row. Commas, quotes and line breaks need no care here.
            if (field.find_first_of("\x1E\x1F") != std::string_view::npos)
                throw std::runtime_error("field holds a separator");
            FFile.Write(field);
        }
        FFile.Write("\x1E");
    }
    void Close() { FFile.Close(); }
    TFile &File() { return FFile; }

private:
    TFile FFile;
};

// The order of the rows in a data folder. Shuffled: as generated, which puts the
// keys in no particular order. Sorted: by key (byte order, as SQLite compares
// text), as a table with a text primary key often is; the rows and their bytes
// are the same, only their order differs.
enum class TOrder { Shuffled, Sorted };

// The records of an XML file and their finished rows, in the order of the data
// folder: shuffled, each written as it is made; sorted, held (the file's bytes
// and the row's) from Begin to End and written in key order by Finish.
class TRecordOrder
{
public:
    TRecordOrder(TXmlWriter &xml, TRowWriter &rows, TOrder order) : FXml(xml), FRows(rows), FOrder(order) {}
    // Call it before the first line of a record, and End before the next Begin. The writers are
    // given pointers into the last element of FRecords, and adding another element may move the
    // earlier ones in memory. In the shuffled order nothing is held and the writers go on to their
    // files.
    void Begin()
    {
        if (FOrder != TOrder::Sorted)
            return;
        FRecords.push_back({});
        FXml.File().Capture(&FRecords.back().Xml);
        FRows.File().Capture(&FRecords.back().Row);
    }
    // Turns both writers back to their files before the key is stored. Lines written between End
    // and the next Begin, such as a closing root tag, would otherwise land in the record.
    void End(std::string_view key)
    {
        if (FOrder != TOrder::Sorted)
            return;
        FXml.File().Capture(nullptr);
        FRows.File().Capture(nullptr);
        FRecords.back().Key.assign(key);
    }
    // Call it after the last End and before the closing root tag, which would otherwise come
    // before the records. In the shuffled order FRecords is empty and nothing is written. In the
    // sorted order the records of both files stay in memory until this point.
    void Finish()
    {
        // Strings compare by unsigned byte, which is the order SQLite uses for text by default.
        // The sort is stable, so records with the same key would stay in the order they were made.
        std::stable_sort(FRecords.begin(), FRecords.end(),
                         [](const TRecord &a, const TRecord &b) { return a.Key < b.Key; });
        for (const TRecord &record : FRecords) {
            FXml.File().Write(record.Xml);
            FRows.File().Write(record.Row);
        }
        FRecords.clear();
    }

private:
    struct TRecord
    {
        // The key is kept as UTF-8 even for a file in Windows-1252, while Xml holds that file's
        // own bytes. The records therefore follow the UTF-8 order of the keys, like the tables in
        // the databases.
        std::string Key;
        std::string Xml;
        std::string Row;
    };
    // Both writers belong to the maker and have to outlive this object; the makers declare them
    // first.
    TXmlWriter &FXml;
    TRowWriter &FRows;
    TOrder FOrder;
    std::vector<TRecord> FRecords;
};

class TDatabase
{
public:
    explicit TDatabase(const fs::path &path)
    {
        // A file left from an earlier run has to go, as creating the tables would fail on it. A
        // missing file is no error for this call.
        fs::remove(path);
        if (sqlite3_open(path.c_str(), &FHandle) != SQLITE_OK)
            throw std::runtime_error("cannot create " + path.string());
        // Neither a rollback journal nor waiting for the disk: the file is made from nothing, so
        // after a failure the next run simply builds it again. Without the journal a transaction
        // cannot be taken back, so an error in a maker has to end the run, as the exceptions here
        // do.
        Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    }
    // SQLite refuses to close a connection that still has prepared statements, so the inserts have
    // to be finalised first. Declaring them after the database, or in an inner block, takes care
    // of that.
    ~TDatabase() { sqlite3_close(FHandle); }
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;
    // Runs several statements in one call and stops at the first that fails; those before it have
    // then already taken effect.
    void Exec(const std::string &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(FHandle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // Copied before it is freed, because the exception needs the text afterwards. SQLite
            // may leave the pointer null, hence the substitute.
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("SQLite: " + message + " in: " + sql);
        }
    }
    sqlite3 *Handle() const { return FHandle; }

private:
    sqlite3 *FHandle = nullptr;
};

// One prepared insert; a value is text, an integer, or NULL.
class TInsert
{
public:
    struct TValue
    {
        // Null is the default, so a value built from empty braces is a NULL and not an empty text.
        // The difference matters to the anchors, which have to turn both into the empty text.
        enum { Text, Integer, Null } Kind = Null;
        std::string Str;
        long long Int = 0;
        static TValue T(std::string s) { return {Text, std::move(s), 0}; }
        static TValue I(long long i) { return {Integer, {}, i}; }
        static TValue N() { return {}; }
    };

    TInsert(TDatabase &db, const std::string &sql) : FDb(db)
    {
        if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &FHandle, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db.Handle()));
    }
    ~TInsert() { sqlite3_finalize(FHandle); }
    TInsert(const TInsert &) = delete;
    TInsert &operator=(const TInsert &) = delete;

    // Give one value for each parameter, in their order. Resetting a statement does not clear its
    // bindings, so a parameter left out would still point to the text of an earlier row.
    void Run(const std::vector<TValue> &values)
    {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int p = int(i) + 1;
            const TValue &v = values[i];
            // SQLITE_STATIC tells SQLite not to copy the text. That holds because the values live
            // until the step is done. The length is passed along, so no terminating zero is looked
            // for.
            if (v.Kind == TValue::Text)
                sqlite3_bind_text(FHandle, p, v.Str.data(), int(v.Str.size()), SQLITE_STATIC);
            else if (v.Kind == TValue::Integer)
                sqlite3_bind_int64(FHandle, p, v.Int);
            else
                sqlite3_bind_null(FHandle, p);
        }
        if (sqlite3_step(FHandle) != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(FDb.Handle()));
        // Makes the statement ready for the next row. An insert returns no rows, so a single step
        // has done the work and SQLITE_DONE is the one good result.
        sqlite3_reset(FHandle);
    }

private:
    TDatabase &FDb;
    sqlite3_stmt *FHandle = nullptr;
};

using V = TInsert::TValue;

// In the sorted order, the rows of a table go first into a temporary table of
// the same name, which the inserts then find before the file's own; Sort copies
// them into the file's table in key order, so that its rowids follow its keys.
// The order comes from an index of the keys, not from a sort of the rows: a
// sort holds a third copy of them in its temporary files, which at scale 10
// (twelve gigabytes of player notes) left a disk of 72 GB full; and the
// temporary database gives back the room of a table once it is dropped and
// committed, before the anchor's rows are written.
void StageRows(TDatabase &db, TOrder order, const std::string &table)
{
    // WHERE 0 copies the columns without any rows, so the file's table has to exist first. The
    // copy has no primary key, so a repeated key would be refused only when SortRows moves the
    // rows over. The vacuum setting comes before the first table because it takes effect only in a
    // database that has none.
    if (order == TOrder::Sorted)
        db.Exec("PRAGMA temp.auto_vacuum = FULL; CREATE TEMP TABLE " + table + " AS SELECT * FROM main." + table
                + " WHERE 0;");
}

void SortRows(TDatabase &db, TOrder order, const std::string &table, const std::string &key)
{
    // Call it after the last insert and before the commit. An index entry ends with the rowid, so
    // reading along the index already gives the order asked for and nothing is sorted. INDEXED BY
    // makes the statement fail if the index cannot be used, instead of falling back to a sort. The
    // key may be several columns, as for the notes.
    if (order == TOrder::Sorted)
        db.Exec("CREATE INDEX temp." + table + "_Order ON " + table + " (" + key + "); INSERT INTO main." + table
                + " SELECT * FROM temp." + table + " INDEXED BY " + table + "_Order ORDER BY " + key
                + ", rowid; DROP TABLE temp." + table + ";");
}

// Rounds to the nearest whole number, with 1 as the least: a base of 200,000 at scale 0.25 gives
// 50,000, and 5,000 at scale 0.00001 gives 0.05, so 1. No table or file is without a row.
std::uint64_t Count(double base, double scale) { return std::max<std::uint64_t>(1, std::llround(base * scale)); }

// What every anchor script begins with: stop at the first error, the Meta
// table, then the transaction of the copy.
std::string ScriptHead(const std::string &attach = {})
{
    // Leaves the transaction open, and the caller's text has to end with COMMIT. After an error
    // the shell stops before that line, so a half-filled destination is not committed. Without a
    // source to attach, as for the XML kinds, the ATTACH line is left out.
    std::string sql = ".bail on\n";
    if (!attach.empty())
        sql += "ATTACH " + SqlQuote(attach) + " AS v6;\n";
    sql += "BEGIN;\n"
           "CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value TEXT);\n"
           "INSERT INTO Meta (Name, Value) VALUES ('Version', '7.00');\n";
    return sql;
}

void WriteScript(const fs::path &path, const std::string &sql)
{
    TFile file(path);
    file.Write(sql);
    file.Close();
}

// The text form of a value as the imports read it: NULL gives the empty text.
std::string AsText(const std::string &column) { return "coalesce(CAST(" + column + " AS TEXT), '')"; }

struct TContext
{
    std::uint64_t Seed;
    double Scale;
    TOrder Order;
    // Both folders are absolute paths, and the scripts contain them literally. An anchor script
    // can therefore be run from any directory, but not after the output folder has been moved.
    fs::path V6;
    fs::path Anchor;
    // The makers use the stream numbers 1 to 8, one each. A file's content therefore does not
    // depend on which other makers ran, and --only gives the same file as a full run. A new maker
    // needs a number of its own.
    TRandom Random(std::uint64_t stream) const { return TRandom(Seed * 0x100000001B3ull + stream * 0x9E3779B97F4A7C15ull); }
};

// ---------------------------------------------------------------------------
// System.db

void MakeSystem(const TContext &ctx)
{
    TRandom rnd = ctx.Random(1);
    // Written to the source like any other property and left out by the anchor, whose query
    // compares the names in lower case.
    static const std::array<const char *, 8> skipped{"AdminHash",        "AdminPath",         "AdminTimeout",
                                                     "AdminWhitelist",   "AllowRemoteAdmin",  "CustomDescription",
                                                     "CustomMouseOver",  "LoginChime"};
    // Each pair is the name in the source and the name in the destination. The source gets the
    // first; the anchor's CASE turns it into the second and keeps the value.
    static const std::array<std::pair<const char *, const char *>, 7> renames{{
        {"CustomCaption", "CustomField1"},
        {"InternetIP", "InternetURL"},
        {"LogRemote", "LogAdmin"},
        {"MaxFPConnections", "MaxHTTPConnections"},
        {"MaxFPConnectionsIP", "MaxHTTPConnectionsIP"},
        {"TableTextColorBack", "TableTextColorOff"},
        {"TableTextColorTop", "TableTextColorOn"},
    }};
    // The alphabet has no "-", so the first one in the value is the one after "reports". With 40
    // characters the text stays under the limit of 64, and the digest covers all of it.
    const std::string apiSecret = Digits(rnd, 40, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789&%!");
    const std::string apiValue = "reports-" + apiSecret;

    // The 16 are the 8 skipped names, the 7 renamed ones and APIHash; the 4 make sure that some
    // ordinary settings follow even at the smallest scale.
    const std::uint64_t total = std::max<std::uint64_t>(Count(10000, ctx.Scale), 16 + 4);
    std::vector<std::pair<std::string, V>> rows;
    for (const char *name : skipped)
        rows.emplace_back(name, V::T(Words(rnd, rnd.Between(1, 3), TCharset::Utf8)));
    for (const auto &rename : renames)
        rows.emplace_back(rename.first, V::T(Words(rnd, rnd.Between(1, 3), TCharset::Utf8)));
    rows.emplace_back("APIHash", V::T(apiValue));
    // Counting goes on from the rows already there, so the first name is "Setting000016". The
    // number makes each name unique; six digits are a minimum width, and larger numbers simply
    // take more.
    for (std::uint64_t i = rows.size(); i < total; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Setting%06llu", static_cast<unsigned long long>(i));
        // One draw sets the form of the value: 0 to 2 a number, 3 NULL, 4 Yes or No, 5 to 9 words.
        // A number bound here is still stored as text, because the column has the type TEXT.
        const int kind = rnd.Between(0, 9);
        rows.emplace_back(name, kind < 3   ? V::I(rnd.Between(0, 100000))
                                : kind < 4 ? V::N()
                                : kind < 5 ? V::T(rnd.Chance(50) ? "Yes" : "No")
                                           : V::T(Words(rnd, rnd.Between(1, 6), TCharset::Utf8, 8, 20)));
    }
    // A Fisher-Yates shuffle, which spreads the special names among the ordinary ones. There are
    // at least 20 rows, so the size minus 1 cannot wrap around.
    for (std::size_t i = rows.size() - 1; i > 0; --i)
        std::swap(rows[i], rows[rnd.Below(std::uint32_t(i + 1))]);

    TDatabase db(ctx.V6 / "System.db");
    db.Exec("CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT); BEGIN;");
    StageRows(db, ctx.Order, "Settings");
    {
        // The block finalises the insert before the rows are sorted and the temporary table is
        // dropped.
        TInsert insert(db, "INSERT INTO Settings (Property, Value) VALUES (?, ?)");
        for (const auto &row : rows)
            insert.Run({V::T(row.first), row.second});
    }
    SortRows(db, ctx.Order, "Settings", "Property");
    db.Exec("COMMIT;");

    // APIHash keeps its text up to the first "-"; the rest (at most 64
    // characters, all ASCII here) is replaced by its SHA-256 digest.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(apiSecret.substr(0, 64)), QCryptographicHash::Sha256)
            .toHex()
            .toUpper();
    // Builds a CASE with one branch for each renamed property, for example WHEN 'internetip' THEN
    // 'InternetURL'. Both sides are in lower case, so the comparison ignores the case of ASCII
    // letters. Other names, APIHash among them, fall through to ELSE and stay as they are.
    std::string nameCase = "CASE lower(Property)";
    for (const auto &rename : renames)
        nameCase += std::string(" WHEN ") + SqlQuote(QByteArray(rename.first).toLower().toStdString()) + " THEN " +
                    SqlQuote(rename.second);
    nameCase += " ELSE " + AsText("Property") + " END";
    std::string skippedList;
    for (const char *name : skipped)
        skippedList += (skippedList.empty() ? "" : ", ") + SqlQuote(QByteArray(name).toLower().toStdString());

    // The inner query leaves out the skipped names and gives the rest their new ones; the outer
    // one then tests the new name. The digest was worked out above and goes in as a literal, so
    // the script has no hash to compute. OR IGNORE keeps the first row if two source rows end up
    // with the same name.
    std::string sql = ScriptHead((ctx.V6 / "System.db").string());
    sql += "CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT);\n"
           "INSERT OR IGNORE INTO Settings (Property, Value)\n"
           "  SELECT Name, CASE WHEN Name = 'APIHash' THEN " +
           SqlQuote("reports-" + digest.toStdString()) +
           " ELSE Value END\n"
           "  FROM (SELECT " + nameCase + " AS Name, " + AsText("Value") +
           " AS Value\n"
           "        FROM v6.Settings WHERE lower(Property) NOT IN (" + skippedList + "));\n"
           "COMMIT;\n";
    WriteScript(ctx.Anchor / "system.sql", sql);
}

// ---------------------------------------------------------------------------
// Language.db

void MakeLanguage(const TContext &ctx)
{
    TRandom rnd = ctx.Random(2);
    static const std::array<const char *, 8> screens{"Lobby", "Table", "Chat", "Cashier", "Tourney", "Menu", "Help",
                                                     "Error"};
    const std::uint64_t total = Count(1000000, ctx.Scale);
    TDatabase db(ctx.V6 / "Language.db");
    db.Exec("CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, "
            "Lang5 TEXT); BEGIN;");
    StageRows(db, ctx.Order, "Language");
    // Held by pointer so that it can be finalised before the rows are sorted, without putting the
    // long loop into a block of its own.
    auto insert = std::make_unique<TInsert>(db, "INSERT INTO Language VALUES (?, ?, ?, ?, ?, ?)");
    std::vector<V> values(6);
    for (std::uint64_t i = 0; i < total; ++i) {
        // The running number makes the key unique whatever screen and word are drawn, as no word
        // in the pool ends in a digit. The first rows look like "Chat.river0".
        values[0] = V::T(std::string(rnd.Pick(screens)) + "." + rnd.Pick(AsciiWords) + std::to_string(i));
        // In about 2 rows of 100 the five languages hold the same number instead of words. It is
        // bound as an integer, and the TEXT columns store it as text.
        if (rnd.Chance(2)) {
            const long long number = rnd.Between(1, 5000);
            for (int k = 1; k <= 5; ++k)
                values[std::size_t(k)] = V::I(number);
        } else {
            // The first language always has a text, with about one non-ASCII word in 40. The other
            // four have about one in 6, and are NULL in 3 cases of 100. The test on k comes first,
            // so the first language uses no draw for it.
            for (int k = 1; k <= 5; ++k)
                values[std::size_t(k)] = (k > 1 && rnd.Chance(3))
                                             ? V::N()
                                             : V::T(Words(rnd, rnd.Between(1, 8), TCharset::Utf8, k == 1 ? 40 : 6, 40));
        }
        insert->Run(values);
    }
    insert.reset();
    SortRows(db, ctx.Order, "Language", "Property");
    db.Exec("COMMIT;");

    // The source's NULLs have to arrive as empty texts, so each column goes through AsText rather
    // than being copied with a star.
    std::string sql = ScriptHead((ctx.V6 / "Language.db").string());
    sql += "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, "
           "Lang5 TEXT);\n"
           "INSERT OR IGNORE INTO Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5)\n"
           "  SELECT " + AsText("Property") + ", " + AsText("Lang1") + ", " + AsText("Lang2") + ", " +
           AsText("Lang3") + ", " + AsText("Lang4") + ", " + AsText("Lang5") +
           " FROM v6.Language;\n"
           "COMMIT;\n";
    WriteScript(ctx.Anchor / "language.sql", sql);
}

// ---------------------------------------------------------------------------
// Accounts.db

const std::array<const char *, 37> V6PlayerColumns{
    "Player",      "AdminProfile", "Title",       "Level",       "RealName",       "PasswordHash", "Gender",
    "Location",    "Balance",      "Balance2",    "LastReset",   "LastReset2",     "Permissions",  "Tickets",
    "ChipsTransfer", "ChipsTransfer2", "ChipsAccept", "ChipsAccept2", "Suspend",   "Chat",         "ChatColor1",
    "ChatColor2",  "FirstLogin",   "LastLogin",   "Logins",      "Email",          "ValCode",      "Avatar",
    "AvatarFile",  "Custom",       "Note",        "ERake",       "ERake2",         "PRake",        "PRake2",
    "TFees",       "TFees2",
};

// Gives the columns both of the table that the anchor creates and of the insert that fills it.
// Against the 37 of the source, Creator is new and Custom has become Custom1 to Custom5: 37 + 1 +
// 4 = 42.
const std::array<const char *, 42> V7PlayerColumns{
    "Player",     "Creator",    "AdminProfile", "Title",        "Level",         "RealName",    "PasswordHash",
    "Gender",     "Location",   "Balance",      "Balance2",     "LastReset",     "LastReset2",  "Permissions",
    "Tickets",    "ChipsTransfer", "ChipsTransfer2", "ChipsAccept", "ChipsAccept2", "Suspend",   "Chat",
    "ChatColor1", "ChatColor2", "FirstLogin",   "LastLogin",    "Logins",        "Email",       "ValCode",
    "Avatar",     "AvatarFile", "Custom1",      "Custom2",      "Custom3",       "Custom4",     "Custom5",
    "Note",       "ERake",      "ERake2",       "PRake",        "PRake2",        "TFees",       "TFees2",
};

void MakeAccounts(const TContext &ctx)
{
    TRandom rnd = ctx.Random(3);
    static const std::array<const char *, 6> profiles{"Manager", "Support", "Host", "Cashier", "Moderator", "Owner"};
    static const std::array<const char *, 6> permissions{"Accounts", "Chat", "Tables", "Cashier", "Logs", "Bans"};
    static const std::array<const char *, 8> first{"Ada", "Sam", "Renée", "Jörg", "Li", "Ana", "Tom", "Zoë"};
    static const std::array<const char *, 8> last{"Marlow", "Quinn", "Duval", "Brandt", "Møller", "García", "O'Neil",
                                                  "Novák"};

    TDatabase db(ctx.V6 / "Accounts.db");
    // The first column becomes the primary key and the others plain text, in the order of
    // V6PlayerColumns.
    std::string players = "CREATE TABLE Players (";
    for (std::size_t i = 0; i < V6PlayerColumns.size(); ++i)
        players += std::string(i ? ", " : "") + V6PlayerColumns[i] + (i ? " TEXT" : " TEXT PRIMARY KEY");
    players += ")";
    db.Exec("CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT);"
            "CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT);" +
            players + "; BEGIN;");
    for (const char *table : {"House", "Admin", "Players"})
        StageRows(db, ctx.Order, table);

    {
        TInsert house(db, "INSERT INTO House VALUES (?, ?)");
        const std::uint64_t n = Count(5000, ctx.Scale);
        for (std::uint64_t i = 0; i < n; ++i)
            house.Run({V::T(std::string(rnd.Pick(AsciiWords)) + "." + std::to_string(i)),
                       rnd.Chance(5) ? V::N() : V::T(Money(rnd, 100000))});
    }
    {
        TInsert admin(db, "INSERT INTO Admin VALUES (?, ?)");
        const std::uint64_t n = Count(5000, ctx.Scale);
        for (std::uint64_t i = 0; i < n; ++i) {
            // Each permission is drawn separately, so the list keeps their order in the array, has
            // no repeats and may be empty: "Chat,Logs", or nothing.
            std::string value;
            for (const char *p : permissions)
                if (rnd.Chance(40))
                    value += (value.empty() ? "" : ",") + std::string(p);
            admin.Run({V::T(std::string(rnd.Pick(profiles)) + std::to_string(i)), V::T(value)});
        }
    }
    {
        // One placeholder for each column of the source table. The insert names no columns, so the
        // values are matched by position alone.
        std::string sql = "INSERT INTO Players VALUES (?";
        for (std::size_t i = 1; i < V6PlayerColumns.size(); ++i)
            sql += ", ?";
        TInsert insert(db, sql + ")");
        const std::uint64_t n = Count(200000, ctx.Scale);
        std::vector<V> v;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::string name = Name(i);
            std::string perms;
            for (const char *p : permissions)
                if (rnd.Chance(15))
                    perms += (perms.empty() ? "" : ",") + std::string(p);
            const bool staff = rnd.Chance(3);
            // The 37 values have to follow V6PlayerColumns exactly, as a value in the wrong place
            // would still be accepted by a text column. Draws nest: 45 of 100 are "Male", 80 of
            // 100 of the other 55 are "Female", that is 44, and 11 stay empty. Title, ValCode and
            // Note can be NULL as well as empty or filled.
            v = {
                V::T(name),
                V::T(staff ? rnd.Pick(profiles) : ""),
                rnd.Chance(5) ? V::N() : V::T(rnd.Chance(70) ? "" : Words(rnd, rnd.Between(1, 3), TCharset::Utf8)),
                V::T(std::to_string(rnd.Between(1, 5))),
                V::T(std::string(rnd.Pick(first)) + " " + rnd.Pick(last)),
                V::T(Digits(rnd, 64)),
                V::T(rnd.Chance(45) ? "Male" : rnd.Chance(80) ? "Female" : ""),
                V::T(rnd.Pick(Cities)),
                V::T(Money(rnd, 50000)),
                V::T("0"),
                V::T(rnd.Chance(30) ? Date(rnd) : ""),
                V::T(""),
                V::T(perms),
                V::T(std::to_string(rnd.Between(0, 9))),
                V::T(rnd.Chance(50) ? "Yes" : "No"),
                V::T("No"),
                V::T("Yes"),
                V::T("No"),
                V::T(rnd.Chance(2) ? Date(rnd) : ""),
                V::T(rnd.Chance(90) ? "Yes" : "No"),
                V::T(rnd.Pick(Colors)),
                V::T("#FFFFFF"),
                V::T(Date(rnd)),
                V::T(Date(rnd)),
                V::T(std::to_string(rnd.Between(1, 5000))),
                V::T(name + "@mail.example"),
                rnd.Chance(5) ? V::N() : V::T(rnd.Chance(80) ? "" : Digits(rnd, 8)),
                V::T(std::to_string(rnd.Between(0, 60))),
                V::T(rnd.Chance(90) ? "" : "avatars/" + name + ".png"),
                V::T("M-" + std::to_string(100000 + i)),
                rnd.Chance(60) ? V::N() : V::T(Words(rnd, rnd.Between(2, 12), TCharset::Utf8, 10, 30)),
                V::T(Money(rnd, 500)),
                V::T("0"),
                V::T(Money(rnd, 200)),
                V::T("0"),
                V::T(std::to_string(rnd.Between(0, 300))),
                V::T("0"),
            };
            insert.Run(v);
        }
    }
    SortRows(db, ctx.Order, "House", "Name");
    SortRows(db, ctx.Order, "Admin", "Name");
    SortRows(db, ctx.Order, "Players", "Player");
    db.Exec("COMMIT;");

    std::string sql = ScriptHead((ctx.V6 / "Accounts.db").string());
    sql += "CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT);\nCREATE TABLE Players (";
    for (std::size_t i = 0; i < V7PlayerColumns.size(); ++i)
        sql += std::string(i ? ", " : "") + V7PlayerColumns[i] + (i ? " TEXT" : " TEXT PRIMARY KEY");
    sql += ");\nCREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT);\n";
    for (const char *table : {"House", "Admin"})
        sql += std::string("INSERT OR IGNORE INTO ") + table + " (Name, Value) SELECT " + AsText("Name") + ", " +
               AsText("Value") + " FROM v6." + table + ";\n";
    std::string columns;
    std::string values;
    // Names and values grow in the same pass, so their positions agree. Creator and Custom2 to
    // Custom5 have no source and become empty, Custom1 takes Custom, and Suspend gets a fixed date
    // whatever the source holds. The remaining columns are copied under their own names.
    for (const char *column : V7PlayerColumns) {
        const std::string c = column;
        columns += (columns.empty() ? "" : ", ") + c;
        std::string value;
        if (c == "Creator" || c == "Custom2" || c == "Custom3" || c == "Custom4" || c == "Custom5")
            value = "''";
        else if (c == "Suspend")
            value = "'0000-00-00 00:00'";
        else if (c == "Custom1")
            value = AsText("Custom");
        else
            value = AsText(c);
        values += (values.empty() ? "" : ", ") + value;
    }
    sql += "INSERT OR IGNORE INTO Players (" + columns + ")\n  SELECT " + values + " FROM v6.Players;\nCOMMIT;\n";
    WriteScript(ctx.Anchor / "accounts.sql", sql);
}

// ---------------------------------------------------------------------------
// PlayerNotes.db

void MakeNotes(const TContext &ctx)
{
    TRandom rnd = ctx.Random(4);
    constexpr int notesPerAuthor = 50;
    const std::uint64_t total = Count(1000000, ctx.Scale);
    TDatabase db(ctx.V6 / "PlayerNotes.db");
    db.Exec("CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT, "
            "PRIMARY KEY (Author, Subject)); BEGIN;");
    StageRows(db, ctx.Order, "Notes");
    auto insert = std::make_unique<TInsert>(db, "INSERT INTO Notes VALUES (?, ?, ?, ?, ?)");
    for (std::uint64_t j = 0; j < total; ++j) {
        // Fifty notes in a row share an author, and their subjects are fifty consecutive indexes,
        // so no pair of author and subject occurs twice, as the primary key demands. Note 120
        // belongs to author 2, "Mika2", and its subject is index 2 * 31 + 1 + 20 = 83, "Rentor83".
        const std::uint64_t author = j / notesPerAuthor;
        const std::string subject = Name(author * 31 + 1 + j % notesPerAuthor);
        const std::string color = rnd.Chance(30) ? "" : rnd.Pick(Colors);
        const std::string chat = rnd.Chance(80) ? "Yes" : "No";
        const std::string note = TextOfBytes(rnd, std::size_t(rnd.Between(20, 2000)));
        insert->Run({V::T(Name(author)), V::T(subject), V::T(color), V::T(chat), V::T(note)});
    }
    insert.reset();
    SortRows(db, ctx.Order, "Notes", "Author, Subject");
    db.Exec("COMMIT;");

    // The finished rows, in the order of the source's rows, each note in its
    // stored form: written from the source once it is in its order, so that
    // no second copy of the notes waits to be sorted.
    TDatabase rowsDb(ctx.Anchor / "notes-rows.db");
    // No primary key here, so SQLite builds no index for rows that are merely read through once;
    // the anchor's own table has the key.
    rowsDb.Exec("CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT); BEGIN;");
    auto rows = std::make_unique<TInsert>(rowsDb, "INSERT INTO Notes VALUES (?, ?, ?, ?, ?)");
    sqlite3_stmt *read = nullptr;
    // Naming main makes sure that the file's table is read, and the rowid order is the order in
    // which its rows were stored, shuffled or sorted.
    if (sqlite3_prepare_v2(db.Handle(), "SELECT Author, Subject, Color, Chat, Note FROM main.Notes ORDER BY rowid", -1,
                           &read, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db.Handle()));
    // The text is asked for before its length, so the length is that of the UTF-8 form. The bytes
    // are copied because SQLite's pointer holds only until the next step. A NULL would give the
    // empty string.
    const auto text = [read](int column) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(read, column));
        return bytes ? std::string(bytes, std::size_t(sqlite3_column_bytes(read, column))) : std::string();
    };
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(read)) == SQLITE_ROW)
        rows->Run({V::T(text(0)), V::T(text(1)), V::T(text(2)), V::T(text(3)), V::T(EncodeNote(text(4)))});
    // The statement is released before the result is examined, so the exception below does not
    // leave it open. The loop ends on an error as well as at the last row; only SQLITE_DONE means
    // that the notes were read to the end.
    sqlite3_finalize(read);
    if (step != SQLITE_DONE)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db.Handle()));
    rows.reset();
    rowsDb.Exec("COMMIT;");

    // The name v6 in this script stands for the database of finished rows, not for the source
    // PlayerNotes.db, so the notes are copied without any conversion. Settings and Transactions
    // belong to the destination's schema and stay empty.
    std::string sql = ScriptHead((ctx.Anchor / "notes-rows.db").string());
    sql += "CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT, "
           "PRIMARY KEY (Author, Subject));\n"
           "CREATE TABLE Settings (Player TEXT PRIMARY KEY, Value TEXT);\n"
           "CREATE TABLE Transactions (Date TEXT, Player TEXT, Currency TEXT, Change TEXT, Balance TEXT, "
           "Source TEXT);\n"
           "CREATE INDEX Date_Player ON Transactions (Date, Player);\n"
           "INSERT OR IGNORE INTO Notes (Author, Subject, Color, Chat, Note)\n"
           "  SELECT Author, Subject, Color, Chat, Note FROM v6.Notes;\n"
           "COMMIT;\n";
    WriteScript(ctx.Anchor / "notes.sql", sql);
}

// ---------------------------------------------------------------------------
// The XML files.

std::string ImportScript(const std::string &schema, const fs::path &rows, const std::string &table)
{
    // The schema is given without its semicolon. The dot command needs a line to itself, and it
    // runs inside the transaction that ScriptHead opened. The table exists by then, so the first
    // row of the file is taken as data, not as column names.
    return ScriptHead() + schema + ";\n.import --ascii " + SqlQuote(rows.string()) + " " + table + "\nCOMMIT;\n";
}

const char *const GamesSchema = "CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)";

// A value for a text element, with markup characters and now and then a line
// break; returned decoded (UTF-8).
std::string Description(TRandom &rnd, TCharset charset)
{
    // About one text in 20 has a second line after CR LF. XmlEscape writes the break as two
    // character references and AppendJson as \r\n, so the file and the finished row stand for the
    // same value.
    std::string text = Words(rnd, rnd.Between(3, 14), charset, 6, 10);
    if (rnd.Chance(5))
        text += "\r\n" + Words(rnd, rnd.Between(2, 6), charset, 6, 10);
    return text;
}

void MakeRingGames(const TContext &ctx)
{
    TRandom rnd = ctx.Random(5);
    const std::uint64_t total = Count(100000, ctx.Scale);
    TXmlWriter xml(ctx.V6 / "RingGames.xml", TCharset::Utf8);
    TRowWriter rows(ctx.Anchor / "ring.rows");
    // Refers to the two writers above it. The declaration and the root tag are written before the
    // first Begin and so go straight to the file in either order.
    TRecordOrder order(xml, rows, ctx.Order);
    xml.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    xml.Line("<RingGames>");
    std::vector<std::pair<const char *, std::string>> elements;
    std::string json;
    for (std::uint64_t i = 0; i < total; ++i) {
        // The small blind fixes the other stakes: with 5, the big blind is 10, the minimum buy-in
        // 200 and the maximum 1000. An ante is half of it in whole numbers, so 25 gives 12 and 1
        // gives 0.
        const int sb = rnd.Pick(std::array<int, 6>{1, 2, 5, 10, 25, 50});
        const char *game = rnd.Pick(GameNames);
        // The running number at the end makes the key unique, for example "Razz 5/10 #7".
        const std::string id = std::string(game) + " " + std::to_string(sb) + "/" + std::to_string(sb * 2) + " #" +
                               std::to_string(i + 1);
        const auto yesNo = [&](int percent) { return std::string(rnd.Chance(percent) ? "Yes" : "No"); };
        // The values are kept unescaped, and both outputs are made from this one list: XmlEscape
        // for the file, WriteJsonObject for the row. The members of the JSON object therefore
        // follow the order of the XML elements.
        elements = {
            {"GameID", id},
            {"Game", game},
            {"Seats", std::to_string(rnd.Between(2, 10))},
            {"SmallBlind", std::to_string(sb)},
            {"BigBlind", std::to_string(sb * 2)},
            {"Ante", rnd.Chance(80) ? "0" : std::to_string(sb / 2)},
            {"MinBuyIn", std::to_string(sb * 40)},
            {"MaxBuyIn", std::to_string(sb * 200)},
            {"DefaultBuyIn", std::to_string(sb * 100)},
            {"RakePercent", std::to_string(rnd.Between(0, 10))},
            {"RakeCap", std::to_string(rnd.Between(0, 5) * sb)},
            {"RakeMinPot", std::to_string(sb * 10)},
            {"TurnClock", std::to_string(rnd.Between(10, 60))},
            {"TimeBank", std::to_string(rnd.Between(0, 120))},
            {"TimeBankRefill", std::to_string(rnd.Between(0, 30))},
            {"DupeIPs", yesNo(10)},
            {"RatholeMinutes", std::to_string(rnd.Between(0, 120))},
            {"SitoutMinutes", std::to_string(rnd.Between(5, 30))},
            {"SitoutRelaxed", yesNo(30)},
            {"Password", rnd.Chance(95) ? "" : Digits(rnd, 8, "abcdefghijklmnopqrstuvwxyz0123456789")},
            {"Private", yesNo(5)},
            {"PermPlay", rnd.Chance(80) ? "" : "Members"},
            {"PermObserve", ""},
            {"PermPlayerChat", yesNo(90)},
            {"PermObserverChat", yesNo(50)},
            {"Currency", rnd.Chance(90) ? "Primary" : "Secondary"},
            {"HighHand", rnd.Chance(80) ? "0" : Money(rnd, 500)},
            {"AutoStart", yesNo(50)},
            {"Bots", "0"},
            {"Description", Description(rnd, TCharset::Utf8)},
        };
        order.Begin();
        xml.Line("  <RingGame>");
        // Whether quotes are written as entities is drawn anew for each element. Both forms read
        // back as the same text, so the finished row does not depend on it.
        for (const auto &[name, value] : elements)
            xml.Element("    ", name, XmlEscape(value, rnd.Chance(50)));
        WriteJsonObject(json, elements);
        xml.Line("  </RingGame>");
        rows.Row({id, json});
        order.End(id);
    }
    // The held records have to be written before the root element is closed.
    order.Finish();
    xml.Line("</RingGames>");
    xml.Close();
    rows.Close();
    WriteScript(ctx.Anchor / "ring.sql", ImportScript(GamesSchema, ctx.Anchor / "ring.rows", "Games"));
}

void MakeTournaments(const TContext &ctx)
{
    TRandom rnd = ctx.Random(6);
    const std::uint64_t total = Count(100000, ctx.Scale);
    TXmlWriter xml(ctx.V6 / "Tournaments.xml", TCharset::Cp1252);
    TRowWriter rows(ctx.Anchor / "tournaments.rows");
    TRecordOrder order(xml, rows, ctx.Order);
    xml.Line("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    xml.Line("<Tournaments>");
    static const std::array<const char *, 6> titles{"Sunday Special", "Turbo SNG", "Freeroll", "Deepstack",
                                                    "Night Owl",      "Café Classic"};
    // Here the file and the row differ: elements is what the XML file holds, members what the
    // destination stores, with some names and values changed.
    std::vector<std::pair<std::string, std::string>> elements;
    std::vector<std::pair<std::string, std::string>> members;
    std::string json;
    for (std::uint64_t i = 0; i < total; ++i) {
        const std::string id = std::string(rnd.Pick(titles)) + " #" + std::to_string(i + 1);
        const int seats = rnd.Between(2, 10);
        const int tables = rnd.Between(1, 100);
        // These three elements are missing from some records, which makes the import use its
        // defaults. The numbers of seats and tables are drawn in any case, so leaving an element
        // out does not change the draws that follow.
        const bool hasSeats = !rnd.Chance(5);
        const bool hasTables = !rnd.Chance(10);
        const bool hasPropChop = !rnd.Chance(20);
        const std::string chop = rnd.Chance(50) ? "Yes" : "No";
        const std::string propChop = rnd.Chance(50) ? "0" : "1";
        const auto yesNo = [&](int percent) { return std::string(rnd.Chance(percent) ? "Yes" : "No"); };
        const int buyIn = rnd.Pick(std::array<int, 6>{0, 5, 10, 50, 100, 500});
        elements.clear();
        elements.emplace_back("GameID", id);
        elements.emplace_back("Game", rnd.Pick(GameNames));
        elements.emplace_back("Description", Description(rnd, TCharset::Cp1252));
        if (hasSeats)
            elements.emplace_back("Seats", std::to_string(seats));
        if (hasTables)
            elements.emplace_back("Tables", std::to_string(tables));
        elements.emplace_back("BuyIn", std::to_string(buyIn));
        elements.emplace_back("EntryFee", std::to_string(buyIn / 10));
        elements.emplace_back("Rebuys", std::to_string(rnd.Between(0, 3)));
        elements.emplace_back("RebuyCost", std::to_string(buyIn));
        elements.emplace_back("AddOn", yesNo(30));
        elements.emplace_back("AddOnCost", std::to_string(buyIn));
        elements.emplace_back("StartingChips", std::to_string(rnd.Between(1, 50) * 500));
        elements.emplace_back("StartTime", Date(rnd));
        elements.emplace_back("StartMin", std::to_string(rnd.Between(2, 100)));
        elements.emplace_back("Recur", rnd.Pick(std::array<const char *, 4>{"None", "Daily", "Weekly", "Hourly"}));
        elements.emplace_back("Blinds", "10/20 15/30 25/50 50/100 100/200");
        elements.emplace_back("BlindLevels", std::to_string(rnd.Between(10, 30)));
        elements.emplace_back("LevelMinutes", std::to_string(rnd.Between(3, 20)));
        elements.emplace_back("BreakMinutes", std::to_string(rnd.Between(0, 10)));
        elements.emplace_back("BreakInterval", std::to_string(rnd.Between(30, 90)));
        elements.emplace_back("Payout", "50 30 20");
        elements.emplace_back("PayoutTickets", rnd.Chance(90) ? "" : "Sunday Special");
        elements.emplace_back("StopOnChop", chop);
        if (hasPropChop)
            elements.emplace_back("PropChop", propChop);
        elements.emplace_back("TurnClock", std::to_string(rnd.Between(10, 60)));
        elements.emplace_back("TimeBank", std::to_string(rnd.Between(0, 120)));
        elements.emplace_back("LateReg", std::to_string(rnd.Between(0, 60)));
        elements.emplace_back("Password", rnd.Chance(95) ? "" : Digits(rnd, 8, "abcdefghijklmnopqrstuvwxyz"));
        elements.emplace_back("Private", yesNo(5));
        elements.emplace_back("Currency", rnd.Chance(90) ? "Primary" : "Secondary");

        order.Begin();
        xml.Line("  <Tournament>");
        members.clear();
        // Writes the elements and builds the members in one pass. Tables becomes MaxEntrants and
        // StopOnChop becomes AutoChop, each in its old place with a value that is corrected below;
        // PropChop goes to the file but not to the row.
        for (const auto &[name, value] : elements) {
            xml.Element("    ", name, XmlEscape(value, rnd.Chance(50)));
            if (name == "Tables")
                members.emplace_back("MaxEntrants", value);
            else if (name == "StopOnChop")
                members.emplace_back("AutoChop", value);
            else if (name != "PropChop")
                members.emplace_back(name, value);
        }
        xml.Line("  </Tournament>");
        // Seats times tables, with 9 seats or 1 table where the element is missing. 6 seats and 20
        // tables give 120; without the seats it is 180, and with neither it is 9.
        const std::string maxEntrants = std::to_string((hasSeats ? seats : 9) * (hasTables ? tables : 1));
        if (hasTables) {
            for (auto &member : members)
                if (member.first == "MaxEntrants")
                    member.second = maxEntrants;
        } else {
            // With no Tables element there is no place to take over, so the member comes last in
            // the object. The order matters, because the finished row is compared as text.
            members.emplace_back("MaxEntrants", maxEntrants);
        }
        // "No" stays as it is. "Yes" becomes "Equal" when PropChop is there and is 0, and "50/50"
        // when it is 1 or missing.
        if (chop == "Yes")
            for (auto &member : members)
                if (member.first == "AutoChop")
                    member.second = hasPropChop && propChop == "0" ? "Equal" : "50/50";
        WriteJsonObject(json, members);
        rows.Row({id, json});
        order.End(id);
    }
    order.Finish();
    xml.Line("</Tournaments>");
    xml.Close();
    rows.Close();
    WriteScript(ctx.Anchor / "tournaments.sql", ImportScript(GamesSchema, ctx.Anchor / "tournaments.rows", "Games"));
}

void MakeBuddyLists(const TContext &ctx)
{
    TRandom rnd = ctx.Random(7);
    const std::uint64_t lists = Count(100000, ctx.Scale);
    const std::uint64_t bigList = Count(1000000, ctx.Scale);
    TXmlWriter xml(ctx.V6 / "BuddyLists.xml", TCharset::Utf8);
    TRowWriter rows(ctx.Anchor / "buddies.rows");
    TRecordOrder order(xml, rows, ctx.Order);
    xml.Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    xml.Line("<BuddyLists>");
    std::string json;
    // Six names in ten are plain; the others, one in ten each, bring an address, an ampersand,
    // quotes around a non-ASCII word, or a wide word in front. Names are drawn from a million, so
    // a list may hold the same buddy twice, and both are kept.
    const auto buddy = [&]() -> std::string {
        const std::string name = Name(rnd.Below(1000000));
        switch (rnd.Below(10)) {
        case 0: return name + "@mail.example";
        case 1: return name + " & " + Name(rnd.Below(1000000));
        case 2: return name + " \"" + rnd.Pick(LatinWords) + "\"";
        case 3: return std::string(rnd.Pick(WideWords)) + name;
        default: return name;
        }
    };
    // Each buddy goes to the file and to the JSON array in the same step, so that nothing but the
    // finished array is held for a list, however long. In the sorted order the XML text of the
    // list is held too.
    const auto writeList = [&](const std::string &name, std::uint64_t count) {
        order.Begin();
        xml.Line("  <List>");
        xml.Element("    ", "Name", XmlEscape(name, rnd.Chance(50)));
        json = "[";
        for (std::uint64_t k = 0; k < count; ++k) {
            const std::string value = buddy();
            xml.Element("    ", "Buddy", XmlEscape(value, rnd.Chance(50)));
            if (k)
                json += ',';
            AppendJson(json, value);
        }
        json += ']';
        xml.Line("  </List>");
        rows.Row({name, json});
        order.End(name);
    };
    for (std::uint64_t i = 0; i < lists; ++i) {
        // The one very long list stands in the middle of the file, in addition to the others. With
        // a single list, half of it is 0, so the long one is still written, before it.
        if (i == lists / 2)
            writeList("Everyone & everybody", bigList);
        const std::string owner = Name(i);
        writeList(rnd.Chance(20) ? owner + "'s table mates" : "Friends of " + owner, 10);
    }
    order.Finish();
    xml.Line("</BuddyLists>");
    xml.Close();
    rows.Close();
    WriteScript(ctx.Anchor / "buddies.sql",
                ImportScript("CREATE TABLE Emails (Name TEXT PRIMARY KEY, List TEXT)", ctx.Anchor / "buddies.rows",
                             "Emails"));
}

// Blacklist.xml has no key: its entries are in the same order in both orders.
void MakeBlacklist(const TContext &ctx)
{
    TRandom rnd = ctx.Random(8);
    const std::uint64_t total = Count(1000000, ctx.Scale);
    TXmlWriter xml(ctx.V6 / "Blacklist.xml", TCharset::Cp1252);
    TRowWriter rows(ctx.Anchor / "blacklist.rows");
    xml.Line("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    xml.Line("<Blacklists>");
    static const std::array<const char *, 3> matches{"Player", "IP", "PC"};
    std::array<std::string, 6> fields;
    static const std::array<const char *, 6> tags{"Date", "Player", "IP", "PC", "Match", "Note"};
    // Each entry needs six fields for the row but may have fewer elements in the file. The date is
    // always there; player, address, computer and note are empty in part of the entries.
    for (std::uint64_t i = 0; i < total; ++i) {
        fields[0] = Date(rnd);
        fields[1] = rnd.Chance(80) ? Name(rnd.Below(1000000)) : "";
        fields[2] = rnd.Chance(90) ? std::to_string(rnd.Between(1, 223)) + "." + std::to_string(rnd.Between(0, 255)) +
                                         "." + std::to_string(rnd.Between(0, 255)) + "." +
                                         std::to_string(rnd.Between(1, 254))
                                   : "";
        fields[3] = rnd.Chance(50) ? Digits(rnd, 4) + "-" + Digits(rnd, 4) : "";
        fields[4] = rnd.Pick(matches);
        // Escaped at this point rather than when the element is written, because the row has to
        // hold the same entities as the file. Quotes stay as they are.
        fields[5] = rnd.Chance(70) ? XmlEscape(Words(rnd, rnd.Between(2, 10), TCharset::Cp1252, 8, 12), false) : "";
        xml.Line("  <Blacklist>");
        // An empty field has no element in the file but keeps its place as an empty text in the
        // row. The file gets Windows-1252 from its writer, while the row stays in UTF-8.
        for (std::size_t k = 0; k < fields.size(); ++k)
            if (!fields[k].empty() || k == 0)
                xml.Element("    ", tags[k], fields[k]);
        xml.Line("  </Blacklist>");
        // Stored as written between the tags: entities stay as they are.
        rows.Row({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
    xml.Line("</Blacklists>");
    xml.Close();
    rows.Close();
    WriteScript(ctx.Anchor / "blacklist.sql",
                ImportScript("CREATE TABLE Blacklist (Date TEXT, Player TEXT, IP TEXT, PC TEXT, Match TEXT, Note TEXT)",
                             ctx.Anchor / "blacklist.rows", "Blacklist"));
}

int Usage()
{
    std::fprintf(stderr, "usage: velmora-bench-make-data [--seed N] [--scale F] [--order shuffled|sorted] "
                         "[--only KIND,...] OUT\n");
    return 2;
}
}

int main(int argc, char *argv[])
{
    std::uint64_t seed = 1;
    double scale = 1.0;
    TOrder order = TOrder::Shuffled;
    std::string only;
    std::string out;
    // An option without its value, an unknown order, an unknown option and a second folder all
    // fall through to the usage text. The commas put around the --only list let a kind be found as
    // a whole word: "ring,notes" is kept as ",ring,notes,".
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--scale" && i + 1 < argc)
            scale = std::strtod(argv[++i], nullptr);
        else if (arg == "--order" && i + 1 < argc && std::strcmp(argv[i + 1], "shuffled") == 0)
            order = TOrder::Shuffled, ++i;
        else if (arg == "--order" && i + 1 < argc && std::strcmp(argv[i + 1], "sorted") == 0)
            order = TOrder::Sorted, ++i;
        else if (arg == "--only" && i + 1 < argc)
            only = "," + std::string(argv[++i]) + ",";
        else if (!arg.empty() && arg[0] != '-' && out.empty())
            out = arg;
        else
            return Usage();
    }
    // Written as a negation so that a scale that is not a number is refused too, along with zero
    // and negative ones. Text that strtod cannot read gives 0 and ends here as well.
    if (out.empty() || !(scale > 0))
        return Usage();

    try {
        // Made absolute before the scripts are written, since they contain these paths.
        const fs::path root = fs::absolute(out);
        TContext ctx{seed, scale, order, root / "v6", root / "anchor"};
        fs::create_directories(ctx.V6);
        fs::create_directories(ctx.Anchor);
        const std::pair<const char *, void (*)(const TContext &)> makers[] = {
            {"system", MakeSystem},   {"language", MakeLanguage},       {"accounts", MakeAccounts},
            {"notes", MakeNotes},     {"ring", MakeRingGames},          {"tournaments", MakeTournaments},
            {"buddies", MakeBuddyLists}, {"blacklist", MakeBlacklist},
        };
        for (const auto &[kind, make] : makers) {
            // An empty list means all kinds. A name in the list that matches no kind is passed
            // over without a message.
            if (!only.empty() && only.find("," + std::string(kind) + ",") == std::string::npos)
                continue;
            make(ctx);
        }
    } catch (const std::exception &error) {
        // The first failure ends the run, and the remaining kinds are not made. Files already
        // written stay where they are, so the exit code tells whether the folder is complete.
        std::fprintf(stderr, "velmora-bench-make-data: %s\n", error.what());
        return 1;
    }
    return 0;
}
