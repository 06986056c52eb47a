// The buddy list and blacklist imports: lines read untrimmed, tags found
// anywhere in a line.
#include "TestSupport.h"
#include "text/TextTestSupport.h"

#include "import/Imports.h"
#include "tests/common/StrictJson.h"

namespace {
// Pairs the text of one source file with the rows its import must leave in the destination
// database. The two main tables are run twice: first against Rows, then with the file taken in
// small pieces, where the result only has to equal that of the same text read whole. An empty Rows
// still expects the import to return true and to create its table.
struct TCase
{
    // Also the name of the subcase. doctest tells subcases apart by name and place, and the test
    // of lines in parts runs all the tables through one SUBCASE, so a name must be unique across
    // the tables, not just within its own.
    const char *Name;
    std::string Xml;
    // One text a row in rowid order, its columns joined by '|'. PartsCases leaves this empty
    // because its test never reads it.
    std::vector<std::string> Rows;
};

// A line counts as one thing only, tested as name, then buddy, then end. A tag without its closing
// tag gives an empty text: "<Name>Bob" and "<Buddy>Al" end as the row |[""], an empty name with
// one empty item. Entities are decoded before the JSON escapes are added, so x/y &quot;q&quot; is
// stored as x\/y \"q\".
const TCase BuddyCases[] = {
    {"worked example",
     "<BuddyLists>\r\n  <List>\r\n    <Name>Friends</Name>\r\n    <Buddy>Al</Buddy>\r\n\t<Buddy>Cy</Buddy>\r\n"
     "  </List>\r\n</BuddyLists>\r\n",
     {"Friends|[\"Al\",\"Cy\"]"}},
    {"no buddies", "<List>\n<Name>Empty</Name>\n</List>\n", {"Empty|[]"}},
    {"spaces kept, entities decoded, then quoted",
     "<Name> A &amp; B </Name>\n<Buddy>x/y &quot;q&quot;</Buddy>\n<Buddy> b </Buddy>\n</List>\n",
     {" A & B |[\"x\\/y \\\"q\\\"\",\" b \"]"}},
    {"missing closing tags", "<Name>Bob\n<Buddy>Al\n</List>\n", {"|[\"\"]"}},
    {"tags in other letter case ignored", "<Name>N</Name>\n<name>Bob</name>\n<BUDDY>Al</BUDDY>\n</LIST>\n</List>\n",
     {"N|[]"}},
    {"name and buddy on one line is a name line", "<Name>Bob</Name><Buddy>Al</Buddy>\n</List>\n", {"Bob|[]"}},
    {"buddy and end on one line is a buddy line",
     "<Name>Bob</Name>\n<Buddy>Al</Buddy></List>\n<Buddy>Cy</Buddy>\n</List>\n", {"Bob|[\"Al\",\"Cy\"]"}},
    {"second name line restarts the list",
     "<Name>A</Name>\n<Buddy>1</Buddy>\n<Name>B</Name>\n<Buddy>2</Buddy>\n</List>\n", {"B|[\"2\"]"}},
    {"buddies before any name line form a list under the empty name",
     "<Buddy>x</Buddy>\n<Buddy>y</Buddy>\n</List>\n</List>\n<Name>N</Name>\n</List>\n<Buddy>z</Buddy>\n</List>\n",
     {"|[\"x\",\"y\"]", "N|[]"}},
    {"duplicates keep the first, case counts",
     "<Name>A</Name>\n<Buddy>1</Buddy>\n</List>\n<Name>A</Name>\n<Buddy>2</Buddy>\n</List>\n<Name>a</Name>\n</List>\n",
     {"A|[\"1\"]", "a|[]"}},
    {"no end line, and end-like tags", "<Name>A</Name>\n<Buddy>1</Buddy>\n</Lists>\n</BuddyLists>\n", {}},
    {"closing tag before the opening one", "</Name><Name>A\n</Buddy><Buddy>b\n</List>\n", {"|[\"\"]"}},
};

// Values stand in the order Date, Player, IP, PC, Match, Note, each after its SQLite type, so
// "text:" means an empty text and not NULL. That order also decides a line with two fields: Player
// wins over Note even where Note comes first. A field on the end line hides the end, so the entry
// stays open until the next end line. There is no key, so identical entries are both kept.
const TCase BlacklistCases[] = {
    {"worked example, not decoded, empty texts",
     "<Blacklist>\n  <Player>A &amp; B</Player>\n  <Note>x</Note>\n</Blacklist>\n",
     {"text:|text:A &amp; B|text:|text:|text:|text:x"}},
    {"all six fields, spaces kept",
     "<Date>2024-01-02</Date>\n<Player> P </Player>\n<IP>1.2.3.4</IP>\n<PC>pc</PC>\n<Match>m</Match>\n"
     "<Note>&lt;n&gt;</Note>\n</Blacklist>\n",
     {"text:2024-01-02|text: P |text:1.2.3.4|text:pc|text:m|text:&lt;n&gt;"}},
    {"end line alone stores empty texts", "</Blacklist>\n", {"text:|text:|text:|text:|text:|text:"}},
    {"a field twice keeps the later text", "<IP>1</IP>\n<IP>2</IP>\n</Blacklist>\n",
     {"text:|text:|text:2|text:|text:|text:"}},
    {"missing closing tag clears the field", "<Note>abc</Note>\n<Note>abc\n</Blacklist>\n",
     {"text:|text:|text:|text:|text:|text:"}},
    {"two fields on a line: the first in test order", "<Note>n</Note><Player>p</Player>\n</Blacklist>\n",
     {"text:|text:p|text:|text:|text:|text:"}},
    {"field on the end line is a field", "<PC>a</PC>\n<Match>m</Match></Blacklist>\n</Blacklist>\n",
     {"text:|text:|text:|text:a|text:m|text:"}},
    {"identical entries and fields after the last end",
     "<IP>1</IP>\n</Blacklist>\n<IP>1</IP>\n</Blacklist>\n<IP>2</IP>\n",
     {"text:|text:|text:1|text:|text:|text:", "text:|text:|text:1|text:|text:|text:"}},
    {"fields reset after each entry", "<IP>1</IP>\n<PC>x</PC>\n</Blacklist>\n<PC>y</PC>\n</Blacklist>\n",
     {"text:|text:|text:1|text:x|text:|text:", "text:|text:|text:|text:y|text:|text:"}},
    {"closing tag right after or before the opening one", "<IP></IP>\n<Date>d</Date>\n</Date><Date>x\n</Blacklist>\n",
     {"text:|text:|text:|text:|text:|text:"}},
    {"other case ignored; empty file part", "<ip>1</ip>\n</blacklist>\n", {}},
};
}

