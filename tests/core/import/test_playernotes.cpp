// The player notes import: PlayerNotes.db to PlayerData.db, each note's text
// scrambled and written in Base64, everything else as read.
#include "TestSupport.h"

#include "import/Imports.h"

namespace {
// No key is declared here, unlike in the destination, so that a source can hold the same author
// and subject twice.
const std::string Schema = "CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT);";

// TEST_CASE_FIXTURE makes the test body a method of a class derived from this one, so tests use
// Folders, Host and Import directly. A new object is built for each run of the body, also when
// doctest repeats it for another subcase.
struct TNotesFixture : TImportFixture
{
    std::u16string Source() const { return SourcePath("PlayerNotes.db"); }
    std::u16string Dest() const { return DestPath("PlayerData.db"); }
    // Builds the source database from the SQL, then runs the import on it. The result is empty on
    // success and the error text otherwise.
    std::string Import(const std::string &sourceSql)
    {
        return RunDatabaseImport(ImportPlayerNotes, Folders, Host, Source(), sourceSql);
    }
};

// Rows holds INSERT statements that run after Schema; Expected lists the five columns as SQL
// literals, joined by bars.
struct TCase
{
    const char *Name;
    std::string Rows;
    std::vector<std::string> Expected;
};

// Base64 turns 57 bytes into 76 characters, one full line, and the line break follows even when
// nothing comes after it. The 58th byte then stands alone on the second line, padded with "==".
// For repeats the key is the pair: 'Ann' with 'Bob' clashes with itself, but not with 'ann' and
// 'Bob' or with 'Ann' and 'Cy'.
const TCase Cases[] = {
    {"the note is scrambled and in Base64; the rest as read",
     "INSERT INTO Notes VALUES ('Ann', 'Bob', ' 0xFF0000 ', ' \tyes', 'Hi');",
     {"'Ann'|'Bob'|' 0xFF0000 '|' \tyes'|'SGg='"}},
    {"characters outside ASCII are scrambled in UTF-8",
     "INSERT INTO Notes VALUES ('Ann', 'Cy', '', '', 'Gr\xC3\xBC\xC3\x9F" "e, \xE6\x97\xA5\xE6\x9C\xAC');",
     {"'Ann'|'Cy'|''|''|'R3PBv8eaYyso752u6pGi'"}},
    {"NULL and empty values become empty text, numbers their text form",
     "INSERT INTO Notes VALUES (NULL, NULL, NULL, NULL, NULL), ('A', 'B', 255, 1, '');",
     {"''|''|''|''|''", "'A'|'B'|'255'|'1'|''"}},
    {"57 bytes end with a line break, 58 go on to a second line",
     "INSERT INTO Notes VALUES ('A', '57', '', '', '" + std::string(57, 'n') + "'), ('A', '58', '', '', '"
         + std::string(58, 'n') + "');",
     {"'A'|'57'|''|''|'bm9sbWpraGlmZ2RlYmNgYX5/fH16e3h5dnd0dXJzcHFOT0xNSktISUZHREVCQ0BBXl9cXVpbWFlW\r\n'",
      "'A'|'58'|''|''|'bm9sbWpraGlmZ2RlYmNgYX5/fH16e3h5dnd0dXJzcHFOT0xNSktISUZHREVCQ0BBXl9cXVpbWFlW\r\nVw=='"}},
    {"a repeated author and subject: the first row stays, case counts",
     "INSERT INTO Notes VALUES ('Ann', 'Bob', 'c1', '', 'Hi'), ('Ann', 'Bob', 'c2', '', ''),"
     "('ann', 'Bob', 'c3', '', ''), ('Ann', 'Cy', 'c4', '', '');",
     {"'Ann'|'Bob'|'c1'|''|'SGg='", "'ann'|'Bob'|'c3'|''|''", "'Ann'|'Cy'|'c4'|''|''"}},
};
}

