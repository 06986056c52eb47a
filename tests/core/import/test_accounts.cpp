// The accounts import: the House and Admin pairs copied, and the players
// matched column by column by name into the version-7 table.
#include "TestSupport.h"

#include "import/Imports.h"

namespace {
// The two empty tables stand in front of the cases that are about players, because the import ends
// with an error when one of them is missing.
const std::string PairTables = "CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT);"
                               "CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT);";

// The version-7 columns that the Players cases look at, each shown by quote():
// 'text' or NULL.
const char *const PlayerQuery =
    "SELECT quote(Player), quote(Creator), quote(Title), quote(RealName), quote(Balance), quote(Suspend), "
    "quote(Email), quote(Custom1), quote(Custom2), quote(Custom3), quote(Custom4), quote(Custom5), quote(TFees2) "
    "FROM Players ORDER BY rowid";

// Source and destination have the same file name in different folders. Import hands over the SQL
// for the source database, runs the import and gives back the error text, which is empty when the
// run succeeded.
struct TAccountsFixture : TImportFixture
{
    std::u16string Source() const { return SourcePath("Accounts.db"); }
    std::u16string Dest() const { return DestPath("Accounts.db"); }
    std::string Import(const std::string &sourceSql)
    {
        return RunDatabaseImport(ImportAccounts, Folders, Host, Source(), sourceSql);
    }
};

// One source table and what must come of it. A case needs no code of its own: a new row in the
// array below becomes a new subcase.
struct TPlayersCase
{
    const char *Name;
    std::string Players;
    // One string for each row, its values joined by bars. In the first case Ann's Creator 'root'
    // and Custom3 'c3' come out as '', her Suspend as the fixed date, and the number 100 as the
    // text '100'. A source column holding NULL gives '' (Bob's Email), while a column the source
    // lacks gives NULL (RealName), which is why the query uses quote().
    std::vector<std::string> Expected;
};

// Player, Creator, Title, RealName, Balance, Suspend, Email, Custom1..5, TFees2
const TPlayersCase PlayersCases[] = {
    {"columns by name in any order; missing ones NULL; fixed values",
     "CREATE TABLE Players (Email, Balance, Player, Title, Creator, Suspend, Custom3);"
     "INSERT INTO Players VALUES ('a@x', 100, 'Ann', NULL, 'root', '2020-01-01 10:00', 'c3');"
     "INSERT INTO Players VALUES (NULL, 2.5, 'Bob', 'Sir', NULL, NULL, NULL);",
     {"'Ann'|''|''|NULL|'100'|'0000-00-00 00:00'|'a@x'|NULL|''|''|''|''|NULL",
      "'Bob'|''|'Sir'|NULL|'2.5'|'0000-00-00 00:00'|''|NULL|''|''|''|''|NULL"}},
    {"Custom fills Custom1; names ignore letter case",
     "CREATE TABLE Players (PLAYER, realname, Custom, tfees2);"
     "INSERT INTO Players VALUES ('Cy', 'Cyrus', 'blue', '0.5');",
     {"'Cy'|''|NULL|'Cyrus'|NULL|'0000-00-00 00:00'|NULL|'blue'|''|''|''|''|'0.5'"}},
    {"Custom then Custom1: the later column wins",
     "CREATE TABLE Players (Player, Custom, Custom1);"
     "INSERT INTO Players VALUES ('Di', 'old', 'new');",
     {"'Di'|''|NULL|NULL|NULL|'0000-00-00 00:00'|NULL|'new'|''|''|''|''|NULL"}},
    {"Custom1 then Custom: the later column wins",
     "CREATE TABLE Players (Player, Custom1, Custom);"
     "INSERT INTO Players VALUES ('Ed', 'new', 'old');",
     {"'Ed'|''|NULL|NULL|NULL|'0000-00-00 00:00'|NULL|'old'|''|''|''|''|NULL"}},
    {"a repeated player: the first row stays",
     "CREATE TABLE Players (Player, Title);"
     "INSERT INTO Players VALUES ('Fay', 'first'), ('Fay', 'second'), ('fay', 'other');",
     {"'Fay'|''|'first'|NULL|NULL|'0000-00-00 00:00'|NULL|NULL|''|''|''|''|NULL",
      "'fay'|''|'other'|NULL|NULL|'0000-00-00 00:00'|NULL|NULL|''|''|''|''|NULL"}},
    {"an unknown column without rows is no error", "CREATE TABLE Players (Player, Nickname);", {}},
};
}