TEST_CASE("buddy lists")
{
    for (const TCase &row : BuddyCases) {
        SUBCASE(row.Name)
        {
            TImportFixture fixture;
            WriteAll(fixture.SourcePath("BuddyLists.xml"), row.Xml);
            // True is expected even where no list is stored, as in the case without an end line.
            CHECK(ImportBuddyLists(fixture.Folders, fixture.Host));
            CHECK(fixture.Host.Boxes.empty());
            const std::u16string dest = fixture.DestPath("EMailLists.db");
            const std::vector<std::string> stored = QueryRows(dest, "SELECT Name, List FROM Emails ORDER BY rowid");
            CHECK(stored == row.Rows);
            // The lists are read again without their names, so that a strict reader can confirm
            // each is valid JSON, whatever the expected text in the table says.
            for (const std::string &list : QueryRows(dest, "SELECT List FROM Emails ORDER BY rowid")) {
                std::vector<std::string> items;
                CHECK_MESSAGE(ReadJsonArray(list, items), "not a JSON array of strings: " << list);
            }
            // SQLite keeps the text of the statement, so a change of spacing, column type or key
            // fails here, also in cases that store no row.
            CHECK(QueryRows(dest, "SELECT sql FROM sqlite_master WHERE name = 'Emails'")
                  == std::vector<std::string>{"CREATE TABLE Emails (Name TEXT PRIMARY KEY, List TEXT)"});
            CHECK(QueryRows(dest, "SELECT * FROM Meta") == std::vector<std::string>{"Version|7.00"});
        }
    }
}