TEST_CASE_FIXTURE(TNotesFixture, "an empty source gives the empty tables and the index")
{
    CHECK(Import(Schema) == "");
    CHECK(Host.Boxes.empty());
    // The indexes SQLite makes by itself for the primary keys have no SQL text, so the condition
    // leaves them out. The order by rowid is the order in which the objects were created.
    CHECK(QueryRows(Dest(), "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid")
          == std::vector<std::string>{
              "table|Meta|CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value TEXT)",
              "table|Notes|CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT, "
              "PRIMARY KEY (Author, Subject))",
              "table|Settings|CREATE TABLE Settings (Player TEXT PRIMARY KEY, Value TEXT)",
              "table|Transactions|CREATE TABLE Transactions (Date TEXT, Player TEXT, Currency TEXT, Change TEXT, "
              "Balance TEXT, Source TEXT)",
              "index|Date_Player|CREATE INDEX Date_Player ON Transactions (Date, Player)"});
    // Counts cannot be negative, so a sum of 0 proves the three tables empty. Meta is left out
    // because it holds the version row.
    CHECK(QueryRows(Dest(), "SELECT (SELECT count(*) FROM Notes) + (SELECT count(*) FROM Settings) + "
                            "(SELECT count(*) FROM Transactions)")
          == std::vector<std::string>{"0"});
    CHECK(QueryRows(Dest(), "SELECT Name, Value FROM Meta") == std::vector<std::string>{"Version|7.00"});
}

TEST_CASE_FIXTURE(TNotesFixture, "notes are copied with the text encoded")
{
    for (const TCase &row : Cases) {
        SUBCASE(row.Name)
        {
            CHECK(Import(Schema + row.Rows) == "");
            // quote() tells NULL from the empty text and a number from its text form: NULL, '' and
            // 255, '255' come out differently.
            CHECK(QueryRows(Dest(), "SELECT quote(Author), quote(Subject), quote(Color), quote(Chat), quote(Note) "
                                    "FROM Notes ORDER BY rowid")
                  == row.Expected);
        }
    }
}

TEST_CASE_FIXTURE(TNotesFixture, "columns are read by name and invalid UTF-8 arrives unchanged")
{
    // The columns stand in another order than in Schema, with one more at either end. Reading by
    // position would put the 7 of Id into Author.
    CHECK(Import("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Note, Chat, Color, Subject, Author, Extra);"
                 "INSERT INTO Notes VALUES (7, CAST(x'41C328FF' AS TEXT), CAST(x'FE' AS TEXT), 'red', "
                 "CAST(x'E697' AS TEXT), 'Ann', 'dropped');")
          == "");
    // Subject and Chat are compared in hex because their bytes are no valid text: E6 97 is a
    // three-byte character without its last byte. The encoded note is plain ASCII and can be shown
    // as it is.
    CHECK(QueryRows(Dest(), "SELECT Author, hex(Subject), Color, hex(Chat), Note, typeof(Subject) FROM Notes")
          == std::vector<std::string>{"Ann|E697|red|FE|QcIq/A==|text"});
}

TEST_CASE_FIXTURE(TNotesFixture, "a source without the Note column ends the run")
{
    // The part after the prefix is SQLite's own message. The empty folder shows that a failed run
    // leaves no half-made database behind.
    CHECK(Import("CREATE TABLE Notes (Author, Subject, Color, Chat);") == "SQLite3 error: no such column: Note");
    CHECK(FolderEntries(Folders.Dest).empty());
}

TEST_CASE_FIXTURE(TNotesFixture, "the frame's messages")
{
    // The import is called directly because Import would create the source first, and this run
    // needs it missing.
    CHECK(!ImportPlayerNotes(Folders, Host));
    ExecSql(Source(), Schema);
    // A table that the import does not create marks the old file, so the last check can tell
    // whether it was replaced.
    ExecSql(Dest(), "CREATE TABLE Kept (x);");
    CHECK(!ImportPlayerNotes(Folders, Host));
    // Both runs share one host, so its boxes list the error of the first run and then the
    // overwrite question of the second. The question is not answered with yes here, and the second
    // run returns false too.
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Cannot find version 6 player notes database file:\r" + U8(Source()),
                                      "Warning: WARNING: PlayerData.db database file already exists in destination "
                                      "folder. Do you want to overwrite it?"});
    CHECK(QueryRows(Dest(), "SELECT name FROM sqlite_master") == std::vector<std::string>{"Kept"});
}
