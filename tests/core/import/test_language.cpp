// The language settings import: every row of Language copied as text, the
// bytes unchanged.
#include "TestSupport.h"

#include "import/Imports.h"

namespace {
// The key on Property keeps a source from holding the same name twice, and the TEXT columns turn
// an inserted number into text at once. Cases about duplicates, numbers or extra columns therefore
// declare a table of their own with untyped columns.
const std::string Schema = "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, "
                           "Lang4 TEXT, Lang5 TEXT);";

// Source is the SQL that builds the source database; the members after it say what must then stand
// in the destination and in the host's report.
struct TCase
{
    const char *Name;
    std::string Source;
    std::vector<std::string> Rows; // Property, then type:value of each language column
    const char *Counts;            // read, stored, skipped
};

// Literals such as "\x9F" "e" are split because a hex escape runs on over the hex digits after it
// and would swallow the e. In the duplicate case three rows are read: the second 'Key' meets a
// taken key and is skipped, while 'KEY' differs in its bytes and is stored, which gives 2 stored
// and 1 skipped.
const TCase Cases[] = {
    {"empty table", Schema, {}, "0 read, 0 stored, 0 skipped"},
    {"NULL becomes the empty text",
     Schema + "INSERT INTO Language VALUES ('Hello', 'Hi', 'Salut', NULL, 'Hallo', NULL);",
     {"Hello|text:Hi|text:Salut|text:|text:Hallo|text:"},
     "1 read, 1 stored, 0 skipped"},
    {"numbers arrive in SQLite's text form",
     "CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
     "INSERT INTO Language VALUES (5, 5, 1.5, -0.25, 1e100, x'4142');",
     {"5|text:5|text:1.5|text:-0.25|text:1.0e+100|text:AB"},
     "1 read, 1 stored, 0 skipped"},
    {"a seventh column is ignored",
     "CREATE TABLE Language (Extra0, Property, Lang1, Lang2, Lang3, Lang4, Lang5, Extra);"
     "INSERT INTO Language VALUES ('e0', 'P', '1', '2', '3', '4', '5', 'e');",
     {"P|text:1|text:2|text:3|text:4|text:5"},
     "1 read, 1 stored, 0 skipped"},
    {"duplicate keys: the first row stays, case counts",
     "CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
     "INSERT INTO Language VALUES ('Key', 'first', '', '', '', '');"
     "INSERT INTO Language VALUES ('Key', 'second', '', '', '', '');"
     "INSERT INTO Language VALUES ('KEY', 'upper', '', '', '', '');",
     {"Key|text:first|text:|text:|text:|text:", "KEY|text:upper|text:|text:|text:|text:"},
     "3 read, 2 stored, 1 skipped"},
    {"texts are copied byte for byte",
     Schema + "INSERT INTO Language VALUES ('Gr\xC3\xBC\xC3\x9F" "e', ' \xE6\x97\xA5\xE6\x9C\xAC ', "
              "'\xF0\x9F\x82\xA1', 'a\nb', '\"q\"', '');",
     {"Gr\xC3\xBC\xC3\x9F" "e|text: \xE6\x97\xA5\xE6\x9C\xAC |text:\xF0\x9F\x82\xA1|text:a\nb|text:\"q\"|text:"},
     "1 read, 1 stored, 0 skipped"},
};
}