TEST_CASE("the blacklist")
{
    std::string columns;
    // The first column gives typeof(Date) || ':' || ifnull(Date, ''). Without ifnull a NULL would
    // turn the whole expression into NULL and hide its type.
    for (const char *column : {"Date", "Player", "IP", "PC", "Match", "Note"})
        columns += std::string(columns.empty() ? "" : ", ") + "typeof(" + column + ") || ':' || ifnull(" + column
                   + ", '')";
    for (const TCase &row : BlacklistCases) {
        SUBCASE(row.Name)
        {
            TImportFixture fixture;
            WriteAll(fixture.SourcePath("Blacklist.xml"), row.Xml);
            CHECK(ImportBlacklist(fixture.Folders, fixture.Host));
            CHECK(fixture.Host.Boxes.empty());
            const std::u16string dest = fixture.DestPath("Blacklist.db");
            CHECK(QueryRows(dest, "SELECT " + columns + " FROM Blacklist ORDER BY rowid") == row.Rows);
            CHECK(QueryRows(dest, "SELECT sql FROM sqlite_master WHERE name = 'Blacklist'")
                  == std::vector<std::string>{
                      "CREATE TABLE Blacklist (Date TEXT, Player TEXT, IP TEXT, PC TEXT, Match TEXT, Note TEXT)"});
        }
    }
}

namespace {
// What an import did: its rows, its counts, the records and parts it left out,
// and its warnings.
std::vector<std::string> Outcome(bool buddies, const std::string &xml)
{
    // A fixture for each call keeps the counts and warnings of one run out of the next, which the
    // comparison of two outcomes relies on.
    TImportFixture fixture;
    WriteAll(fixture.SourcePath(buddies ? "BuddyLists.xml" : "Blacklist.xml"), xml);
    CHECK((buddies ? ImportBuddyLists : ImportBlacklist)(fixture.Folders, fixture.Host));
    std::vector<std::string> outcome =
        buddies ? QueryRows(fixture.DestPath("EMailLists.db"), "SELECT Name, List FROM Emails ORDER BY rowid")
                : QueryRows(fixture.DestPath("Blacklist.db"), "SELECT * FROM Blacklist ORDER BY rowid");
    for (const auto *texts : {&fixture.Host.Counts, &fixture.Host.Skipped, &fixture.Host.Warnings})
        outcome.insert(outcome.end(), texts->begin(), texts->end());
    return outcome;
}

// Lines that hold several of the tags, in every order, and texts between them
// that hold parts of tags.
const TCase PartsCases[] = {
    {"buddies: tags in every order",
     "<Buddy>b</Buddy><Name>n</Name>\n</Buddy><Buddy>x</Name>\n<Buddy><Name>a</Buddy></Name></List>\n"
     "<Buddy>&lt;y</Buddy></List><Name>\n<Buddy><Bud</Buddy>\n</List></Buddy><Buddy>z</Buddy>\n"
     "<Name>m</Name>\n<Buddy>1</Buddy>\n<Name>m2</Name></List>\n<Buddy>cut",
     {}},
    {"blacklist: fields in every order",
     "<Note>n</Note><Date>d</Date>\n</IP><IP>i</IP>\n<Match><PC>p</Match></PC>\n<Player>&amp;</Player></Blacklist>\n"
     "</Blacklist><Note>x</Note>\n<Dat<Date>e</Dat</Date>\n</Blacklist>\n<Note>cut",
     {}},
};
}

