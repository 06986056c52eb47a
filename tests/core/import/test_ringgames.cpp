// The ring game import: RingGames.xml to one Games row per record, every
// element a string member of the JSON object, in file order; the file read in
// pieces in any of its encodings.
#include "TestSupport.h"
#include "text/TextTestSupport.h"

#include "import/Imports.h"
#include "tests/common/StrictJson.h"
#include "host/AnsiCodePage.h"
#include "text/Unicode.h"

namespace {
// The bytes of a text in UTF-16, after its byte-order mark.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // A character beyond U+FFFF comes as two units; their order stays the same in both encodings,
    // and just the bytes inside a unit change places. U+20AC becomes 20 AC in big-endian and AC 20
    // in little-endian.
    for (const char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Xml is the source file byte for byte, with its mark and line ends; a row is the GameID, a bar
// and the JSON text of Settings.
struct TCase
{
    const char *Name;
    std::string Xml;
    std::vector<std::string> Rows;
};

// Inside a record each line gives one member. A line without a complete element still counts: an
// unclosed <X> gives X with an empty text, and an empty, blank or plain line gives a member with
// an empty name. A line that holds the opening or closing tag does nothing else, so elements
// beside the tag are lost. A record without GameID has the empty key, and a second such record is
// therefore a duplicate.
const TCase Cases[] = {
    {"worked example, indented",
     "<RingGames>\r\n  <RingGame>\r\n\t<GameID>A &amp; B</GameID>\r\n    <X>1/2</X>\r\n  </RingGame>\r\n</RingGames>\r\n",
     {"A & B|{\"GameID\":\"A & B\",\"X\":\"1\\/2\"}"}},
    {"no records", "<RingGames>\n<GameID>1</GameID>\n</RingGames>\n", {}},
    {"record without elements", "<RingGame>\n</RingGame>\n", {"|{}"}},
    {"malformed element lines",
     "<RingGame>\n<GameID>1</GameID>\n<X>abc\n\n   \nplain\n</RingGame>\n",
     {"1|{\"GameID\":\"1\",\"X\":\"\",\"\":\"\",\"\":\"\",\"\":\"\"}"}},
    {"second opening tag inside is a member",
     "<RingGame>\n<GameID>1</GameID>\n<RingGame>\n<A>a</A>\n</RingGame>\n",
     {"1|{\"GameID\":\"1\",\"RingGame\":\"\",\"A\":\"a\"}"}},
    {"tag lines only open and close",
     "<RingGame><GameID>x</GameID>\n<GameID>1</GameID>\n<B>b</B></RingGame>\n<C>c</C>\n",
     {"1|{\"GameID\":\"1\"}"}},
    {"elements between records ignored",
     "<Z>z</Z>\n<RingGame>\n<GameID>1</GameID>\n</RingGame>\n<Y>y</Y>\n<RingGame>\n<GameID>2</GameID>\n</RingGame>\n",
     {"1|{\"GameID\":\"1\"}", "2|{\"GameID\":\"2\"}"}},
    {"two GameIDs: the later is the key",
     "<RingGame>\n<GameID>1</GameID>\n<GameID>2</GameID>\n</RingGame>\n",
     {"2|{\"GameID\":\"1\",\"GameID\":\"2\"}"}},
    {"gameid is not the key", "<RingGame>\n<gameid>1</gameid>\n</RingGame>\n", {"|{\"gameid\":\"1\"}"}},
    {"RingGames neither opens nor closes",
     "<RingGames>\n<RingGame>\n<GameID>1</GameID>\n</RingGames>\n</RingGame>\n",
     {"1|{\"GameID\":\"1\",\"\\/RingGames\":\"\"}"}},
    {"spaces kept", "<RingGame>\n<X> 1 </X>\n</RingGame>\n", {"|{\"X\":\" 1 \"}"}},
    {"duplicate keys keep the first record",
     "<RingGame>\n<GameID>1</GameID>\n<A>first</A>\n</RingGame>\n"
     "<RingGame>\n<GameID>1</GameID>\n<A>second</A>\n</RingGame>\n"
     "<RingGame>\n<A>no key</A>\n</RingGame>\n<RingGame>\n<A>no key again</A>\n</RingGame>\n",
     {"1|{\"GameID\":\"1\",\"A\":\"first\"}", "|{\"A\":\"no key\"}"}},
    {"record open at the end is dropped",
     "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n<RingGame>\n<GameID>2</GameID>\n",
     {"1|{\"GameID\":\"1\"}"}},
    {"escapes and entities",
     "<RingGame>\n<Name>&lt;b&gt; &quot;Hi&quot; &#10;\\ \x01</Name>\n</RingGame>\n",
     {"|{\"Name\":\"<b> \\\"Hi\\\" \\n\\\\ \\u0001\"}"}},
    {"UTF-16 little-endian", Utf16Bytes(u"<RingGame>\n<N>\u20ac</N>\n</RingGame>", false),
     {"|{\"N\":\"\xE2\x82\xAC\"}"}},
    {"UTF-16 big-endian", Utf16Bytes(u"<RingGame>\r\n<N>\U0001F0A1</N>\r\n</RingGame>", true),
     {"|{\"N\":\"\xF0\x9F\x82\xA1\"}"}},
    {"UTF-8 with its mark", "\xEF\xBB\xBF<RingGame>\r<GameID>K\xC3\xB6ln</GameID>\r</RingGame>\r",
     {"K\xC3\xB6ln|{\"GameID\":\"K\xC3\xB6ln\"}"}},
    {"text beside the tags", " x <RingGame> y\n<GameID>1</GameID>\n<A>a</A> z</RingGame>\t\n", {"1|{\"GameID\":\"1\"}"}},
    // The name runs to the first ">", after the first character (a character
    // beyond U+FFFF leaves half of itself before it in UTF-16, and no text);
    // the text to the first closing tag of that name.
    {"element lines of odd shapes",
     "\xEF\xBB\xBF<RingGame>\n\xF0\x9F\x82\xA1" "A>v</A>\n>x</>\n<a</a>x</a</a>\n<X>a></X>\n</RingGame>\n",
     {"|{\"\xEF\xBF\xBD" "A\":\"\",\"\":\"x\",\"a<\\/a\":\"x\",\"X\":\"a>\"}"}},
};

// What an import did: its rows, its counts, the records and parts it left out,
// and its warnings.
struct TOutcome
{
    std::vector<std::string> Rows, Counts, Skipped, Warnings;
    // Piece sizes must not change the reports either, so skipped parts and warnings count for
    // equality as much as the stored rows.
    bool operator==(const TOutcome &other) const
    {
        return Rows == other.Rows && Counts == other.Counts && Skipped == other.Skipped && Warnings == other.Warnings;
    }
};

// Runs one import in a fixture of its own and copies the results out before the fixture goes, so
// that outcomes of several runs can be compared.
TOutcome Import(const std::string &xml)
{
    TImportFixture fixture;
    WriteAll(fixture.SourcePath("RingGames.xml"), xml);
    CHECK(ImportRingGames(fixture.Folders, fixture.Host));
    return {GamesRows(fixture.DestPath("RingGames.db")), fixture.Host.Counts, fixture.Host.Skipped,
            fixture.Host.Warnings};
}
}

TEST_CASE("records")
{
    for (const TCase &row : Cases) {
        SUBCASE(row.Name)
        {
            TImportFixture fixture;
            WriteAll(fixture.SourcePath("RingGames.xml"), row.Xml);
            CHECK(ImportRingGames(fixture.Folders, fixture.Host));
            CHECK(fixture.Host.Boxes.empty());
            const std::u16string dest = fixture.DestPath("RingGames.db");
            CHECK(GamesRows(dest) == row.Rows);
            CHECK(QueryRows(dest, "SELECT * FROM Meta") == std::vector<std::string>{"Version|7.00"});
            CHECK(QueryRows(dest, "SELECT sql FROM sqlite_master WHERE name = 'Games'")
                  == std::vector<std::string>{"CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)"});
            // The source file must come out of the import unchanged.
            CHECK(ReadAll(fixture.SourcePath("RingGames.xml")) == row.Xml);
        }
    }
}

// A line that comes in parts (a long line; here every line, the file taken in
// pieces of a few bytes) is read as it is whole.
TEST_CASE("lines in parts give the same records")
{
    for (const TCase &row : Cases) {
        SUBCASE(row.Name)
        {
            // This outcome is taken before a TPieceSize exists, so it comes from reading with the
            // usual piece size and serves as the reference for the small ones.
            const TOutcome whole = Import(row.Xml);
            for (const std::size_t size : TPieceSize::Sizes) {
                CAPTURE(size);
                // The object lives for one round of the loop, so each import runs under its own
                // size.
                TPieceSize piece(size);
                CHECK(Import(row.Xml) == whole);
            }
        }
    }
}

TEST_CASE("what is left out is reported")
{
    const std::string xml = " x <RingGame> y\n<GameID>1</GameID>\n<A>a</A> z</RingGame>\t\n"
                            "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n<RingGame>\n<GameID>&lt;2</GameID>\n";
    for (const std::size_t size : TPieceSize::Sizes) {
        CAPTURE(size);
        TPieceSize piece(size);
        const TOutcome outcome = Import(xml);
        CHECK(outcome.Rows == std::vector<std::string>{"1|{\"GameID\":\"1\"}"});
        // The numbers count records: the first is stored, the duplicate and the cut-off one are
        // skipped. The two elements reported beside tags do not enter them.
        CHECK(outcome.Counts == std::vector<std::string>{"Ring games: 3 read, 1 stored, 2 skipped"});
        // Each entry gives the import, the file, the line, the reason, the content and whether an
        // element or a record is lost. A lost record is reported at the line of its opening tag, 4
        // and 7, not where the problem showed. Line texts come without the white space around
        // them, and the key is decoded, so &lt;2 reads <2.
        CHECK(outcome.Skipped
              == std::vector<std::string>{
                  "Ring games|RingGames.xml|line|1|text beside <RingGame> on its line, not read|x <RingGame> y|element",
                  "Ring games|RingGames.xml|line|3|text beside </RingGame> on its line, not read|<A>a</A> z</RingGame>|"
                  "element",
                  "Ring games|RingGames.xml|line|4|duplicate key|1|record",
                  "Ring games|RingGames.xml|line|7|cut off by the end of the file|<2|record"});
        CHECK(outcome.Warnings
              == std::vector<std::string>{
                  "Ring games: The file RingGames.xml ends inside a record (line 7), which was dropped."});
    }
}

// Lines of megabytes, and records of more than the few megabytes held in
// memory while they are built, come in parts and wait in a temporary file: what
// is stored and reported is the same.
TEST_CASE("long lines and large records")
{
    const std::size_t mib = std::size_t(1) << 20;
    // A text of units repeated to the size, and the count.
    const auto repeat = [](std::string_view unit, std::size_t size, std::size_t *count = nullptr) {
        // Whole units are added until the size is reached, so the result can run over by less than
        // one unit. The 11 bytes of the unit used for raw go 953251 times into 10 MiB, ending one
        // byte above it.
        std::string repeated;
        std::size_t units = 0;
        for (; repeated.size() < size; ++units)
            repeated += unit;
        if (count)
            *count = units;
        return repeated;
    };
    std::size_t units = 0;
    // Each unit holds an entity, a quote, a slash and a control character, so decoding and quoting
    // both have work to do wherever a piece ends.
    const std::string raw = repeat("a&amp;b\"/\x01 ", 10 * mib, &units);
    std::string quoted; // decoded, then quoted
    // Built from the unit count, because the expected text has another length: 14 bytes per unit
    // against 11 in the file.
    for (std::size_t i = 0; i < units; ++i)
        quoted += "a&b\\\"\\/\\u0001 ";
    // An element name can be longer than a read piece too, so it must survive being read in parts
    // just as a text does.
    const std::string name = repeat("n", 3 * mib);
    std::string members, json;
    // Nine elements of 1 MiB, each filled with a letter of its own, from a in M0 to i in M8. No
    // single line is huge here, but the record is, and a part stored in the wrong place would
    // show.
    for (int i = 0; i < 9; ++i) {
        const std::string tag = "M" + std::to_string(i), text(mib, char('a' + i));
        members += "<" + tag + ">" + text + "</" + tag + ">\r\n";
        json += ",\"" + tag + "\":\"" + text + "\"";
    }
    const std::string beside = repeat("beside ", 9 * mib);
    const std::string xml = "<RingGame>\r\n<GameID>1</GameID>\r\n<Long>" + raw + "</Long>\r\n<" + name + ">x</" + name
                            + ">\r\n</RingGame>\r\n<RingGame>\r\n<GameID>2</GameID>\r\n" + members + "</RingGame>"
                            + beside + "\r\n<RingGame>\r\n<GameID>3</GameID>\r\n" + members + members;

    TImportFixture fixture;
    WriteAll(fixture.SourcePath("RingGames.xml"), xml);
    CHECK(ImportRingGames(fixture.Folders, fixture.Host));
    // Compared without showing texts of megabytes.
    const std::vector<std::string> rows = GamesRows(fixture.DestPath("RingGames.db"));
    // REQUIRE ends the test when the number is wrong, before the rows are indexed below.
    REQUIRE(rows.size() == 2);
    // The comparison is reduced to a bool first, since CHECK would print both operands on failure.
    const bool first = rows[0] == "1|{\"GameID\":\"1\",\"Long\":\"" + quoted + "\",\"" + name + "\":\"x\"}";
    const bool second = rows[1] == "2|{\"GameID\":\"2\"" + json + "}";
    CHECK(first);
    CHECK(second);
    CHECK(fixture.Host.Counts == std::vector<std::string>{"Ring games: 3 read, 2 stored, 1 skipped"});
    REQUIRE(fixture.Host.Skipped.size() == 2);
    // The text beside the tag ends with a space, which the report trims; substr takes off that one
    // character.
    const bool reported = fixture.Host.Skipped[0]
                         == "Ring games|RingGames.xml|line|17|text beside </RingGame> on its line, not read|</RingGame>"
                                + beside.substr(0, beside.size() - 1) + "|element";
    CHECK(reported);
    CHECK(fixture.Host.Skipped[1] == "Ring games|RingGames.xml|line|18|cut off by the end of the file|3|record");
}

TEST_CASE("settings hold the decoded texts")
{
    TImportFixture fixture;
    // The references &#13; and &#10; become a real CR and LF inside the text. They do not split
    // the line, because the file is cut into lines by its raw line ends and decoded afterwards.
    WriteAll(fixture.SourcePath("RingGames.xml"),
             "<RingGame>\n<GameID>G&amp;1</GameID>\n<Title>&apos;A/B&apos; \\ &#13;&#10;\t\x7f</Title>\n"
             "<Empty></Empty>\n</RingGame>\n");
    CHECK(ImportRingGames(fixture.Folders, fixture.Host));
    const std::vector<std::string> settings = QueryRows(fixture.DestPath("RingGames.db"), "SELECT Settings FROM Games");
    REQUIRE(settings.size() == 1);
    // A vector of pairs keeps the order of the members, which is part of what is checked; a map
    // would lose it. Reading the JSON back proves that the quoting can be undone.
    std::vector<std::pair<std::string, std::string>> members;
    REQUIRE(ReadJsonObject(settings[0], members));
    CHECK(members
          == std::vector<std::pair<std::string, std::string>>{
              {"GameID", "G&1"}, {"Title", "'A/B' \\ \r\n\t\x7f"}, {"Empty", ""}});
}

// A file without a byte-order mark is in the ANSI code page: Windows-1252 here,
// the system's own on Windows.
TEST_CASE("a file without a mark is read in the ANSI code page")
{
    TImportFixture fixture;
    const std::string key = "Caf\xE9";
    // Windows-1252 gives no character to 81 and 8D, and they are expected as the control
    // characters U+0081 and U+008D. 80 is the euro sign and 9F is U+0178, so these two do not
    // simply keep their number as code point.
    const std::string name = "\x80 \x81 \x8D \x9F \xA0\xFF";
    WriteAll(fixture.SourcePath("RingGames.xml"),
             "<RingGame>\r\n<GameID>" + key + "</GameID>\r\n<Name>" + name + "</Name>\r\n</RingGame>\r\n");
    CHECK(ImportRingGames(fixture.Folders, fixture.Host));
#ifdef _WIN32
    // The code page depends on the system, so the expected texts are made by the converter itself
    // instead of being written out.
    std::string keyUtf8, nameUtf8;
    AppendAnsiAsUtf8(keyUtf8, key);
    AppendAnsiAsUtf8(nameUtf8, name);
#else
    const std::string keyUtf8 = "Caf\xC3\xA9";
    const std::string nameUtf8 = "\xE2\x82\xAC \xC2\x81 \xC2\x8D \xC5\xB8 \xC2\xA0\xC3\xBF";
#endif
    CHECK(GamesRows(fixture.DestPath("RingGames.db"))
          == std::vector<std::string>{keyUtf8 + "|{\"GameID\":\"" + keyUtf8 + "\",\"Name\":\"" + nameUtf8 + "\"}"});
}

namespace {
// One record of the large-file cases, and its row.
struct TRecord
{
    // Id must differ between records, or the import drops the later one. Pad carries no meaning
    // and just sets the size of the record.
    std::string Id, Name, Pad;