TEST_CASE_FIXTURE(TAccountsFixture, "the version-7 tables are created")
{
    CHECK(Import(PairTables + "CREATE TABLE Players (Player, Balance);") == "");
    // SQLite keeps the text of each CREATE statement, so a changed space, type or column order
    // fails here. Ordering by rowid also fixes the order of creation: Meta, Admin, Players, House.
    CHECK(QueryRows(Dest(), "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid")
          == std::vector<std::string>{
              "CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value TEXT)",
              "CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT)",
              "CREATE TABLE Players (Player TEXT PRIMARY KEY, Creator TEXT, AdminProfile TEXT, Title TEXT, "
              "Level TEXT, RealName TEXT, PasswordHash TEXT, Gender TEXT, Location TEXT, Balance TEXT, "
              "Balance2 TEXT, LastReset TEXT, LastReset2 TEXT, Permissions TEXT, Tickets TEXT, "
              "ChipsTransfer TEXT, ChipsTransfer2 TEXT, ChipsAccept TEXT, ChipsAccept2 TEXT, Suspend TEXT, "
              "Chat TEXT, ChatColor1 TEXT, ChatColor2 TEXT, FirstLogin TEXT, LastLogin TEXT, Logins TEXT, "
              "Email TEXT, ValCode TEXT, Avatar TEXT, AvatarFile TEXT, Custom1 TEXT, Custom2 TEXT, "
              "Custom3 TEXT, Custom4 TEXT, Custom5 TEXT, Note TEXT, ERake TEXT, ERake2 TEXT, PRake TEXT, "
              "PRake2 TEXT, TFees TEXT, TFees2 TEXT)",
              "CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT)"});
    CHECK(QueryRows(Dest(), "SELECT Name, Value FROM Meta") == std::vector<std::string>{"Version|7.00"});
    // Counts cannot be negative, so a sum of 0 means that the three tables are all empty.
    CHECK(QueryRows(Dest(), "SELECT (SELECT count(*) FROM House) + (SELECT count(*) FROM Admin) + "
                            "(SELECT count(*) FROM Players)")
          == std::vector<std::string>{"0"});
}

TEST_CASE_FIXTURE(TAccountsFixture, "House and Admin pairs are copied")
{
    // House has a column too many and Admin has its two swapped, so copying by position would go
    // wrong. The columns have no declared type, so 12.5 is stored as a number and becomes text
    // during the import. The second 'Rake' meets the primary key and is refused; the first value
    // stays. The casts put bytes into text values that a plain literal could not hold.
    CHECK(Import("CREATE TABLE House (Name, Value, Extra);"
                 "CREATE TABLE Admin (Value, Name);"
                 "CREATE TABLE Players (Player);"
                 "INSERT INTO House VALUES ('Rake', 12.5, 'x'), ('Name', NULL, 'y'), "
                 "('Rake', 'second', 'z'), (CAST(x'41FF' AS TEXT), CAST(x'C328' AS TEXT), '');"
                 "INSERT INTO Admin VALUES ('secret', 'admin'), ('', 'guest');")
          == "");
    // Numbers arrive in their text form, NULL as empty text, bad UTF-8 as it is.
    CHECK(QueryRows(Dest(), "SELECT hex(Name), typeof(Value), hex(Value) FROM House ORDER BY rowid")
          == std::vector<std::string>{"52616B65|text|31322E35", "4E616D65|text|", "41FF|text|C328"});
    // The source row ('secret', 'admin') lists the value first, so it comes out the other way
    // round. The empty value of guest stays empty text.
    CHECK(QueryRows(Dest(), "SELECT Name, Value FROM Admin ORDER BY rowid")
          == std::vector<std::string>{"admin|secret", "guest|"});
    // Every table's rows count: four House rows (one refused), two Admin rows.
    CHECK(Host.Counts == std::vector<std::string>{"Accounts: 6 read, 5 stored, 1 skipped"});
}

