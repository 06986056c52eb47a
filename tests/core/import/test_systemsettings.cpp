// The system settings import: properties skipped, renamed or copied, and the
// API key stored as its prefix and a digest of its secret.
#include "TestSupport.h"

#include "import/Imports.h"

namespace {
// The destination is expected to have this same table definition, without the final semicolon,
// which SQLite does not keep in sqlite_master.
const std::string Schema = "CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT);";

// Upper-case hexadecimal of bytes, as SQLite's hex() writes it.
std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        // Where char is signed, a byte such as C3 is negative and would index before the table. As
        // unsigned char it gives C from the high four bits and 3 from the low four.
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// The fixture fixes the file name System.db for both folders, so that each test states only the
// SQL that fills its source.
struct TSystemFixture : TImportFixture
{
    std::u16string Source() const { return SourcePath("System.db"); }
    std::u16string Dest() const { return DestPath("System.db"); }
    // Builds the source from the SQL, runs the import on it and returns the error text. The tests
    // take an empty string as success.
    std::string Import(const std::string &sourceSql)
    {
        return RunDatabaseImport(ImportSystemSettings, Folders, Host, Source(), sourceSql);
    }
};

struct TPropertyCase
{
    const char *Name;
    // SQL run after Schema; an empty string leaves the table without rows.
    std::string Rows;
    // One string per stored row, in the order of insertion. The type is part of it because numbers
    // and NULL must arrive as text.
    std::vector<std::string> Expected; // Property|type:Value
};

// Source keys differing only in letter case can coexist, since the primary key compares exactly,
// but renaming may make them equal. In the duplicates case 'InternetIP', 'internetip' and
// 'InternetURL' all end as InternetURL, and the value 'first' stays because its row is read first.
// Near misses such as 'InternetIP ' with a trailing space are neither renamed nor skipped.
const TPropertyCase PropertyCases[] = {
    {"empty table", "", {}},
    {"skipped in any letter case",
     "INSERT INTO Settings VALUES ('AdminHash', '1'), ('adminpath', '2'), ('ADMINTIMEOUT', '3'), "
     "('AdminWhiteList', '4'), ('allowremoteadmin', '5'), ('CustomDescription', '6'), ('customMouseOver', '7'), "
     "('LOGINCHIME', '8'), ('Title', 'My Room');",
     {"Title|text:My Room"}},
    {"renamed in any letter case, one row each",
     "INSERT INTO Settings VALUES ('customcaption', 'a'), ('INTERNETIP', 'b'), ('LogRemote', 'c'), "
     "('maxfpconnections', 'd'), ('MaxFPConnectionsIP', 'e'), ('TableTextColorBACK', 'f'), "
     "('tabletextcolortop', 'g');",
     {"CustomField1|text:a", "InternetURL|text:b", "LogAdmin|text:c", "MaxHTTPConnections|text:d",
      "MaxHTTPConnectionsIP|text:e", "TableTextColorOff|text:f", "TableTextColorOn|text:g"}},
    {"duplicates after renaming: the first row stays",
     "INSERT INTO Settings VALUES ('InternetIP', 'first'), ('internetip', 'second'), ('InternetURL', 'third'), "
     "('LogAdmin', 'kept'), ('LogRemote', 'dropped');",
     {"InternetURL|text:first", "LogAdmin|text:kept"}},
    {"other names are kept exactly, near misses included",
     "INSERT INTO Settings VALUES ('lobbyTitle', 'x'), ('AdminHash2', 'y'), ('InternetIP ', 'z'), "
     "('apihash', 'a-b'), ('API Hash', 'c-d');",
     {"lobbyTitle|text:x", "AdminHash2|text:y", "InternetIP |text:z", "apihash|text:a-b", "API Hash|text:c-d"}},
    {"NULL becomes empty text, numbers their text form",
     "INSERT INTO Settings VALUES ('A', NULL), ('B', 42), ('C', 2.5), ('InternetIP', NULL);",
     {"A|text:", "B|text:42", "C|text:2.5", "InternetURL|text:"}},
};

// The version-6 value as an SQL expression; the stored value is the prefix,
// then "-" and the SHA-256 digest (computed apart) of the part hashed, unless
// the value has no digest at all.
struct TApiHashCase
{
    const char *Name;
    // Inserted into the statement as it stands, so text values carry their own quotes and CAST
    // expressions can supply bytes that are not valid UTF-8.
    std::string Value;
    // The bytes before the first dash, empty when the value has no dash or begins with one.
    std::string Prefix;
    const char *Digest; // nullptr: the value is stored as the prefix alone
};

// Six characters over the limit of 64, so hashing the whole text would give a digest other than
// X64Digest.
const std::string X70(70, 'x');
// The hexadecimal digits of 70 bytes FF, two per byte, for use inside an SQL blob literal.
const std::string Ff70 = [] {
    std::string hex;
    for (int i = 0; i < 70; ++i)
        hex += "FF";
    return hex;
}();

// Shared by the values 'v1-secret', '-secret' and 'secret', which differ in prefix or dash but
// have the same part hashed.
const char *const SecretDigest = "2BB55716C50F5EA36B72593E691495A358154FF7F9628F40D2967FAF59F99F55";
const char *const X64Digest = "7CE100971F64E7001E8FE5A51973ECDFE1CED42BEFE7EE8D5FD6219506B5393C";

// The limit of 64 counts UTF-16 units, not bytes. After 62 letters a surrogate pair fills units 63
// and 64 and is hashed whole; after 63 letters only its first half fits, and U+FFFD is hashed in
// its place. In x'41C32D28FF' the byte 2D is still the dash although C3 announces a longer
// sequence, so the prefix is 41 C3 and the hashed part 28 FF.
const TApiHashCase ApiHashCases[] = {
    {"prefix and secret", "'v1-secret'", "v1", SecretDigest},
    {"split at the first of several dashes", "'a-b-c-'", "a",
     "7D7E699F0DC527AB86B027A6CD3520595E9659F81CE0E8B280DCDCC937C625A1"},
    {"only 64 characters after the dash are hashed", "'p-" + X70 + "'", "p", X64Digest},
    {"dash last: digest of nothing", "'key-'", "key", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
    {"dash first: empty prefix", "'-secret'", "", SecretDigest},
    {"non-ASCII hashed in UTF-8", "'\xC3\xBC-\xC3\xA9\xE6\x97\xA5\xF0\x9F\x82\xA1\xD0\x96'", "\xC3\xBC",
     "B24CA7E7B59DD891E850B951516E1A25AC157B33057D2CFDB5B028F30DD3B079"},
    {"64 units end with a whole surrogate pair", "'-" + std::string(62, 'a') + "\xF0\x9F\x82\xA1z'", "",
     "350F6ABFECC050C3D84948F05DBBB51B6AB10F340A6FF91E69CCD9878EA1C073"},
    {"a pair cut in two leaves U+FFFD", "'-" + std::string(63, 'a') + "\xF0\x9F\x82\xA1z'", "",
     "016947273EE398C696B2ED20AAA5FDF37C662B3FCA6607C7E2764B3252A72A99"},
    {"no dash: the whole value is hashed", "'secret'", "", SecretDigest},
    {"no dash, long: its first 64 characters are hashed", "'" + X70 + "'", "", X64Digest},
    {"empty stays empty", "''", "", nullptr},
    {"NULL is stored as empty text", "NULL", "", nullptr},
    {"invalid UTF-8: the original bytes are kept and hashed", "CAST(x'41C32D28FF' AS TEXT)", "A\xC3",
     "15D79171EC847292F637AC01EAC07ADC617C032E03C64DA25DEFC66679E173BA"},
    {"invalid UTF-8: each bad byte counts one character", "CAST(x'2D" + Ff70 + "' AS TEXT)", "",
     "8667E718294E9E0DF1D30600BA3EEB201F764AAD2DAD72748643E4A285E1D1F7"},
};
}

TEST_CASE_FIXTURE(TSystemFixture, "properties are skipped, renamed or copied")
{
    for (const TPropertyCase &row : PropertyCases) {
        // doctest runs the test case again for each subcase with a new fixture, so every row of
        // the table starts without files from the row before.
        SUBCASE(row.Name)
        {
            CHECK(Import(Schema + row.Rows) == "");
            CHECK(Host.Boxes.empty());
            // Joining with NULL gives NULL in SQL, so the expected "A|text:" also proves that a
            // NULL value was stored as empty text.
            CHECK(QueryRows(Dest(), "SELECT Property, typeof(Value) || ':' || Value FROM Settings ORDER BY rowid")
                  == row.Expected);
            CHECK(QueryRows(Dest(), "SELECT Name, Value FROM Meta") == std::vector<std::string>{"Version|7.00"});
            CHECK(QueryRows(Dest(), "SELECT sql FROM sqlite_master WHERE name = 'Settings'")
                  == std::vector<std::string>{"CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT)"});
        }
    }
}

TEST_CASE_FIXTURE(TSystemFixture, "the API key is stored as its prefix and the digest of its secret")
{
    for (const TApiHashCase &row : ApiHashCases) {
        SUBCASE(row.Name)
        {
            CHECK(Import(Schema + "INSERT INTO Settings VALUES ('APIHash', " + row.Value + ");") == "");
            // A value without a dash has an empty prefix, so its stored form begins with the dash:
            // 'secret' becomes "-" and the digest. Empty and NULL values get no dash at all.
            const std::string stored = row.Digest ? row.Prefix + "-" + row.Digest : row.Prefix;
            // Comparing hexadecimal digits shows the exact bytes, which matters for the prefix
            // that is not valid UTF-8.
            CHECK(QueryRows(Dest(), "SELECT Property, hex(Value), typeof(Value) FROM Settings")
                  == std::vector<std::string>{"APIHash|" + Hex(stored) + "|text"});
        }
    }
}

TEST_CASE_FIXTURE(TSystemFixture, "invalid UTF-8 names and values arrive unchanged")
{
    // The bytes include a sequence cut short, E6 97, and a zero byte inside FF 00 FE, which would
    // end the value early if it were handled as a C string. The second name in the result,
    // 496E...4C, is InternetURL, so renaming works next to such values.
    CHECK(Import(Schema
                 + "INSERT INTO Settings VALUES (CAST(x'41C328FF' AS TEXT), CAST(x'E697' AS TEXT)), "
                   "('InternetIP', CAST(x'FF00FE' AS TEXT));")
          == "");
    CHECK(QueryRows(Dest(), "SELECT hex(Property), hex(Value) FROM Settings ORDER BY rowid")
          == std::vector<std::string>{"41C328FF|E697", "496E7465726E657455524C|FF00FE"});
}

TEST_CASE_FIXTURE(TSystemFixture, "the frame's messages")
{
    // The first run finds no source and reports an error. The source and an existing destination
    // are created only afterwards, so that the second run gets as far as the overwrite question,
    // which the host declines.
    CHECK(!ImportSystemSettings(Folders, Host));
    ExecSql(Source(), Schema);
    ExecSql(Dest(), "CREATE TABLE Kept (x);");
    CHECK(!ImportSystemSettings(Folders, Host));
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Cannot find version 6 system database file:\r" + U8(Source()),
                                      "Warning: WARNING: System.db database file already exists in destination "
                                      "folder. Do you want to overwrite it?"});
    // The table Kept is still the only one, so declining left the old database as it was.
    CHECK(QueryRows(Dest(), "SELECT name FROM sqlite_master") == std::vector<std::string>{"Kept"});
}

TEST_CASE_FIXTURE(TSystemFixture, "a source without Settings ends the run")
{
    CHECK(Import("CREATE TABLE Other (x);") == "SQLite3 error: no such table: Settings");
    // The failure must not leave a partly built database in the destination folder.
    CHECK(FolderEntries(Folders.Dest).empty());
}
