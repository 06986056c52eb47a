// The tournament import: the ring game record scan, with the entrant limit
// computed from the seats and tables and the chop rule converted.
#include "TestSupport.h"
#include "text/TextTestSupport.h"

#include "import/Imports.h"

namespace {
// One record of element lines, each given as "Name>text" (written
// <Name>text</Name>) or as a line of its own when it holds no ">" or begins
// with "<".
std::string Record(const std::vector<std::string> &elements)
{
    // Elements are split at their first ">", so "GameID>T1" becomes <GameID>T1</GameID>. An empty
    // string has no ">" and gives an empty line, and "<a=b>x</a=b>" is written unchanged because
    // it begins with "<".
    std::string xml = "<Tournament>\n";
    for (const std::string &element : elements) {
        const std::size_t split = element.find('>');
        if (split == element.npos || (!element.empty() && element[0] == '<'))
            xml += element;
        else
            xml += "<" + element.substr(0, split) + ">" + element.substr(split + 1) + "</" + element.substr(0, split)
                   + ">";
        // Every element ends its own line, and the closing tag also stands alone. Cases that need
        // a tag in the middle of a line write their XML by hand.
        xml += '\n';
    }
    return xml + "</Tournament>\n";
}

struct TCase
{
    const char *Name;
    // The records alone; the tests add the enclosing <Tournaments> element.
    std::string Xml;
    // One string per stored game: the GameID, "|" and the settings as JSON. Members are compared
    // in order, so a case also fixes where a converted member is placed.
    std::vector<std::string> Rows;
};

// The base record. Position 4 holds PropChop, which one case replaces through WithElement.
const std::vector<std::string> Example{"GameID>T1", "Seats>10", "Tables>2", "StopOnChop>Yes", "PropChop>0"};

// Works on its own copy of the list, so Example stays the same for the other cases. The position
// must exist, as it is not checked.
std::vector<std::string> WithElement(std::vector<std::string> elements, std::size_t at, std::string element)
{
    elements[at] = std::move(element);
    return elements;
}

// MaxEntrants is seats times tables and takes the place of Tables, or comes last without one. A
// missing or unreadable Seats counts as 9 and Tables as 1, so "ten" and "x" give 9. Counts are
// read as signed 32-bit numbers, $FFFFFFFF being -1, which times 5 gives -5, but multiplied
// exactly: -2147483648 squared is 4611686018427387904. StopOnChop becomes AutoChop; exactly "Yes"
// turns into "Equal" when PropChop is 0 and otherwise into "50/50", while "No" and "yes" stay.
const TCase Cases[] = {
    {"worked example, PropChop 0", Record(Example),
     {"T1|{\"GameID\":\"T1\",\"Seats\":\"10\",\"MaxEntrants\":\"20\",\"AutoChop\":\"Equal\"}"}},
    {"PropChop 1", Record(WithElement(Example, 4, "PropChop>1")),
     {"T1|{\"GameID\":\"T1\",\"Seats\":\"10\",\"MaxEntrants\":\"20\",\"AutoChop\":\"50\\/50\"}"}},
    {"no Tables: MaxEntrants last, equal to the seats", Record({"GameID>A", "Seats>6"}) + Record({"GameID>B"}),
     {"A|{\"GameID\":\"A\",\"Seats\":\"6\",\"MaxEntrants\":\"6\"}", "B|{\"GameID\":\"B\",\"MaxEntrants\":\"9\"}"}},
    {"Seats after Tables", Record({"Tables>3", "Name>n", "Seats>4"}),
     {"|{\"MaxEntrants\":\"12\",\"Name\":\"n\",\"Seats\":\"4\"}"}},
    {"counts that are not integers",
     Record({"GameID>A", "Seats>ten", "Tables>x"}) + Record({"GameID>B", "Seats>", "Tables>2 "}),
     {"A|{\"GameID\":\"A\",\"Seats\":\"ten\",\"MaxEntrants\":\"9\"}",
      "B|{\"GameID\":\"B\",\"Seats\":\"\",\"MaxEntrants\":\"9\"}"}},
    {"hexadecimal and signed counts",
     Record({"GameID>A", "Seats>$A", "Tables>0x2"}) + Record({"GameID>B", "Seats> -3", "Tables>+2"})
         + Record({"GameID>C", "Seats>$FFFFFFFF", "Tables>5"}),
     {"A|{\"GameID\":\"A\",\"Seats\":\"$A\",\"MaxEntrants\":\"20\"}",
      "B|{\"GameID\":\"B\",\"Seats\":\" -3\",\"MaxEntrants\":\"-6\"}",
      "C|{\"GameID\":\"C\",\"Seats\":\"$FFFFFFFF\",\"MaxEntrants\":\"-5\"}"}},
    {"product beyond 32 bits is exact",
     Record({"Seats>2147483647", "Tables>2"}) + Record({"GameID>B", "Seats>-2147483648", "Tables>-2147483648"}),
     {"|{\"Seats\":\"2147483647\",\"MaxEntrants\":\"4294967294\"}",
      "B|{\"GameID\":\"B\",\"Seats\":\"-2147483648\",\"MaxEntrants\":\"4611686018427387904\"}"}},
    {"StopOnChop No, yes, and Yes without PropChop",
     Record({"GameID>A", "StopOnChop>No"}) + Record({"GameID>B", "StopOnChop>yes"})
         + Record({"GameID>C", "StopOnChop>Yes"}),
     {"A|{\"GameID\":\"A\",\"AutoChop\":\"No\",\"MaxEntrants\":\"9\"}",
      "B|{\"GameID\":\"B\",\"AutoChop\":\"yes\",\"MaxEntrants\":\"9\"}",
      "C|{\"GameID\":\"C\",\"AutoChop\":\"50\\/50\",\"MaxEntrants\":\"9\"}"}},
    {"PropChop removed whatever AutoChop is",
     Record({"GameID>A", "PropChop>0"}) + Record({"GameID>B", "StopOnChop>No", "PropChop>0"}),
     {"A|{\"GameID\":\"A\",\"MaxEntrants\":\"9\"}", "B|{\"GameID\":\"B\",\"AutoChop\":\"No\",\"MaxEntrants\":\"9\"}"}},
    {"AutoChop element of its own", Record({"AutoChop>Yes", "propchop>0"}),
     {"|{\"AutoChop\":\"Equal\",\"MaxEntrants\":\"9\"}"}},
    {"names read exactly, looked up ignoring case", Record({"tables>5", "maxentrants>old", "Seats>2"}),
     {"|{\"tables\":\"5\",\"MaxEntrants\":\"2\",\"Seats\":\"2\"}"}},
    {"Tables twice", Record({"Tables>2", "Tables>3", "Seats>4"}),
     {"|{\"MaxEntrants\":\"12\",\"MaxEntrants\":\"3\",\"Seats\":\"4\"}"}},
    {"name with =", Record({"<a=b>x</a=b>"}), {"|{\"a\":\"b=x\",\"MaxEntrants\":\"9\"}"}},
    {"empty line", Record({""}), {"|{\"\":\"\",\"MaxEntrants\":\"9\"}"}},
    {"second opening tag keeps the record",
     "<Tournament>\n<GameID>A</GameID>\n<Seats>3</Seats>\n<Tournament>\n<B>b</B>\n</Tournament>\n",
     {"A|{\"GameID\":\"A\",\"Seats\":\"3\",\"Tournament\":\"\",\"B\":\"b\",\"MaxEntrants\":\"3\"}"}},
    {"closing line only closes", "<Tournament>\n<GameID>A</GameID>\n<C>c</C></Tournament>\n",
     {"A|{\"GameID\":\"A\",\"MaxEntrants\":\"9\"}"}},
    {"duplicates and an open record",
     Record({"GameID>A", "N>1"}) + Record({"GameID>A", "N>2"}) + "<Tournament>\n<GameID>B</GameID>\n",
     {"A|{\"GameID\":\"A\",\"N\":\"1\",\"MaxEntrants\":\"9\"}"}},
    {"entities decoded before the conversion",
     Record({"GameID>&lt;1&gt;", "Seats>&#32;", "StopOnChop>&#89;es", "Title>&quot;A&amp;B&quot;"}),
     {"<1>|{\"GameID\":\"<1>\",\"Seats\":\"&#32;\",\"AutoChop\":\"&#89;es\",\"Title\":\"\\\"A&B\\\"\","
      "\"MaxEntrants\":\"9\"}"}},
};
}