TEST_CASE_FIXTURE(TAccountsFixture, "players are matched by name")
{
    for (const TPlayersCase &row : PlayersCases) {
        // The test case is run again from its start for each subcase, with a new fixture, so one
        // row's files and boxes do not reach the next.
        SUBCASE(row.Name)
        {
            CHECK(Import(PairTables + row.Players) == "");
            // No box is shown even where a row is dropped, as with the second 'Fay'.
            CHECK(Host.Boxes.empty());
            // Rows are compared in the order they were stored. 'Fay' and 'fay' are both there
            // because the primary key compares text by its bytes, although column names are
            // matched without regard to case.
            CHECK(QueryRows(Dest(), PlayerQuery) == row.Expected);
        }
    }
}

TEST_CASE_FIXTURE(TAccountsFixture, "invalid UTF-8 player values arrive unchanged")
{
    // FF cannot occur in UTF-8, and E6 97 begins a three-byte character that the line feed 0A cuts
    // short. A conversion to another encoding on the way would replace or swallow such bytes.
    CHECK(Import(PairTables
                 + "CREATE TABLE Players (Player, Note);"
                   "INSERT INTO Players VALUES (CAST(x'47FF' AS TEXT), CAST(x'E6970A' AS TEXT));")
          == "");
    // hex() compares the bytes themselves, and typeof() shows that the value is still text and not
    // a blob.
    CHECK(QueryRows(Dest(), "SELECT hex(Player), hex(Note), typeof(Note) FROM Players")
          == std::vector<std::string>{"47FF|E6970A|text"});
}

// House and Admin are copied first, each committed on its own; the error at the
// first player drops the whole new file all the same, and an old one stays.
TEST_CASE_FIXTURE(TAccountsFixture, "an unknown player column ends the run")
{
    // Each subcase sets one name and the rest of the test runs once for each. Though PLAYER and
    // realname match in any case, "custom" does not: the special name is taken just as "Custom".
    std::string column;
    SUBCASE("custom in lower case") { column = "custom"; }
    SUBCASE("a column version 7 lacks") { column = "Nickname"; }
    const std::string old = "an old version-7 file";
    // The old file is plain text, not a database, so it can be compared byte for byte afterwards.
    WriteAll(Dest(), old);
    // Agrees to the overwrite question, so that the run gets as far as the players.
    Host.Answers = {TAnswer::Yes};
    // The players table needs its row: an unknown column in an empty table is no error, as the
    // last of the cases above shows.
    CHECK(Import(PairTables + "INSERT INTO House VALUES ('Rake', '5');"
                              "INSERT INTO Admin VALUES ('Boss', 'x');"
                              "CREATE TABLE Players (Player, "
                 + column + ", Title); INSERT INTO Players VALUES ('Ann', 'v', 't');")
          == "SQLite3 error: column index out of range");
    // One entry means that no half-made file was left beside the old one.
    CHECK(FolderEntries(Folders.Dest) == std::vector<std::string>{"Accounts.db"});
    CHECK(ReadAll(Dest()) == old);
}

TEST_CASE_FIXTURE(TAccountsFixture, "a missing source table leaves no file")
{
    // House is complete and has a row, so the run has something to copy before it fails at Admin;
    // even so no file may remain.
    CHECK(Import("CREATE TABLE House (Name, Value); INSERT INTO House VALUES ('Rake', '5');"
                 "CREATE TABLE Players (Player);")
          == "SQLite3 error: no such table: Admin");
    CHECK(FolderEntries(Folders.Dest).empty());
}

TEST_CASE_FIXTURE(TAccountsFixture, "the frame's messages")
{
    // Called directly, as nothing has made a source file yet: the import stops at the first
    // message and returns false.
    CHECK(!ImportAccounts(Folders, Host));
    ExecSql(Source(), PairTables + "CREATE TABLE Players (Player);");
    ExecSql(Dest(), "CREATE TABLE Kept (x);");
    // The source exists now, and so does a destination file. No answer was set for the question,
    // and the import returns false without overwriting.
    CHECK(!ImportAccounts(Folders, Host));
    // The boxes of both calls are collected in one list, in the order they were shown.
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Cannot find version 6 accounts database file:\r" + U8(Source()),
                                      "Warning: WARNING: Accounts.db database file already exists in destination "
                                      "folder. Do you want to overwrite it?"});
    // The old table is still the only one, so none of the version-7 tables were added to the
    // existing file.
    CHECK(QueryRows(Dest(), "SELECT name FROM sqlite_master") == std::vector<std::string>{"Kept"});
}
