// The two ways a version-6 table is copied, inside SQLite and row by row,
// compared on generated version-6 databases: every text encoding, page sizes of
// 512 and 65536 bytes besides the default, auto-vacuum, a rollback journal or a
// log (with its file, or without it), values of every storage class in every
// column, repeated keys anywhere, and tables of no row, one row or many. For
// each of the four database imports, both ways must end alike: the same error
// or none, the same rows with the same types and bytes, the same counts, the
// same records left out and the same warnings. The same rows are kept again in
// the forms a version-6 table may take besides an ordinary table's (a view,
// columns named as SQLite names the rowid, WITHOUT ROWID), where each row read
// must still be stored or left out, and the first of a repeated key in the
// table's own order is the one kept. The seeds are fixed, so every run
// generates the same databases.
#include "TestSupport.h"

#include "import/Imports.h"
#include "import/TableCopy.h"
#include "host/Path.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

namespace {
enum class TJournal { Rollback, Log, LogWithoutFile };

struct TVariant
{
    const char *Encoding;
    int PageSize; // 0 for SQLite's default
    bool AutoVacuum;
    TJournal Journal;
};

// Every combination of the storage variants, one a seed.
constexpr int Seeds = 54;

TVariant VariantOf(int seed)
{
    static const char *const encodings[] = {"UTF-8", "UTF-16le", "UTF-16be"};
    static const int pageSizes[] = {0, 512, 65536};
    return {encodings[seed % 3], pageSizes[seed / 3 % 3], seed / 9 % 2 == 1, TJournal(seed / 18 % 3)};
}

// A value of any storage class, bound as such.
struct TValue
{
    int Type = SQLITE_NULL;
    std::int64_t Integer = 0;
    double Real = 0;
    std::string Bytes; // of a text (UTF-8, or not) or a BLOB
};

// A form a version-6 table takes. In each, the table's own order is that of
// its rows as generated: the order they were stored in where the table has a
// usable rowid, else the order its query gives them in.
struct TForm
{
    const char *Label;
    bool View;         // a view of a table of the rows ("<name>Rows")
    bool WithoutRowid; // a WITHOUT ROWID table, its first RowidColumns its key
    // Integer columns named as SQLite names the rowid (any letter case), each
    // numbering the rows: backwards in a table with rowids, so that ordering by
    // one of them is not the order the rows were stored in; forwards as the key
    // of a WITHOUT ROWID table.
    std::vector<std::string> RowidColumns;

    // Whether the rowid still has a name the columns leave free, as SQLite has
    // three of them.
    bool UsableRowid() const { return !View && !WithoutRowid && RowidColumns.size() < 3; }
};

const std::vector<TForm> Forms{
    {"ordinary table", false, false, {}},
    {"view", true, false, {}},
    {"column rowid", false, false, {"rowid"}},
    {"columns ROWID and _rowid_", false, false, {"ROWID", "_rowid_"}},
    {"columns rowid and Oid", false, false, {"rowid", "Oid"}},
    {"columns of all three rowid names", false, false, {"rowid", "_ROWID_", "oid"}},
    {"WITHOUT ROWID keyed by a column rowid", false, true, {"rowid"}},
};

// The other form of a seed's tables (every seed compares the ordinary one):
// each in turn, one further every six seeds, so that each form meets every
// text encoding and page size.
const TForm &FormOf(int seed)
{
    const int others = int(Forms.size()) - 1;
    return Forms[std::size_t(1 + (seed % others + seed / others) % others)];
}

struct TTable
{
    std::string Name;
    std::vector<std::string> Columns; // each with its declared type
    std::vector<std::vector<TValue>> Rows;
    const TForm *Form = &Forms.front();
};

// The table in another form.
TTable InForm(TTable table, const TForm &form)
{
    table.Form = &form;
    return table;
}

class TGenerator
{
public:
    explicit TGenerator(int seed) : FRandom(std::uint64_t(seed) * 7919 + 17) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }

    // No row, one, or many.
    int RowCount()
    {
        switch (Below(4)) {
        case 0:
            return 0;
        case 1:
            return 1;
        default:
            return 20 + Below(150);
        }
    }

    // A column's declared type: its affinity turns integers into texts and texts
    // into numbers as they are stored.
    std::string Declared(const std::string &name)
    {
        static const char *const types[] = {"", " TEXT", " INTEGER", " REAL", " NUMERIC", " BLOB"};
        return "\"" + name + "\"" + types[Below(6)];
    }

    TValue Value()
    {
        TValue value;
        switch (Below(10)) {
        case 0:
            break;
        case 1: {
            static const std::int64_t integers[] = {0, 1, -1, 42, std::numeric_limits<std::int64_t>::max(),
                                                    std::numeric_limits<std::int64_t>::min()};
            value.Type = SQLITE_INTEGER;
            value.Integer = Below(2) ? integers[Below(6)] : std::int64_t(FRandom());
            break;
        }
        case 2: {
            static const double reals[] = {0.5, -0.0, 1e300, -2.5e-7, 3.0, 123456789.125};
            value.Type = SQLITE_FLOAT;
            value.Real = Below(2) ? reals[Below(6)] : std::uniform_real_distribution<double>(-1e6, 1e6)(FRandom);
            break;
        }
        case 3:
            value.Type = SQLITE_TEXT;
            for (int i = Below(12); i > 0; --i)
                value.Bytes += char(' ' + Below(95));
            break;
        case 4: {
            static const char *const texts[] = {"Gr\xC3\xBC\xC3\x9F" "e", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x82\xA1",
                                                "a\r\nb", "\"q\" 'x'", ""};
            value.Type = SQLITE_TEXT;
            value.Bytes = texts[Below(6)];
            break;
        }
        case 5:
            value.Type = SQLITE_TEXT;
            value.Bytes = Below(2) ? std::string("a\0b", 3) : std::string(1, '\0');
            break;
        case 6: {
            static const char *const invalid[] = {"\xC3\x28", "\xFF", "A\xE6\x97", "\xED\xA0\x80", "\xC0\xAF"};
            value.Type = SQLITE_TEXT;
            value.Bytes = invalid[Below(5)];
            break;
        }
        case 7:
            value.Type = SQLITE_BLOB;
            for (int i = Below(9); i > 0; --i)
                value.Bytes += char(Below(256));
            break;
        case 8: {
            static const char *const numeric[] = {"12", " 7 ", "1e3", "0x10", "-0", "3.0"};
            value.Type = SQLITE_TEXT;
            value.Bytes = numeric[Below(6)];
            break;
        }
        default:
            value.Type = SQLITE_TEXT;
            value.Bytes = "v" + std::to_string(Below(1000));
            break;
        }
        return value;
    }

    // A value of several MiB, text or BLOB.
    TValue Large()
    {
        TValue value;
        value.Type = Below(2) ? SQLITE_TEXT : SQLITE_BLOB;
        value.Bytes.resize(3 * 1024 * 1024 + std::size_t(Below(1000)));
        for (char &c : value.Bytes)
            c = char(value.Type == SQLITE_TEXT ? 'a' + Below(26) : Below(256));
        return value;
    }

    // A table whose key columns take their values from a small pool (extra keys
    // besides), so that keys repeat anywhere: first, in the middle, last.
    TTable Table(std::string name, const std::vector<std::string> &columns, const std::vector<std::size_t> &keys,
                 const std::vector<std::string> &extraKeys = {})
    {
        TTable table{std::move(name), {}, {}};
        for (const std::string &column : columns)
            table.Columns.push_back(Declared(column));
        const int rows = RowCount();
        std::vector<TValue> pool(std::size_t(rows / 3 + 1));
        for (TValue &key : pool)
            key = Value();
        for (const std::string &extra : extraKeys)
            pool.push_back(TValue{SQLITE_TEXT, 0, 0, extra});
        for (int row = 0; row < rows; ++row) {
            std::vector<TValue> values;
            for (std::size_t column = 0; column < columns.size(); ++column)
                values.push_back(std::find(keys.begin(), keys.end(), column) != keys.end()
                                     ? pool[std::size_t(Below(int(pool.size())))]
                                     : Value());
            table.Rows.push_back(std::move(values));
        }
        if (rows > 0 && Below(8) == 0)
            table.Rows[std::size_t(Below(rows))][columns.size() - 1] = Large();
        return table;
    }

private:
    std::mt19937_64 FRandom;
};