    // Nothing is escaped here or in Row, so the fields must stay free of characters that XML or
    // JSON writes differently, such as &, <, quotes and slashes.
    std::string Xml() const
    {
        return "<RingGame>\r\n<GameID>" + Id + "</GameID>\r\n<Name>" + Name + "</Name>\r\n<Pad>" + Pad
               + "</Pad>\r\n</RingGame>\r\n";
    }
    std::string Row() const
    {
        return Id + "|{\"GameID\":\"" + Id + "\",\"Name\":\"" + Name + "\",\"Pad\":\"" + Pad + "\"}";
    }
};

enum class TEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Ansi };

// Turns UTF-8 text into the bytes of a whole file, with the mark by which the import tells the
// encoding. An empty text gives the mark alone, which the size calculation below relies on.
std::string Encode(const std::string &utf8, TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::Utf8:
        return "\xEF\xBB\xBF" + utf8;
    case TEncoding::Utf16LittleEndian:
        return Utf16Bytes(U16(utf8), false);
    case TEncoding::Utf16BigEndian:
        return Utf16Bytes(U16(utf8), true);
    case TEncoding::Ansi:
        // No mark is added, which is what makes the import read the file in the ANSI code page.
        // Plain ASCII gives the same rows whatever that code page is.
        return utf8; // ASCII only
    }
    return {};
}