TEST_CASE("conversions")
{
    for (const TCase &row : Cases) {
        SUBCASE(row.Name)
        {
            // Created inside the subcase so that each row imports into empty folders; an existing
            // Tournaments.db would bring up the overwrite question.
            TImportFixture fixture;
            WriteAll(fixture.SourcePath("Tournaments.xml"), "<Tournaments>\n" + row.Xml + "</Tournaments>\n");
            CHECK(ImportTournaments(fixture.Folders, fixture.Host));
            // Every one of these conversions has to pass without a message, even where a count is
            // unreadable or a record is left open.
            CHECK(fixture.Host.Boxes.empty());
            const std::u16string dest = fixture.DestPath("Tournaments.db");
            CHECK(GamesRows(dest) == row.Rows);
            CHECK(QueryRows(dest, "SELECT sql FROM sqlite_master WHERE name = 'Games'")
                  == std::vector<std::string>{"CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)"});
            CHECK(QueryRows(dest, "SELECT * FROM Meta") == std::vector<std::string>{"Version|7.00"});
        }
    }
}

namespace {
// What an import did: its rows, its counts, the records and parts it left out,
// and its warnings.
std::vector<std::string> Outcome(const std::string &xml)
{
    // Each call has its own folders and host, so outcomes of repeated imports of the same XML can
    // be compared directly.
    TImportFixture fixture;
    WriteAll(fixture.SourcePath("Tournaments.xml"), xml);
    CHECK(ImportTournaments(fixture.Folders, fixture.Host));
    std::vector<std::string> outcome = GamesRows(fixture.DestPath("Tournaments.db"));
    // Everything is joined into one list after the rows, so a single comparison also notices a
    // changed count, skipped record or warning.
    for (const auto *texts : {&fixture.Host.Counts, &fixture.Host.Skipped, &fixture.Host.Warnings})
        outcome.insert(outcome.end(), texts->begin(), texts->end());
    return outcome;
}
}