void Exec(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    REQUIRE_MESSAGE(rc == SQLITE_OK, sql << ": " << message);
}

// Writes the version-6 database in the variant's encoding, page size and
// journal. With a log kept as a file, every row stays in it.
void WriteSource(const std::u16string &path, const TVariant &variant, const std::vector<TTable> &tables)
{
    sqlite3 *db = nullptr;
    REQUIRE(sqlite3_open(SQLiteFileName(path).c_str(), &db) == SQLITE_OK);
    Exec(db, std::string("PRAGMA encoding = '") + variant.Encoding + "'");
    if (variant.PageSize)
        Exec(db, "PRAGMA page_size = " + std::to_string(variant.PageSize));
    if (variant.AutoVacuum)
        Exec(db, "PRAGMA auto_vacuum = FULL");
    if (variant.Journal != TJournal::Rollback)
        Exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
    if (variant.Journal == TJournal::Log)
        REQUIRE(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK);
    for (const TTable &table : tables) {
        const TForm &form = *table.Form;
        std::string columns, parameters;
        for (const std::string &column : table.Columns) {
            columns += (columns.empty() ? "" : ", ") + column;
            parameters += parameters.empty() ? "?" : ", ?";
        }
        for (std::size_t i = 0; i < form.RowidColumns.size(); ++i) {
            columns += ", \"" + form.RowidColumns[i] + "\" INTEGER";
            if (form.WithoutRowid && i == 0)
                columns += " PRIMARY KEY";
            parameters += ", ?";
        }
        const std::string stored = form.View ? table.Name + "Rows" : table.Name;
        Exec(db, "CREATE TABLE " + stored + " (" + columns + ")" + (form.WithoutRowid ? " WITHOUT ROWID" : ""));
        if (form.View)
            Exec(db, "CREATE VIEW " + table.Name + " AS SELECT * FROM " + stored);
        Exec(db, "BEGIN");
        sqlite3_stmt *insert = nullptr;
        const std::string sql = "INSERT INTO " + stored + " VALUES (" + parameters + ")";
        REQUIRE(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK);
        const auto rows = std::int64_t(table.Rows.size());
        for (std::int64_t number = 0; number < rows; ++number) {
            const std::vector<TValue> &row = table.Rows[std::size_t(number)];
            for (std::size_t i = 0; i < form.RowidColumns.size(); ++i)
                sqlite3_bind_int64(insert, int(row.size() + i + 1), form.WithoutRowid ? number + 1 : rows - number);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const TValue &value = row[i];
                const int parameter = int(i + 1);
                if (value.Type == SQLITE_INTEGER)
                    sqlite3_bind_int64(insert, parameter, value.Integer);
                else if (value.Type == SQLITE_FLOAT)
                    sqlite3_bind_double(insert, parameter, value.Real);
                else if (value.Type == SQLITE_TEXT)
                    sqlite3_bind_text(insert, parameter, value.Bytes.data(), int(value.Bytes.size()), SQLITE_TRANSIENT);
                else if (value.Type == SQLITE_BLOB)
                    sqlite3_bind_blob(insert, parameter, value.Bytes.data(), int(value.Bytes.size()), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(insert, parameter);
            }
            REQUIRE(sqlite3_step(insert) == SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec(db, "COMMIT");
    }
    REQUIRE(sqlite3_close(db) == SQLITE_OK);
    REQUIRE(Exists(path + u"-wal") == (variant.Journal == TJournal::Log));
}

// Every row of every table of a database, each value as its type and the hex
// of its bytes, in the order of the rows.
std::vector<std::string> DumpDatabase(const std::u16string &path)
{
    std::vector<std::string> rows;
    if (!Exists(path))
        return rows;
    sqlite3 *db = nullptr;
    REQUIRE(sqlite3_open_v2(SQLiteFileName(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    std::vector<std::string> tables;
    for (const std::string &name : QueryRows(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
        tables.push_back(name);
    static const char *const types[] = {"", "integer", "real", "text", "blob", "null"};
    for (const std::string &table : tables) {
        rows.push_back("table " + table);
        sqlite3_stmt *query = nullptr;
        REQUIRE(sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(), -1, &query,
                                   nullptr)
                == SQLITE_OK);
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(query); ++column) {
                const int type = sqlite3_column_type(query, column);
                const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(query, column));
                row += std::string(column ? "|" : "") + types[type] + ":";
                for (int i = 0; i < sqlite3_column_bytes(query, column); ++i) {
                    static const char digits[] = "0123456789ABCDEF";
                    row += digits[bytes[i] >> 4];
                    row += digits[bytes[i] & 15];
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return rows;
}

// The first place where two lists differ, briefly, or the empty text.
std::string FirstDifference(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "<none>";
        const std::string right = i < b.size() ? b[i] : "<none>";
        if (left != right)
            return "line " + std::to_string(i) + ": " + left.substr(0, 200) + " <> " + right.substr(0, 200);
    }
    return {};
}

struct TImport
{
    bool (*Function)(const ImportFolders &, const THostParts &);
    const char *SourceFile;
    const char *DestFile;
};

struct TOutcome
{
    std::string Error;
    std::vector<std::string> Counts, Skipped, Warnings, Rows;
};

TOutcome RunImport(const TImport &import, const std::u16string &source, const std::u16string &dest, bool inside)
{
    MakeFolder(dest);
    ImportFolders folders{source, dest, false};
    TScriptedHost host;
    TOutcome outcome;
    AllowCopiesInsideSQLite(inside);
    try {
        if (!import.Function(folders, host))
            outcome.Error = "<false>";
    } catch (const EError &error) {
        outcome.Error = U8(error.Message());
    }
    AllowCopiesInsideSQLite(true);
    outcome.Counts = host.Counts;
    outcome.Skipped = host.Skipped;
    outcome.Warnings = host.Warnings;
    outcome.Rows = DumpDatabase(JoinPath(dest, U16(import.DestFile)));
    return outcome;
}

// The numbers of a line of Counts ("label: R read, S stored, K skipped").
struct TCounts
{
    long long Read = -1, Stored = -1, Skipped = -1;
};

TCounts CountsOf(const std::string &line)
{
    TCounts counts;
    const std::size_t colon = line.rfind(": ");
    if (colon != line.npos)
        std::sscanf(line.c_str() + colon + 2, "%lld read, %lld stored, %lld skipped", &counts.Read, &counts.Stored,
                    &counts.Skipped);
    return counts;
}

// The records left out ("import|table|row|position|reason|key|record") as a
// table's form reports them: where it has no usable rowid, at position 0.
std::vector<std::string> AtPositionsOfForms(std::vector<std::string> skipped, const std::vector<TTable> &tables)
{
    for (std::string &record : skipped) {
        const std::size_t table = record.find('|') + 1;
        const std::size_t tableEnd = record.find('|', table);
        const std::size_t position = record.find('|', tableEnd + 1) + 1;
        for (const TTable &t : tables)
            if (t.Name == record.substr(table, tableEnd - table) && !t.Form->UsableRowid())
                record.replace(position, record.find('|', position) - position, "0");
    }
    return skipped;
}

// Runs the import both ways on the tables, in the variant of the seed, and
// compares; gives the outcome of the row by row copy. An error is expected
// only where the tables call for one.
TOutcome RunBothWays(const TImport &import, int seed, const std::vector<TTable> &tables, bool errorExpected)
{
    const TVariant variant = VariantOf(seed);
    CAPTURE(seed);
    const std::string encoding = variant.Encoding;
    CAPTURE(encoding);
    CAPTURE(variant.PageSize);
    CAPTURE(variant.AutoVacuum);
    CAPTURE(int(variant.Journal));
    TTempFolder dir;
    const std::u16string source = dir.Path("v6");
    MakeFolder(source);
    const std::u16string sourceFile = JoinPath(source, U16(import.SourceFile));
    WriteSource(sourceFile, variant, tables);
    std::map<std::string, std::string> before = Snapshot(source);
    before.erase(std::string(import.SourceFile) + "-shm");

    const TOutcome inside = RunImport(import, source, dir.Path("inside"), true);
    const TOutcome byRow = RunImport(import, source, dir.Path("by-row"), false);
    CHECK(inside.Error == byRow.Error);
    CHECK(FirstDifference(inside.Rows, byRow.Rows) == "");
    CHECK(inside.Counts == byRow.Counts);
    CHECK(FirstDifference(inside.Skipped, byRow.Skipped) == "");
    CHECK(inside.Warnings == byRow.Warnings);

    // Nothing read is refused or lost: every row is read, and stored or left
    // out and reported so, either way.
    if (!errorExpected) {
        std::size_t rows = 0;
        for (const TTable &table : tables)
            rows += table.Rows.size();
        for (const TOutcome *outcome : {&inside, &byRow}) {
            CHECK(outcome->Error == "");
            REQUIRE(outcome->Counts.size() == 1);
            const TCounts counts = CountsOf(outcome->Counts[0]);
            CHECK(counts.Read == static_cast<long long>(rows));
            CHECK(counts.Read == counts.Stored + counts.Skipped);
            CHECK(counts.Skipped == static_cast<long long>(outcome->Skipped.size()));
        }
    }
    // The version-6 files stay as they were (a log's index may appear beside them).
    std::map<std::string, std::string> after = Snapshot(source);
    after.erase(std::string(import.SourceFile) + "-shm");
    CHECK(after == before);
    return byRow;
}

// Compares both ways on the tables as ordinary tables. Where a table takes
// another form, both ways on the tables so must end as the ordinary tables
// did: the same error, rows kept (the first of each key in the table's own
// order), counts and warnings, and the same records left out, at the same
// positions, or at position 0 where the form has no usable rowid.
void CompareWays(const TImport &import, int seed, const std::vector<TTable> &tables, bool errorExpected = false)
{
    std::vector<TTable> ordinary;
    std::string forms;
    for (const TTable &table : tables) {
        ordinary.push_back(InForm(table, Forms.front()));
        if (table.Form != &Forms.front())
            forms += table.Name + ": " + table.Form->Label + "; ";
    }
    const TOutcome expected = RunBothWays(import, seed, ordinary, errorExpected);
    if (forms.empty())
        return;
    CAPTURE(forms);
    const TOutcome formed = RunBothWays(import, seed, tables, errorExpected);
    CHECK(formed.Error == expected.Error);
    CHECK(FirstDifference(formed.Rows, expected.Rows) == "");
    CHECK(formed.Counts == expected.Counts);
    CHECK(FirstDifference(formed.Skipped, AtPositionsOfForms(expected.Skipped, tables)) == "");
    CHECK(formed.Warnings == expected.Warnings);
}
}

TEST_CASE("system settings: both ways alike on generated databases")
{
    const TImport import{ImportSystemSettings, "System.db", "System.db"};
    for (int seed = 0; seed < Seeds; ++seed) {
        TGenerator generate(seed);
        CompareWays(import, seed,
                    {InForm(generate.Table("Settings", {"Property", "Value"}, {0},
                                           {"APIHash", "AdminHash", "customcaption", "InternetIP", "apihash"}),
                            FormOf(seed))});
    }
}

TEST_CASE("language settings: both ways alike on generated databases")
{
    const TImport import{ImportLanguageSettings, "Language.db", "Language.db"};
    for (int seed = 0; seed < Seeds; ++seed) {
        TGenerator generate(seed);
        CompareWays(import, seed,
                    {InForm(generate.Table("Language", {"Property", "Lang1", "Lang2", "Lang3", "Lang4", "Lang5"}, {0}),
                            FormOf(seed))});
    }
}

TEST_CASE("player notes: both ways alike on generated databases")
{
    const TImport import{ImportPlayerNotes, "PlayerNotes.db", "PlayerData.db"};
    for (int seed = 0; seed < Seeds; ++seed) {
        TGenerator generate(seed);
        CompareWays(import, seed,
                    {InForm(generate.Table("Notes", {"Author", "Subject", "Color", "Chat", "Note"}, {0, 1}),
                            FormOf(seed))});
    }
}

TEST_CASE("accounts: both ways alike on generated databases")
{
    const TImport import{ImportAccounts, "Accounts.db", "Accounts.db"};
    // Version-6 player columns: the key anywhere, names in any letter case,
    // Custom beside Custom1, and now and then one that version 7 lacks.
    static const char *const known[] = {"Title", "REALNAME", "Balance", "Custom", "Custom1", "Email",
                                        "Suspend", "Creator", "tfees2", "Note", "Logins"};
    for (int seed = 0; seed < Seeds; ++seed) {
        TGenerator generate(seed);
        std::vector<std::string> players{generate.Below(2) ? "Player" : "player"};
        for (const char *column : known)
            if (generate.Below(3) == 0)
                players.insert(players.begin() + generate.Below(int(players.size()) + 1), column);
        const bool unknown = generate.Below(6) == 0;
        if (unknown)
            players.push_back("Nickname");
        std::size_t key = 0;
        while (players[key] != "Player" && players[key] != "player")
            ++key;
        // Players is read whole: a column named as the rowid would be one that
        // version 7 lacks, so it takes only the form without one.
        const TForm &form = FormOf(seed);
        const std::vector<TTable> tables{
            InForm(generate.Table("House", {"Name", "Value"}, {0}), form),
            InForm(generate.Table("Admin", {"Name", "Value"}, {0}), form),
            InForm(generate.Table("Players", players, {key}), form.RowidColumns.empty() ? form : Forms.front())};
        CompareWays(import, seed, tables, unknown && !tables[2].Rows.empty());
    }
}

// A version-6 table with an index that holds every column the import reads, in
// another order than the rows were stored: SQLite could read the rows through
// it; or with a generated column named rowid whose values run against that
// order (a column that only pragma table_xinfo lists). Both ways read them in
// the order they were stored all the same, so the first stored row of a
// repeated key is the one kept, and the row left out is the one named, at its
// rowid.
TEST_CASE("the first stored row of a repeated key is kept whatever the indexes and columns")
{
    struct TCase
    {
        const char *Label;
        TImport Import;
        std::string Schema; // the tables, the rows and the index
        std::string Kept;   // what Query gives on the destination
        std::string Query;
        std::string Skipped; // the one record left out
    };
    const std::string filler = "'" + std::string(3000, 'f') + "'";
    const std::vector<TCase> cases{
        {"players",
         {ImportAccounts, "Accounts.db", "Accounts.db"},
         "CREATE TABLE House (Name TEXT, Value TEXT); CREATE TABLE Admin (Name TEXT, Value TEXT);"
         "CREATE TABLE Players (Player TEXT, Title TEXT, Suspend TEXT);"
         "INSERT INTO Players VALUES ('p', 'zz first', " + filler + "), ('p', 'aa second', " + filler + "),"
         "('q', 'mm', " + filler + ");"
         "CREATE INDEX ByTitle ON Players (Title, Player);",
         "p|zz first", "SELECT Player, Title FROM Players WHERE Player = 'p'",
         "Accounts|Players|row|2|duplicate key|p|record"},
        {"language",
         {ImportLanguageSettings, "Language.db", "Language.db"},
         "CREATE TABLE Language (Property TEXT, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);"
         "INSERT INTO Language VALUES ('Hello', 'z first', '', '', '', ''), ('Hello', 'a second', '', '', '', '');"
         "CREATE INDEX Everything ON Language (Lang1, Property, Lang2, Lang3, Lang4, Lang5);",
         "Hello|z first", "SELECT Property, Lang1 FROM Language",
         "Language settings|Language|row|2|duplicate key|Hello|record"},
        {"generated rowid",
         {ImportLanguageSettings, "Language.db", "Language.db"},
         "CREATE TABLE Language (Property TEXT, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT,"
         " rowid AS (-length(Lang1)));"
         "INSERT INTO Language (Property, Lang1) VALUES ('Hello', 'z first'), ('Hello', 'a second');",
         "Hello|z first", "SELECT Property, Lang1 FROM Language",
         "Language settings|Language|row|2|duplicate key|Hello|record"},
    };
    for (const TCase &c : cases) {
        CAPTURE(c.Label);
        for (const bool inside : {true, false}) {
            CAPTURE(inside);
            TTempFolder dir;
            const std::u16string source = dir.Path("v6");
            MakeFolder(source);
            ExecSql(JoinPath(source, U16(c.Import.SourceFile)), c.Schema);
            const TOutcome outcome = RunImport(c.Import, source, dir.Path("v7"), inside);
            CHECK(outcome.Error == "");
            CHECK(QueryRows(JoinPath(dir.Path("v7"), U16(c.Import.DestFile)), c.Query)
                  == std::vector<std::string>{c.Kept});
            CHECK(outcome.Skipped == std::vector<std::string>{c.Skipped});
        }
    }
}

// The page cache of a copy follows the order its keys come in, judged from the
// first rows and a few runs of rows further on, as the destination orders
// them: their text, byte by byte.
TEST_CASE("KeysInOrder judges a table's keys by its rowids")
{
    const auto rows = [](int count, const std::function<std::string(int)> &key) {
        std::string sql = "BEGIN;";
        for (int i = 0; i < count; ++i)
            sql += "INSERT INTO T (K, L) VALUES (" + key(i) + ", 'x');";
        return sql + "COMMIT;";
    };
    const auto padded = [](int i) {
        std::string digits = std::to_string(i);
        return "'k" + std::string(8 - digits.size(), '0') + digits + "'";
    };
    struct TCase
    {
        const char *Label;
        std::string Schema;
        std::string Rows;
        std::string Key;
        bool InOrder;
    };
    const TCase cases[] = {
        {"no rows", "CREATE TABLE T (K, L);", "", "K", true},
        {"keys in order", "CREATE TABLE T (K, L);", rows(5000, padded), "K", true},
        {"repeated keys in order", "CREATE TABLE T (K, L);", rows(2000, [&](int i) { return padded(i / 3); }),
         "K", true},
        {"keys in reverse", "CREATE TABLE T (K, L);", rows(2000, [&](int i) { return padded(2000 - i); }), "K",
         false},
        {"one key out of order among the first rows", "CREATE TABLE T (K, L);",
         rows(5000, [&](int i) { return padded(i == 300 ? 0 : i); }), "K", false},
        {"out of order further on", "CREATE TABLE T (K, L);",
         rows(8000, [&](int i) { return padded(i >= 4000 ? i - 3000 : i); }), "K", false},
        {"numbers as texts: 10 before 9", "CREATE TABLE T (K, L);", rows(20, [](int i) { return std::to_string(i); }),
         "CAST(K AS TEXT)", false},
        {"two columns in order", "CREATE TABLE T (K, L);", rows(600, [&](int i) { return padded(i / 10); }),
         "K, CAST(rowid AS TEXT)", false},
        {"two columns, the second in order", "CREATE TABLE T (K, L);", rows(600, [&](int i) { return padded(i / 10); }),
         "K, L", true},
        {"no rowid", "CREATE TABLE T (K PRIMARY KEY, L) WITHOUT ROWID;", rows(10, padded), "K", false},
    };
    for (const TCase &c : cases) {
        INFO(std::string(c.Label));
        TTempFolder dir;
        const std::u16string path = dir.Path("t.db");
        ExecSql(path, c.Schema + c.Rows);
        TSQLite3Database database;
        database.OpenReadOnly(path);
        CHECK(KeysInOrder(database, u"main", u"T", U16(c.Key)) == c.InOrder);
    }
}