// The size of one piece of a file read (1 MiB).
constexpr std::size_t Piece = std::size_t(1) << 20;
}

// A file larger than one piece of reading gives the same rows as its records do
// in small files, whatever the piece boundary cuts: a line end between its CR
// and LF, a tag, or a character between its bytes (a surrogate pair of UTF-16
// between its halves).
TEST_CASE("a file larger than one read piece")
{
    struct TVariant
    {
        const char *Name;
        TEncoding Encoding;
        std::string Target;      // the record's name text
        // Written in UTF-8 for all encodings. It may end inside a character: the first two of the
        // four bytes of U+1F0A1 also stand for the first half of its surrogate pair.
        std::string Before;      // what of the record comes before the boundary, ending at it
    };
    const std::string smile = "\xF0\x9F\x82\xA1"; // U+1F0A1: four bytes of UTF-8, two units of UTF-16
    const TVariant variants[] = {
        {"UTF-8, a line end cut", TEncoding::Utf8, "crlf", "<RingGame>\r"},
        {"UTF-8, a tag cut", TEncoding::Utf8, "tag", "<Ring"},
        {"UTF-8, a character cut", TEncoding::Utf8, "a" + smile + "b",
         "<RingGame>\r\n<GameID>T</GameID>\r\n<Name>a\xF0\x9F"},
        {"UTF-16 little-endian, a line end cut", TEncoding::Utf16LittleEndian, "crlf", "<RingGame>\r"},
        {"UTF-16 little-endian, a pair cut", TEncoding::Utf16LittleEndian, "a" + smile + "b",
         "<RingGame>\r\n<GameID>T</GameID>\r\n<Name>a\xF0\x9F"},
        {"UTF-16 big-endian, a pair cut", TEncoding::Utf16BigEndian, "a" + smile + "b",
         "<RingGame>\r\n<GameID>T</GameID>\r\n<Name>a\xF0\x9F"},
        {"ANSI, a line end cut", TEncoding::Ansi, "crlf", "<RingGame>\r"},
        {"ANSI, a tag cut", TEncoding::Ansi, "tag", "<RingGa"},
    };
    for (const TVariant &variant : variants) {
        SUBCASE(variant.Name)
        {
            const bool utf16 =
                variant.Encoding == TEncoding::Utf16LittleEndian || variant.Encoding == TEncoding::Utf16BigEndian;
            const std::size_t unit = utf16 ? 2 : 1;
            // The encoded size of UTF-8 text, without a mark; a character cut in
            // two counts its first half.
            const auto size = [&](const std::string &utf8) {
                if (!utf16)
                    return utf8.size();
                // An example is the Before text that ends in a\xF0\x9F: 39 of its 41 bytes are
                // valid and become 39 units, or 78 bytes, and the cut character adds 2 for its
                // first half, so 80 in all.
                const std::size_t whole = ValidUtf8Length(utf8);
                return U16(utf8.substr(0, whole)).size() * 2 + (whole < utf8.size() ? 2 : 0);
            };
            // Three bytes for UTF-8, two for UTF-16 and none for ANSI. The mark takes part in the
            // count because pieces are measured from the start of the file.
            const std::size_t mark = Encode("", variant.Encoding).size();
            const bool ascii = variant.Encoding == TEncoding::Ansi;

            std::vector<TRecord> records;
            std::string text;
            std::size_t encoded = mark; // the encoded size of the file so far
            // Keeps the list, the text and the encoded size in step; a record added any other way
            // would shift the boundary.
            const auto add = [&](const TRecord &record) {
                records.push_back(record);
                text += record.Xml();
                encoded += size(record.Xml());
            };
            // A record here takes less than 400 bytes, or 800 in UTF-16, so the loop stops with
            // more than 3200 bytes left before the boundary. That is room enough for the filler
            // and the start of the target.
            for (int i = 0; encoded < Piece - 4000; ++i)
                add({"G" + std::to_string(i), "n" + std::to_string(i) + (ascii ? "" : " \xE2\x82\xAC"),
                     std::string(std::size_t(i * 37 % 300), 'x')});
            // A filler whose padding puts the boundary where the variant wants it.
            const TRecord target{"T", variant.Target, ""};
            // Before must be the true beginning of the target, or the boundary would fall
            // somewhere else than the variant says.
            REQUIRE(target.Xml().compare(0, variant.Before.size(), variant.Before) == 0);
            // What the file takes up to the boundary when the filler has an empty Pad; the rest of
            // the piece is then filled with padding.
            const std::size_t used = encoded + size(TRecord{"F", "f", ""}.Xml()) + size(variant.Before);
            REQUIRE(used < Piece);
            // The gap is in bytes and the padding in characters, hence the division. In UTF-16 the
            // mark and all sizes are even, so nothing is left over.
            add({"F", "f", std::string((Piece - used) / unit, 'x')});
            REQUIRE(encoded + size(variant.Before) == Piece);
            add(target);
            // These records follow the boundary and show that reading goes on correctly in the
            // second piece. Each has more than 70 bytes, so 200 of them pass the 1000 required
            // below.
            for (int i = 0; i < 200; ++i)
                add({"H" + std::to_string(i), "h", std::string(std::size_t(i % 50), 'y')});
            const std::string file = Encode(text, variant.Encoding);
            // The size was added up record by record; if it differed from the real file, the
            // boundary would not be where it was computed.
            REQUIRE(file.size() == encoded);
            REQUIRE(file.size() > Piece + 1000);

            TImportFixture fixture;
            WriteAll(fixture.SourcePath("RingGames.xml"), file);
            CHECK(ImportRingGames(fixture.Folders, fixture.Host));
            const std::vector<std::string> rows = GamesRows(fixture.DestPath("RingGames.db"));
            REQUIRE(rows.size() == records.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // CHECK runs just for the first row that differs, and the loop then stops. One
                // shifted record could otherwise fill the log with thousands of messages.
                if (rows[i] != records[i].Row()) {
                    CAPTURE(i);
                    CHECK(rows[i] == records[i].Row());
                    break;
                }
            }
            CHECK(fixture.Host.Counts
                  == std::vector<std::string>{"Ring games: " + std::to_string(records.size()) + " read, "
                                              + std::to_string(records.size()) + " stored, 0 skipped"});

            // The records around the boundary, in a small file of their own.
            TImportFixture small;
            // The last 200 records are those after the boundary, the target stands before them at
            // size - 201 and the filler at size - 202. The small file thus holds the filler, the
            // target and the last record, well inside one piece.
            const std::string around = records[records.size() - 202].Xml() + target.Xml() + records.back().Xml();
            WriteAll(small.SourcePath("RingGames.xml"), Encode(around, variant.Encoding));
            CHECK(ImportRingGames(small.Folders, small.Host));
            CHECK(GamesRows(small.DestPath("RingGames.db"))
                  == std::vector<std::string>{records[records.size() - 202].Row(), target.Row(),
                                              records.back().Row()});
        }
    }
}