// A line that comes in parts (a long line; here every line, the file taken in
// pieces of a few bytes) is read as it is whole.
TEST_CASE("lines in parts give the same conversions")
{
    for (const TCase &row : Cases) {
        SUBCASE(row.Name)
        {
            // The text after the closing tag gives the reader something beyond the records to
            // treat alike in both ways of reading.
            const std::string xml = "<Tournaments>\n" + row.Xml + "</Tournaments> x\n";
            // Taken before a TPieceSize exists, as the reference for all the sizes tried below.
            const std::vector<std::string> whole = Outcome(xml);
            for (const std::size_t size : TPieceSize::Sizes) {
                CAPTURE(size);
                // The object is not used by name; it has to exist while Outcome runs, so the
                // import must stay inside this block.
                TPieceSize piece(size);
                CHECK(Outcome(xml) == whole);
            }
        }
    }
}

// The members of a record of more than the few megabytes held in memory while
// it is built wait in a temporary file: the conversions find them there.
TEST_CASE("a record larger than the memory it is built in")
{
    // One mebibyte, the length of each of the ten long texts, so the first record exceeds ten
    // mebibytes.
    const std::size_t mib = std::size_t(1) << 20;
    std::vector<std::string> elements{"GameID>Big"};
    std::string json = "Big|{\"GameID\":\"Big\"";
    for (int i = 0; i < 10; ++i) {
        // Each member repeats a letter of its own, from 'a' for M0 to 'j' for M9, so a text put in
        // the wrong place would show.
        const std::string name = "M" + std::to_string(i), text(mib, char('a' + i));
        elements.push_back(name + ">" + text);
        json += ",\"" + name + "\":\"" + text + "\"";
        // The elements to convert follow nine long members and precede the last, which puts them
        // deep inside the record. Tables 3 comes before Seats 5, so the product 15 belongs at an
        // earlier position than the seats it needs. PropChop has no member in the expected JSON
        // because it is removed.
        if (i == 8) {
            elements.insert(elements.end(), {"Tables>3", "autochop>x", "StopOnChop>Yes", "PropChop>0", "Seats>5"});
            json += ",\"MaxEntrants\":\"15\",\"autochop\":\"x\",\"AutoChop\":\"Yes\",\"Seats\":\"5\"";
        }
    }
    // The first AutoChop in any letter case is the one looked at: "x" is not
    // "Yes". The second record is never closed.
    const std::string xml = Record(elements) + Record({"GameID>Open", "N>" + std::string(9 * mib, 'o')}).substr(0, 9 * mib);
    TImportFixture fixture;
    WriteAll(fixture.SourcePath("Tournaments.xml"), xml);
    CHECK(ImportTournaments(fixture.Folders, fixture.Host));
    const std::vector<std::string> rows = GamesRows(fixture.DestPath("Tournaments.db"));
    // The next line reads the first row, so the test stops here if there is none.
    REQUIRE(rows.size() == 1);
    const bool same = rows[0] == json + "}"; // compared without showing megabytes
    CHECK(same);
    CHECK(fixture.Host.Counts == std::vector<std::string>{"Tournaments: 2 read, 1 stored, 1 skipped"});
    CHECK(fixture.Host.Skipped
          == std::vector<std::string>{"Tournaments|Tournaments.xml|line|19|cut off by the end of the file|Open|record"});
}

TEST_CASE("a missing source and a declined overwrite")
{
    TImportFixture fixture;
    // Unlike the system settings import, this one returns false for a missing source without
    // showing a message, and it creates no destination file.
    CHECK(!ImportTournaments(fixture.Folders, fixture.Host));
    CHECK(fixture.Host.Boxes.empty());
    CHECK(FolderEntries(fixture.Folders.Dest).empty());

    WriteAll(fixture.SourcePath("Tournaments.xml"), Record({"GameID>A"}));
    // The content is deliberately no database, since it only has to exist for the question to
    // appear and be recognisable afterwards.
    WriteAll(fixture.DestPath("Tournaments.db"), "old");
    CHECK(!ImportTournaments(fixture.Folders, fixture.Host));
    CHECK(fixture.Host.BoxLines()
          == std::vector<std::string>{"Warning: WARNING: Tournaments.db database file already exists in destination "
                                      "folder. Do you want to overwrite it?"});
    // The declined run must not have replaced, emptied or converted the existing file.
    CHECK(ReadAll(fixture.DestPath("Tournaments.db")) == "old");
}