// A line that comes in parts (a long line; here every line, the file taken in
// pieces of a few bytes) is read as it is whole.
TEST_CASE("lines in parts give the same lists and entries")
{
    const auto check = [](bool buddies, const TCase &row) {
        SUBCASE(row.Name)
        {
            // Taken before any TPieceSize exists, as the result the others are held to. Each
            // TPieceSize below lives for a single import.
            const std::vector<std::string> whole = Outcome(buddies, row.Xml);
            for (const std::size_t size : TPieceSize::Sizes) {
                CAPTURE(size);
                TPieceSize piece(size);
                CHECK(Outcome(buddies, row.Xml) == whole);
            }
        }
    };
    for (const TCase &row : BuddyCases)
        check(true, row);
    for (const TCase &row : BlacklistCases)
        check(false, row);
    // The index must match the flag: the first entry is buddy text, the second blacklist text.
    check(true, PartsCases[0]);
    check(false, PartsCases[1]);
}

// A list of more than the few megabytes held in memory while it is built waits
// in a temporary file; long lines hold only the text between their tags.
TEST_CASE("large lists and long lines")
{
    const std::size_t mib = std::size_t(1) << 20;
    std::string xml = "<Name>Big</Name>\r\n", json = "[";
    // Ten texts of 1 MiB, each of its own letter from 'a' to 'j', so that a lost or swapped piece
    // changes the result.
    for (int i = 0; i < 10; ++i) {
        const std::string text(mib, char('a' + i));
        xml += "<Buddy>" + text + "</Buddy>\r\n";
        json += std::string(i ? "," : "") + "\"" + text + "\"";
    }
    // The end tag must still count with 3 MiB of spaces after it. The list Open is just as large
    // but never ended, so it must be dropped.
    xml += "</List>" + std::string(3 * mib, ' ') + "\r\n<Name>Open</Name>\r\n";
    for (int i = 0; i < 10; ++i)
        xml += "<Buddy>" + std::string(mib, 'o') + "</Buddy>\r\n";
    TImportFixture fixture;
    WriteAll(fixture.SourcePath("BuddyLists.xml"), xml);
    CHECK(ImportBuddyLists(fixture.Folders, fixture.Host));
    const std::vector<std::string> rows =
        QueryRows(fixture.DestPath("EMailLists.db"), "SELECT Name, List FROM Emails ORDER BY rowid");
    // Stops the test here if the count is wrong, as rows[0] is read next.
    REQUIRE(rows.size() == 1);
    const bool same = rows[0] == "Big|" + json + "]"; // compared without showing megabytes
    CHECK(same);
    CHECK(fixture.Host.Counts == std::vector<std::string>{"Buddy lists: 2 read, 1 stored, 1 skipped"});
    CHECK(fixture.Host.Skipped
          == std::vector<std::string>{"Buddy lists|BuddyLists.xml|line|13|cut off by the end of the file|Open|record"});

    // The line's first field in the order of the columns is the IP, which is
    // met after megabytes of the note.
    const std::string ip(2 * mib, 'i');
    // The 3 MiB note is complete before the IP begins, yet it must be given up, since IP comes
    // before Note in the test order.
    WriteAll(fixture.SourcePath("Blacklist.xml"), "<Note>" + std::string(3 * mib, 'n') + "</Note>" + std::string(mib, 'x')
                                                      + "<IP>" + ip + "</IP>\r\n</Blacklist>\r\n");
    CHECK(ImportBlacklist(fixture.Folders, fixture.Host));
    const std::vector<std::string> entries = QueryRows(fixture.DestPath("Blacklist.db"),
                                                       "SELECT Date || Player || IP || PC || Match, Note FROM Blacklist");
    CHECK(entries.size() == 1);
    // The five joined columns hold just the IP and the note after '|' is empty. The result is kept
    // as a bool so that a failure does not print megabytes.
    const bool field = entries == std::vector<std::string>{ip + "|"};
    CHECK(field);
}

TEST_CASE("missing sources are silent")
{
    TImportFixture fixture;
    // False tells a missing source from one that is present but yields no rows, which returns
    // true.
    CHECK(!ImportBuddyLists(fixture.Folders, fixture.Host));
    CHECK(!ImportBlacklist(fixture.Folders, fixture.Host));
    CHECK(fixture.Host.Boxes.empty());
    // No empty database may be left behind either.
    CHECK(FolderEntries(fixture.Folders.Dest).empty());
}