TEST_CASE("every row is copied as text")
{
    for (const TCase &row : Cases) {
        // doctest runs the test case again for each subcase and enters one per run, so the fixture
        // made inside serves a single row of the table.
        SUBCASE(row.Name)
        {
            TImportFixture fixture;
            // The result is the error text of the run, so an empty string means that the import
            // finished.
            CHECK(RunDatabaseImport(ImportLanguageSettings, fixture.Folders, fixture.Host,
                                    fixture.SourcePath("Language.db"), row.Source)
                  == "");
            CHECK(fixture.Host.Boxes.empty());
            const std::u16string dest = fixture.DestPath("Language.db");
            // The type stands before the value because the number 5 and the text '5' print alike:
            // 'text:5' passes where 'integer:5' would not. Ordering by rowid also ties the order
            // of storing to that of the source.
            CHECK(QueryRows(dest, "SELECT Property, typeof(Lang1) || ':' || Lang1, typeof(Lang2) || ':' || Lang2, "
                                  "typeof(Lang3) || ':' || Lang3, typeof(Lang4) || ':' || Lang4, "
                                  "typeof(Lang5) || ':' || Lang5 FROM Language ORDER BY rowid")
                  == row.Rows);
            CHECK(QueryRows(dest, "SELECT Name, Value FROM Meta") == std::vector<std::string>{"Version|7.00"});
            // SQLite keeps the text of the CREATE statement in sqlite_master, so this holds the
            // declaration to its wording, not just to its columns.
            CHECK(QueryRows(dest, "SELECT sql FROM sqlite_master WHERE name = 'Language'")
                  == std::vector<std::string>{"CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, "
                                              "Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT)"});
            CHECK(fixture.Host.Counts == std::vector<std::string>{std::string("Language settings: ") + row.Counts});
        }
    }
}

TEST_CASE("invalid UTF-8 arrives unchanged")
{
    TImportFixture fixture;
    // C3 opens a two-byte character that 28 cannot continue, and FF has no place in UTF-8. The
    // lone zero byte in Lang1 would be lost if the value were taken as a C string instead of by
    // its length.
    CHECK(RunDatabaseImport(ImportLanguageSettings, fixture.Folders, fixture.Host, fixture.SourcePath("Language.db"),
                            "CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                            "INSERT INTO Language VALUES (CAST(x'41C328FF' AS TEXT), CAST(x'00' AS TEXT), "
                            "'', '', '', '');")
          == "");
    CHECK(QueryRows(fixture.DestPath("Language.db"), "SELECT hex(Property), hex(Lang1), typeof(Lang1) FROM Language")
          == std::vector<std::string>{"41C328FF|00|text"});
}

// A table with rowids is copied inside SQLite, one without row by row: both ways
// store the same values with the same types and bytes.
TEST_CASE("the copy inside SQLite and the copy row by row store the same")
{
    const std::string rows = "INSERT INTO Language VALUES ('a', NULL, 5, 1.5, x'41FF00', '');"
                             "INSERT INTO Language VALUES ('b', -0.0, 1e300, 9223372036854775807, "
                             "CAST(x'41C328FF' AS TEXT), ' x ');"
                             "INSERT INTO Language VALUES (7, x'', 'text', -1, 2.5e-7, NULL);";
    // Without rowids a table is kept in key order, here 7, a, b, while the other keeps the order
    // of insertion, a, b, 7. Sorting by Property makes the two dumps comparable.
    const std::string dump = "SELECT Property, typeof(Lang1), hex(Lang1), typeof(Lang2), hex(Lang2), typeof(Lang3), "
                             "hex(Lang3), typeof(Lang4), hex(Lang4), typeof(Lang5), hex(Lang5) FROM Language "
                             "ORDER BY Property";
    std::vector<std::string> stored[2];
    for (int withoutRowid = 0; withoutRowid < 2; ++withoutRowid) {
        TImportFixture fixture;
        CHECK(RunDatabaseImport(ImportLanguageSettings, fixture.Folders, fixture.Host,
                                fixture.SourcePath("Language.db"),
                                std::string("CREATE TABLE Language (Property PRIMARY KEY, Lang1, Lang2, Lang3, Lang4, "
                                            "Lang5)")
                                    + (withoutRowid ? " WITHOUT ROWID;" : ";") + rows)
              == "");
        stored[withoutRowid] = QueryRows(fixture.DestPath("Language.db"), dump);
    }
    // Two empty results would be equal as well, so the number of rows is checked first.
    CHECK(stored[0].size() == 3);
    CHECK(stored[0] == stored[1]);
}