TEST_CASE("a missing source is silent")
{
    TImportFixture fixture;
    // Unlike the player notes import, which shows an error box for a missing source, this one just
    // returns false and creates nothing.
    CHECK(!ImportRingGames(fixture.Folders, fixture.Host));
    CHECK(fixture.Host.Boxes.empty());
    CHECK(FolderEntries(fixture.Folders.Dest).empty());
}

TEST_CASE("a declined overwrite keeps the old file")
{
    TImportFixture fixture;
    WriteAll(fixture.SourcePath("RingGames.xml"), "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n");
    // The old file is no database at all; comparing its bytes afterwards shows that it was neither
    // replaced nor written to.
    WriteAll(fixture.DestPath("RingGames.db"), "old");
    CHECK(!ImportRingGames(fixture.Folders, fixture.Host));
    CHECK(fixture.Host.BoxLines()
          == std::vector<std::string>{"Warning: WARNING: RingGames.db database file already exists in destination "
                                      "folder. Do you want to overwrite it?"});
    CHECK(ReadAll(fixture.DestPath("RingGames.db")) == "old");
}

TEST_CASE("an unreadable source ends the run without a file")
{
    TImportFixture fixture;
    // The mark settles that the file is UTF-8, so the lone C3 before "<" cannot be taken for an
    // ANSI character and is an error.
    WriteAll(fixture.SourcePath("RingGames.xml"), "\xEF\xBB\xBF<RingGame>\n\xC3</RingGame>\n");
    try {
        ImportRingGames(fixture.Folders, fixture.Host);
        // Reached when the import does not throw. FAIL leaves by an exception of doctest's own,
        // which the handler for EError does not catch.
        FAIL("no error");
    } catch (const EError &error) {
        // The message names the problem and the context the import it happened in; they are kept
        // apart in the error and checked apart.
        CHECK(U8(error.Message())
              == "Cannot read file \"" + U8(fixture.SourcePath("RingGames.xml")) + "\". It is not valid UTF-8 text.");
        CHECK(U8(error.Context()) == "While importing Ring games from:\r" + U8(fixture.SourcePath("RingGames.xml")));
    }
    // The opening tag was already read when the error came, yet nothing of the run may remain in
    // the destination folder.
    CHECK(FolderEntries(fixture.Folders.Dest).empty());
}
