// The frame that every import shares, driven through the language settings
// import and through frames of the test's own: the source check, the overwrite
// question, the new database built aside and put in place only when complete,
// version-6 databases only ever read, stops, and the context of errors.
#include "TestSupport.h"

#include "host/FileSystem.h"
#include "import/FileCopy.h"
#include "import/Imports.h"
#include "import/TableCopy.h"
#include "text/Error.h"
#include "host/Path.h"

#include <sqlite3.h>

#include <filesystem>
#include <new>
#include <set>
#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {
struct TOutcome
{
    bool Result = false;
    std::string Error; // the message of an error that escaped, or empty
};

TOutcome Capture(const std::function<bool()> &import)
{
    TOutcome outcome;
    try {
        outcome.Result = import();
    } catch (const EError &error) {
        outcome.Error = U8(error.Message());
    }
    return outcome;
}

std::string Repeated(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// A connection of the test's own, held open while a test copies the files it
// has written: what a server that stopped abruptly would leave behind.
class TLiveDatabase
{
public:
    explicit TLiveDatabase(std::u16string path) : FPath(std::move(path))
    {
        REQUIRE(sqlite3_open(SQLiteFileName(FPath).c_str(), &FHandle) == SQLITE_OK);
    }
    ~TLiveDatabase() { sqlite3_close(FHandle); }
    TLiveDatabase(const TLiveDatabase &) = delete;
    TLiveDatabase &operator=(const TLiveDatabase &) = delete;

    void Exec(const std::string &sql)
    {
        char *error = nullptr;
        const int rc = sqlite3_exec(FHandle, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        REQUIRE_MESSAGE(rc == SQLITE_OK, sql << ": " << message);
    }
    // Copies the database file and those of its journal files that exist.
    void CopyFilesTo(const std::u16string &path) const
    {
        for (const std::u16string_view suffix : {u"", u"-journal", u"-wal"})
            if (Exists(FPath + std::u16string(suffix)))
                WriteAll(path + std::u16string(suffix), ReadAll(FPath + std::u16string(suffix)));
    }

private:
    std::u16string FPath;
    sqlite3 *FHandle = nullptr;
};

const std::string LanguageSchema =
    "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);";

const std::string OverwriteLanguage =
    "Warning: WARNING: Language.db database file already exists in destination folder. Do you want to overwrite it?";

// A frame of the test's own: values.txt (or another source) to T.db.
TImportFrame ValuesFrame(std::u16string sourceFile = u"values.txt", std::vector<std::u16string> statements = {
                                                                         u"CREATE TABLE T (K)"})
{
    return TImportFrame{u"values", std::move(sourceFile), u"", u"T.db", std::move(statements), u"Values", {}};
}

struct TFrameFixture : TImportFixture
{
    TFrameFixture() { ClearStopRequest(); }
    ~TFrameFixture() { ClearStopRequest(); }

    TOutcome ImportLanguage()
    {
        return Capture([this] { return ImportLanguageSettings(Folders, Host); });
    }
    void WriteLanguageSource(const std::string &rows) { ExecSql(SourcePath("Language.db"), LanguageSchema + rows); }
    // A Language.db of 2000 rows, with the journal of an update of every row
    // that was never finished: what a server that stopped in the middle of that
    // transaction leaves.
    void WriteHotLanguageSource()
    {
        TLiveDatabase live(Dir.Path("live.db"));
        live.Exec(LanguageSchema
                  + "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                    "INSERT INTO Language SELECT 'P' || i, hex(randomblob(40)), '', '', '', '' FROM c;");
        live.Exec("PRAGMA cache_size = 1; BEGIN; UPDATE Language SET Lang2 = hex(randomblob(40));");
        live.CopyFilesTo(SourcePath("Language.db"));
        live.Exec("ROLLBACK;");
        REQUIRE(Exists(SourcePath("Language.db-journal")));
    }
    std::vector<std::string> DestEntries() const { return FolderEntries(Folders.Dest); }
};
}

TEST_CASE_FIXTURE(TFrameFixture, "a missing source shows its message and changes nothing")
{
    const TOutcome outcome = ImportLanguage();
    CHECK(!outcome.Result);
    CHECK(outcome.Error.empty());
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Cannot find version 6 language database file:\r"
                                      + U8(SourcePath("Language.db"))});
    CHECK(DestEntries().empty());
}

// Only a regular file is a source: anything else would block the read or never
// end it. The ring game import says nothing of a missing source.
TEST_CASE_FIXTURE(TFrameFixture, "a source that is not a regular file counts as missing")
{
    std::function<void(const std::u16string &)> make;
    SUBCASE("folder") { make = [](const std::u16string &path) { MakeFolder(path); }; }
#ifndef _WIN32
    SUBCASE("pipe")
    {
        make = [](const std::u16string &path) { REQUIRE(::mkfifo(U8(path).c_str(), 0600) == 0); };
    }
    SUBCASE("link to a device")
    {
        make = [](const std::u16string &path) {
            std::filesystem::create_symlink("/dev/zero", std::filesystem::path(path));
        };
    }
#endif
    REQUIRE(make);
    for (const char *name : {"Language.db", "RingGames.xml"})
        make(SourcePath(name));
    CHECK(!ImportLanguage().Result);
    CHECK(!Capture([this] { return ImportRingGames(Folders, Host); }).Result);
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Cannot find version 6 language database file:\r"
                                      + U8(SourcePath("Language.db"))});
    CHECK(DestEntries().empty());
}

TEST_CASE_FIXTURE(TFrameFixture, "a declined overwrite leaves the file untouched")
{
    TAnswer answer = TAnswer::No;
    SUBCASE("No") { answer = TAnswer::No; }
    SUBCASE("closed without a button") { answer = TAnswer::Cancel; }
    WriteLanguageSource("INSERT INTO Language VALUES ('New', '', '', '', '', '');");
    const std::string old = "an old version-7 file";
    WriteAll(DestPath("Language.db"), old);
    Host.Answers = {answer};
    const TOutcome outcome = ImportLanguage();
    CHECK(!outcome.Result);
    CHECK(outcome.Error.empty());
    CHECK(Host.BoxLines() == std::vector<std::string>{OverwriteLanguage});
    CHECK(ReadAll(DestPath("Language.db")) == old);
    CHECK(DestEntries() == std::vector<std::string>{"Language.db"});
    CHECK(Host.Counts.empty());
}

// Journal files left beside the old file (a log of real changes among them, and
// a shared-memory index) must not be played back into the new one, nor stay.
TEST_CASE_FIXTURE(TFrameFixture, "Yes rebuilds the destination and never plays back its old journals")
{
    WriteLanguageSource("INSERT INTO Language VALUES ('New', 'a', 'b', 'c', 'd', 'e');");
    const std::u16string dest = DestPath("Language.db");
    ExecSql(dest, "CREATE TABLE Old (X); INSERT INTO Old VALUES (1);");
    WriteAll(dest + u"-journal", std::string(4096, '\xd9'));
    WriteAll(dest + u"-shm", std::string(32768, '\x5a'));
    {
        TLiveDatabase other(Dir.Path("other.db"));
        other.Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                   "CREATE TABLE Stale (X); INSERT INTO Stale VALUES (1);");
        WriteAll(dest + u"-wal", ReadAll(Dir.Path("other.db-wal")));
    }
    REQUIRE(ReadAll(dest + u"-wal").size() > 0);
    Host.Answers = {TAnswer::Yes};
    const TOutcome outcome = ImportLanguage();
    CHECK(outcome.Error.empty());
    CHECK(outcome.Result);
    CHECK(Host.BoxLines() == std::vector<std::string>{OverwriteLanguage});
    CHECK(QueryRows(dest, "SELECT name FROM sqlite_master ORDER BY name")
          == std::vector<std::string>{"Language", "Meta", "sqlite_autoindex_Language_1", "sqlite_autoindex_Meta_1"});
    CHECK(QueryRows(dest, "SELECT * FROM Meta") == std::vector<std::string>{"Version|7.00"});
    CHECK(QueryRows(dest, "SELECT * FROM Language") == std::vector<std::string>{"New|a|b|c|d|e"});
    CHECK(DestEntries() == std::vector<std::string>{"Language.db"});
    CHECK(Host.Counts == std::vector<std::string>{"Language settings: 1 read, 1 stored, 0 skipped"});
}

// A version-6 database is only read: the file and its journal files come
// through byte for byte (only the shared-memory index may be touched), and what
// its log holds is imported.
TEST_CASE_FIXTURE(TFrameFixture, "a version-6 database is only read, in every journal mode")
{
    std::string journalMode;
    SUBCASE("rollback journal, deleted") { journalMode = "DELETE"; }
    SUBCASE("rollback journal, truncated") { journalMode = "TRUNCATE"; }
    SUBCASE("rollback journal, kept") { journalMode = "PERSIST"; }
    SUBCASE("log with rows not yet in the file") { journalMode = "WAL"; }
    CAPTURE(journalMode);
    const std::u16string source = SourcePath("Language.db");
    {
        TLiveDatabase live(Dir.Path("live.db"));
        live.Exec("PRAGMA journal_mode = " + journalMode + "; PRAGMA wal_autocheckpoint = 0;");
        live.Exec(LanguageSchema + "INSERT INTO Language VALUES ('A', '1', '', '', '', '');");
        live.Exec("INSERT INTO Language VALUES ('B', '2', '', '', '', '');");
        live.CopyFilesTo(source);
    }
    const std::u16string suffixes[] = {u"", u"-journal", u"-wal"};
    std::map<std::u16string, std::string> before;
    for (const std::u16string &suffix : suffixes)
        if (Exists(source + suffix))
            before[suffix] = ReadAll(source + suffix);
    REQUIRE(before.count(u"-wal") == (journalMode == "WAL" ? 1u : 0u));

    const TOutcome outcome = ImportLanguage();
    CHECK(outcome.Error.empty());
    CHECK(outcome.Result);
    CHECK(QueryRows(DestPath("Language.db"), "SELECT Property, Lang1 FROM Language ORDER BY rowid")
          == std::vector<std::string>{"A|1", "B|2"});
    for (const std::u16string &suffix : suffixes) {
        CAPTURE(U8(suffix));
        CHECK(Exists(source + suffix) == (before.count(suffix) == 1));
        if (before.count(suffix) == 1)
            CHECK(ReadAll(source + suffix) == before[suffix]);
    }
}

// A database in log mode whose log was folded back into the file (a server that
// closed cleanly) is read without a log or its index being made beside it.
TEST_CASE_FIXTURE(TFrameFixture, "a version-6 database in log mode without its log gets no file beside it")
{
    const std::u16string source = SourcePath("Language.db");
    {
        TLiveDatabase live(Dir.Path("live.db"));
        live.Exec("PRAGMA journal_mode = WAL;");
        live.Exec(LanguageSchema + "INSERT INTO Language VALUES ('A', '1', '', '', '', '');");
    }
    REQUIRE(!Exists(Dir.Path("live.db-wal")));
    WriteAll(source, ReadAll(Dir.Path("live.db")));
    const std::string file = ReadAll(source);

    const TOutcome outcome = ImportLanguage();
    CHECK(outcome.Error.empty());
    CHECK(QueryRows(DestPath("Language.db"), "SELECT Property, Lang1 FROM Language") == std::vector<std::string>{"A|1"});
    CHECK(FolderEntries(Folders.Source) == std::vector<std::string>{"Language.db"});
    CHECK(ReadAll(source) == file);
}

// A version-6 database with a transaction that was never finished (its server
// stopped in the middle of one) can be read only by rolling that transaction
// back: the import rolls it back in a private copy of the files, beside the
// destination (in the system's temporary folder for a dry run), imports from
// the copy and removes it, whatever ends the import. The version-6 files stay
// as they were.
TEST_CASE_FIXTURE(TFrameFixture, "a source with an unfinished transaction is imported as it stood before it")
{
    const std::u16string source = SourcePath("Language.db");
    WriteHotLanguageSource();
    const std::string file = ReadAll(source);
    const std::string journal = ReadAll(source + u"-journal");
    const std::string warning = "Language settings: Language.db held a transaction that was never finished; it was "
                                "imported as it stood before that transaction. The version-6 files were not changed.";
    struct TStoppingHost : TScriptedHost
    {
        void ReportWarning(const TImportName &import, std::u16string_view text) override
        {
            TScriptedHost::ReportWarning(import, text);
            RequestStop();
        }
    } stopping;
    THost *host = &Host;
    std::vector<std::string> destEntries{"Language.db"};
    SUBCASE("imported") {}
    SUBCASE("in a dry run")
    {
        Folders.DryRun = true;
        destEntries.clear();
    }
    SUBCASE("stopped after the copy is made")
    {
        host = &stopping;
        destEntries.clear();
    }
    SUBCASE("a copy that a killed run left is cleared first")
    {
        const std::u16string left = DestPath("Language.db.v6-copy-0123456789ab");
        MakeFolder(left);
        WriteAll(left + PathSeparator + u"v6.db", "left by a killed run");
        WriteAll(left + PathSeparator + u"v6.db-journal", "and its journal");
    }
    // The dry run's copy goes in the system's temporary folder, and leaves it.
    const std::u16string temporaryFolder = Dir.Path("temporary");
    MakeFolder(temporaryFolder);
    TTemporaryFolderAt temporary(temporaryFolder);
    bool stopped = false;
    TOutcome outcome;
    try {
        outcome = Capture([&] { return ImportLanguageSettings(Folders, *host); });
    } catch (const TStopRequested &) {
        stopped = true;
    }
    ClearStopRequest();
    auto &warnings = host == &Host ? Host.Warnings : stopping.Warnings;
    CHECK(outcome.Error == "");
    CHECK(warnings == std::vector<std::string>{warning});
    if (host == &Host) {
        CHECK(outcome.Result);
        CHECK(Host.Counts == std::vector<std::string>{"Language settings: 2000 read, 2000 stored, 0 skipped"});
    } else {
        CHECK(stopped);
    }
    if (!destEntries.empty())
        CHECK(QueryRows(DestPath("Language.db"), "SELECT count(*), sum(Lang2 = '') FROM Language")
              == std::vector<std::string>{"2000|2000"});
    CHECK(DestEntries() == destEntries);
    CHECK(FolderEntries(temporaryFolder).empty());
    CHECK(FolderEntries(Folders.Source) == std::vector<std::string>{"Language.db", "Language.db-journal"});
    CHECK(ReadAll(source) == file);
    CHECK(ReadAll(source + u"-journal") == journal);
}

// Whatever ends an import after the operator agreed to replace its file, the
// destination folder stays exactly as it was: the old file and the journal
// files beside it byte for byte, and nothing added.
TEST_CASE_FIXTURE(TFrameFixture, "a failed import keeps the old file and its journals")
{
    std::string source; // the version-6 Language.db as SQL, or as bytes when it starts with "!"
    std::string error;
    SUBCASE("not a database")
    {
        source = "!plain text, not SQLite";
        error = "SQLite3 error: file is not a database";
    }
    SUBCASE("a column missing")
    {
        source = "CREATE TABLE Language (Property, Lang1);";
        error = "SQLite3 error: no such column: Lang2";
    }
    SUBCASE("a transaction never finished, and a copy that rolls it back that cannot be made")
    {
        source = "<hot>";
        error = "Cannot make a private copy of \"" + U8(SourcePath("Language.db")) + "\" in \""
                + U8(DestPath("Language.db.v6-copy-"));
    }
    if (source == "<hot>") {
        WriteHotLanguageSource();
        // A log that cannot be read: a folder where it would be.
        MakeFolder(SourcePath("Language.db-wal"));
    } else if (source[0] == '!') {
        WriteAll(SourcePath("Language.db"), Repeated(source.substr(1), 200));
    } else {
        ExecSql(SourcePath("Language.db"), source);
    }
    const std::u16string dest = DestPath("Language.db");
    ExecSql(dest, LanguageSchema + "INSERT INTO Language VALUES ('Old', '', '', '', '', '');");
    WriteAll(dest + u"-wal", "the old file's log");
    WriteAll(dest + u"-journal", "the old file's journal");
    const auto before = Snapshot(Folders.Dest);
    Host.Answers = {TAnswer::Yes};
    const TOutcome outcome = ImportLanguage();
    CHECK(!outcome.Result);
    CHECK(outcome.Error.substr(0, error.size()) == error);
    CHECK(Snapshot(Folders.Dest) == before);
    CHECK(Host.Counts.empty());
}

// A stop asked for (an interrupt of the command line) ends the import at its
// next row, whichever of the two copy loops reads it, or right after the
// overwrite question: the old file stays as it was and nothing is added.
TEST_CASE_FIXTURE(TFrameFixture, "a stop keeps the old file")
{
    TImportFrame frame = ValuesFrame();
    TCopyStep copy;
    std::string where;
    SUBCASE("during the lines of a file")
    {
        where = "file";
        std::string lines;
        for (int i = 0; i < 100; ++i)
            lines += std::to_string(i) + "\n";
        WriteAll(SourcePath("values.txt"), lines);
        copy = [](TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context) {
            CopyFileLines(dest, sourcePath, u"INSERT INTO T (K) VALUES (?)", context,
                          [&](std::string_view line, std::int64_t lineNumber, TRecordSink &sink) {
                              if (line == "50")
                                  RequestStop();
                              CHECK(std::stoi(std::string(line)) <= 50);
                              sink.Store(lineNumber, line, {line});
                          });
        };
    }
    SUBCASE("during the rows of a table")
    {
        where = "table";
        frame = ValuesFrame(u"values.db");
        ExecSql(SourcePath("values.db"), "CREATE TABLE V (K);"
                                         "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 99) "
                                         "INSERT INTO V SELECT i FROM c;");
        copy = [](TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context) {
            TSQLite3Database source;
            source.OpenReadOnly(sourcePath);
            CopyTable(source, dest, u"V", u"SELECT K FROM V ORDER BY K", u"INSERT INTO T (K) VALUES (?)", context,
                      [](TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &) {
                          if (query.ColumnUtf8(0) == "50")
                              RequestStop();
                          CHECK(std::stoi(std::string(query.ColumnUtf8(0))) <= 50);
                          insert.BindUtf8(1, query.ColumnUtf8(0));
                          return true;
                      });
        };
    }
    SUBCASE("while the overwrite question is open")
    {
        where = "question";
        WriteAll(SourcePath("values.txt"), "1\n");
        Host.OnBox = [](const TScriptedHost::TBox &) { RequestStop(); };
        copy = [](TSQLite3Database &, const std::u16string &, TImportContext &) { FAIL("the copy ran"); };
    }
    CAPTURE(where);
    WriteAll(DestPath("T.db"), "the old file");
    WriteAll(DestPath("T.db-wal"), "the old file's log");
    const auto before = Snapshot(Folders.Dest);
    Host.Answers = {TAnswer::Yes};
    bool stopped = false;
    try {
        RunImportFrame(Folders, frame, Host, copy);
    } catch (const TStopRequested &) {
        stopped = true;
    }
    CHECK(stopped);
    CHECK(Snapshot(Folders.Dest) == before);
    CHECK(Host.Counts.empty());
}

TEST_CASE_FIXTURE(TFrameFixture, "an error says which import and which file")
{
    WriteAll(SourcePath("Language.db"), Repeated("plain text, not SQLite\n", 40));
    try {
        ImportLanguageSettings(Folders, Host);
        FAIL("no error");
    } catch (const EError &error) {
        CHECK(U8(error.Message()) == "SQLite3 error: file is not a database");
        CHECK(U8(error.Context()) == "While importing Language settings from:\r" + U8(SourcePath("Language.db")));
    }
}

// Failures that are not database errors reach the operator with the same
// context; running out of memory reads as such.
TEST_CASE_FIXTURE(TFrameFixture, "unexpected failures say where they happened")
{
    std::function<void()> fail;
    std::string message;
    SUBCASE("out of memory")
    {
        fail = [] { throw std::bad_alloc(); };
        message = "Out of memory.";
    }
    SUBCASE("another exception")
    {
        fail = [] { throw std::out_of_range("vector::_M_range_check"); };
        message = "vector::_M_range_check";
    }
    WriteAll(SourcePath("values.txt"), "");
    try {
        RunImportFrame(Folders, ValuesFrame(), Host,
                       [&](TSQLite3Database &, const std::u16string &, TImportContext &) { fail(); });
        FAIL("no error");
    } catch (const EError &error) {
        CHECK(U8(error.Message()) == message);
        CHECK(U8(error.Context()) == "While importing Values from:\r" + U8(SourcePath("values.txt")));
    }
    CHECK(DestEntries().empty());
}

// A killed run leaves its half-built file (and perhaps a journal of it) beside
// the destination; the next import clears them and builds anew.
TEST_CASE_FIXTURE(TFrameFixture, "the leftovers of a killed run are cleared")
{
    WriteLanguageSource("INSERT INTO Language VALUES ('New', '', '', '', '', '');");
    const std::u16string building = DestPath("Language.db.importing-0123456789ab");
    ExecSql(building, LanguageSchema + "INSERT INTO Language VALUES ('Half', '', '', '', '', '');");
    WriteAll(building + u"-journal", std::string(4096, '\xd9'));
    CHECK(ImportLanguage().Result);
    CHECK(DestEntries() == std::vector<std::string>{"Language.db"});
    CHECK(QueryRows(DestPath("Language.db"), "SELECT Property FROM Language") == std::vector<std::string>{"New"});
}

// The old file's journal files are moved aside before the new file takes its
// place, and deleted after; a run killed in between is finished by the next,
// which never puts a journal back: the old file was made whole without it, and
// may have changed since.
TEST_CASE_FIXTURE(TFrameFixture, "a replacement killed halfway is finished by the next run")
{
    bool renamed = false; // whether the new file was already in place
    SUBCASE("killed before the rename") { renamed = false; }
    SUBCASE("killed after the rename") { renamed = true; }
    const std::u16string dest = DestPath("Language.db");
    WriteAll(dest, renamed ? "new" : "old");
    WriteAll(dest + u".replaced-wal", "old log");
    if (!renamed)
        WriteAll(dest + u".importing-abcdefghijkl", "new");
    RemoveLeftovers(dest);
    CHECK(DestEntries() == std::vector<std::string>{"Language.db"});
    CHECK(ReadAll(dest) == (renamed ? "new" : "old"));
}

// An old file whose newest rows are only in its log, or with a transaction
// never finished, is made whole in itself before it is replaced; a file that
// is not a database, or whose pages are damaged, is left as it is (the operator
// chose to replace it), and one that another connection holds locked is not
// replaced.
TEST_CASE_FIXTURE(TFrameFixture, "an old file is made whole before it is replaced")
{
    const std::u16string dest = DestPath("Language.db");
    SUBCASE("rows in its log")
    {
        TLiveDatabase live(Dir.Path("live.db"));
        live.Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE Old (X);"
                  "INSERT INTO Old VALUES (1), (2);");
        live.CopyFilesTo(dest);
        REQUIRE(ReadAll(dest + u"-wal").size() > 0);
        SettleDatabaseFile(dest);
        CHECK(DestEntries() == std::vector<std::string>{"Language.db"});
        CHECK(QueryRows(dest, "SELECT group_concat(X) FROM Old") == std::vector<std::string>{"1,2"});
    }
    SUBCASE("a transaction never finished")
    {
        TLiveDatabase live(Dir.Path("live.db"));
        live.Exec(LanguageSchema
                  + "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                    "INSERT INTO Language SELECT 'P' || i, '1', '', '', '', '' FROM c;");
        live.Exec("PRAGMA cache_size = 1; BEGIN; UPDATE Language SET Lang1 = hex(randomblob(40));");
        live.CopyFilesTo(dest);
        live.Exec("ROLLBACK;");
        SettleDatabaseFile(dest);
        CHECK(DestEntries() == std::vector<std::string>{"Language.db"});
        CHECK(QueryRows(dest, "SELECT count(*), sum(Lang1 = '1') FROM Language")
              == std::vector<std::string>{"2000|2000"});
    }
    SUBCASE("not a database, or damaged")
    {
        for (const bool damaged : {false, true}) {
            CAPTURE(damaged);
            RemoveDatabaseFile(dest);
            if (damaged) {
                ExecSql(dest, LanguageSchema + "INSERT INTO Language VALUES ('P', '1', '', '', '', '');");
                std::string bytes = ReadAll(dest);
                bytes.replace(100, 3996, 3996, '\xff');
                WriteAll(dest, bytes);
            } else {
                WriteAll(dest, std::string(4096, 'x'));
                WriteAll(dest + u"-wal", "not a log");
            }
            const auto before = Snapshot(Folders.Dest);
            SettleDatabaseFile(dest);
            CHECK(Snapshot(Folders.Dest) == before);
        }
    }
    SUBCASE("locked by another connection")
    {
        TLiveDatabase live(dest);
        live.Exec(LanguageSchema + "BEGIN EXCLUSIVE; INSERT INTO Language VALUES ('P', '1', '', '', '', '');");
        CHECK_THROWS_WITH_AS(SettleDatabaseFile(dest),
                             doctest::Contains("its data could not be made whole in the file first"), EError);
        live.Exec("ROLLBACK;");
    }
}

// The new file cannot take the destination's place (a folder appeared there
// while the copy ran): the error says so, and the journal files moved aside
// for the replacement are put back.
TEST_CASE_FIXTURE(TFrameFixture, "a replacement that fails leaves the destination as it was")
{
    WriteAll(SourcePath("values.txt"), "");
    WriteAll(DestPath("T.db-wal"), "the old file's log");
    const std::u16string dest = DestPath("T.db");
    try {
        RunImportFrame(Folders, ValuesFrame(), Host, [&](TSQLite3Database &, const std::u16string &, TImportContext &) {
            MakeFolder(dest);
            WriteAll(JoinPath(dest, u"inside"), "x");
        });
        FAIL("no error");
    } catch (const EError &error) {
        const std::string expected = "Cannot replace file \"" + U8(dest) + "\". ";
        CHECK(U8(error.Message()).substr(0, expected.size()) == expected);
        CHECK(U8(error.Context()) == "While importing Values from:\r" + U8(SourcePath("values.txt")));
    }
    CHECK(DestEntries() == std::vector<std::string>{"T.db", "T.db-wal"});
    CHECK(ReadAll(DestPath("T.db-wal")) == "the old file's log");
    CHECK(FolderEntries(dest) == std::vector<std::string>{"inside"});
    CHECK(Host.Counts.empty());
}

TEST_CASE_FIXTURE(TFrameFixture, "a folder in place of the destination gives the creation error")
{
    WriteLanguageSource("");
    MakeFolder(DestPath("Language.db"));
    CHECK(!ImportLanguage().Result);
    CHECK(Host.BoxLines()
          == std::vector<std::string>{"Error: Error creating database file:\r" + U8(DestPath("Language.db"))
                                      + "\rA folder has the destination file's name."});
    CHECK(DestEntries() == std::vector<std::string>{"Language.db"});
    CHECK(FolderEntries(DestPath("Language.db")).empty());
}

TEST_CASE_FIXTURE(TFrameFixture, "a source without the table ends the run without a file")
{
    std::string source; // SQL; empty for a file that is not a database
    std::string error;
    SUBCASE("no Language table")
    {
        source = "CREATE TABLE Other (X);";
        error = "SQLite3 error: no such table: Language";
    }
    SUBCASE("a column missing")
    {
        source = "CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4);";
        error = "SQLite3 error: no such column: Lang5";
    }
    SUBCASE("not a database") { error = "SQLite3 error: file is not a database"; }
    if (source.empty())
        WriteAll(SourcePath("Language.db"), Repeated("plain text, not SQLite\n", 40));
    else
        ExecSql(SourcePath("Language.db"), source);
    const TOutcome outcome = ImportLanguage();
    CHECK(outcome.Error == error);
    CHECK(Host.Boxes.empty());
    CHECK(DestEntries().empty());
}

TEST_CASE_FIXTURE(TFrameFixture, "a read error in the middle of a table is not taken for its end")
{
    // 2,000 rows over many pages; one leaf page in the middle is overwritten.
    std::string rows;
    for (int i = 0; i < 2000; ++i)
        rows += "INSERT INTO Language VALUES ('P" + std::to_string(i) + "', '" + std::string(150, 'x')
                + "', '', '', '', '');";
    ExecSql(SourcePath("Language.db"), "PRAGMA page_size = 4096;" + LanguageSchema + "BEGIN;" + rows + "COMMIT;");
    std::string file = ReadAll(SourcePath("Language.db"));
    REQUIRE(file.size() > 60 * 4096);
    file.replace(40 * 4096, 4096, std::string(4096, '\xff'));
    WriteAll(SourcePath("Language.db"), file);

    const TOutcome outcome = ImportLanguage();
    CHECK(outcome.Error == "SQLite3 error: database disk image is malformed");
    CHECK(DestEntries().empty());
}

TEST_CASE_FIXTURE(TFrameFixture, "refused inserts are skipped only for constraints")
{
    // Each line of the file is inserted in turn; "overflow" makes the insert
    // fail for a reason that is not a constraint.
    const TCopyStep copy = [](TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context) {
        CopyFileLines(dest, sourcePath, u"INSERT INTO T (K) VALUES (?)", context,
                      [](std::string_view line, std::int64_t lineNumber, TRecordSink &sink) {
                          sink.Store(lineNumber, line, {line});
                      });
    };
    const auto copyOf = [&](const std::string &lines) {
        WriteAll(SourcePath("values.txt"), lines);
        return copy;
    };
    const TImportFrame frame =
        ValuesFrame(u"values.txt", {u"CREATE TABLE T (K TEXT PRIMARY KEY CHECK (K <> 'checked'))",
                                    u"CREATE TRIGGER Overflow BEFORE INSERT ON T WHEN NEW.K = 'overflow' "
                                    u"BEGIN SELECT abs(-9223372036854775808); END"});

    TOutcome outcome = Capture([&] { return RunImportFrame(Folders, frame, Host, copyOf("a\nb\na\nchecked\nc\n")); });
    CHECK(outcome.Error.empty());
    CHECK(outcome.Result);
    CHECK(QueryRows(DestPath("T.db"), "SELECT K FROM T ORDER BY rowid") == std::vector<std::string>{"a", "b", "c"});
    CHECK(Host.Counts == std::vector<std::string>{"Values: 5 read, 3 stored, 2 skipped"});

    Host.Answers = {TAnswer::Yes};
    outcome = Capture([&] { return RunImportFrame(Folders, frame, Host, copyOf("a\noverflow\nc\n")); });
    CHECK(outcome.Error == "SQLite3 error: integer overflow");
    CHECK(Host.Counts.size() == 1); // nothing reported for the import that failed
    // The file of the first import stays as it was.
    CHECK(QueryRows(DestPath("T.db"), "SELECT K FROM T ORDER BY rowid") == std::vector<std::string>{"a", "b", "c"});
    CHECK(DestEntries() == std::vector<std::string>{"T.db"});
}

// A folder text is a folder, whatever it holds: never an SQLite address. A
// folder spelled with a leading "//" or named like an address ("file:src",
// relative to the current folder) is read as that folder, both ways of copying.
#ifndef _WIN32
TEST_CASE_FIXTURE(TFrameFixture, "folder texts are never read as SQLite addresses")
{
    std::u16string spelled;
    SUBCASE("a leading double separator") { spelled = PathSeparator + Folders.Source; }
    SUBCASE("a relative folder named like an address")
    {
        spelled = u"file:v6";
        MakeFolder(Dir.Path("file:v6"));
        Folders.Source = Dir.Path("file:v6");
    }
    SUBCASE("reserved characters in the name")
    {
        Folders.Source = Dir.Path("v6 %41?mode=rw#x&@:");
        MakeFolder(Folders.Source);
        spelled = Folders.Source;
    }
    WriteLanguageSource("INSERT INTO Language VALUES ('A', '1', '', '', '', '');");
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(Dir.Path()));
    for (const bool inside : {true, false}) {
        CAPTURE(inside);
        Folders.Source = spelled;
        AllowCopiesInsideSQLite(inside);
        Host.Answers = {TAnswer::Yes};
        const TOutcome outcome = ImportLanguage();
        AllowCopiesInsideSQLite(true);
        CHECK(outcome.Error == "");
        CHECK(outcome.Result);
        CHECK(QueryRows(DestPath("Language.db"), "SELECT Property, Lang1 FROM Language")
              == std::vector<std::string>{"A|1"});
    }
    std::filesystem::current_path(current);
}
#endif

TEST_CASE_FIXTURE(TFrameFixture, "the new database takes its kind's page size, a measurement's only while it lasts")
{
    WriteLanguageSource("INSERT INTO Language VALUES ('P', 'a', 'b', 'c', 'd', 'e');");
    const auto pageSize = [this] { return QueryRows(DestPath("Language.db"), "PRAGMA page_size"); };
    // SQLite's default, which a pragma set after the first table would leave.
    REQUIRE(LanguageSettingsKind.Frame->Build.PageSize != 4096);
    REQUIRE(ImportLanguage().Result);
    CHECK(pageSize() == std::vector<std::string>{std::to_string(LanguageSettingsKind.Frame->Build.PageSize)});
    CHECK(QueryRows(DestPath("Language.db"), "SELECT * FROM Language") == std::vector<std::string>{"P|a|b|c|d|e"});

    Host.Answers = {TAnswer::Yes, TAnswer::Yes};
    MeasureWithBuildSettings(TBuildSettings{1024, 100});
    REQUIRE(ImportLanguage().Result);
    MeasureWithBuildSettings(std::nullopt);
    CHECK(pageSize() == std::vector<std::string>{"1024"});
    REQUIRE(ImportLanguage().Result);
    CHECK(pageSize() == std::vector<std::string>{std::to_string(LanguageSettingsKind.Frame->Build.PageSize)});
}

// A file's records are read on one thread and stored on another: over many
// batches of them, and records larger than a batch, what is stored, left out
// and told, and its order, are those of one thread doing both in turn; an
// error on the storing side ends the copy where it stands.
TEST_CASE_FIXTURE(TFrameFixture, "a file's records are stored and told in their order")
{
    constexpr int Lines = 20000;
    constexpr int FailingLine = 15000;
    const auto valueOf = [](int line) {
        if (line == FailingLine)
            return std::string("fail");
        if (line % 4999 == 0) // larger than a batch
            return std::string(std::size_t(3) << 20, char('a' + line % 26));
        return std::to_string(line % 1500);
    };
    std::string text;
    for (int line = 1; line <= Lines; ++line)
        text += valueOf(line) + "\n";
    WriteAll(SourcePath("values.txt"), text);
    const TCopyStep copy = [](TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context) {
        CopyFileLines(dest, sourcePath, u"INSERT INTO T (K) VALUES (?)", context,
                      [&](std::string_view line, std::int64_t lineNumber, TRecordSink &sink) {
                          if (lineNumber % 7 == 0)
                              context.Skip(context.SourceFile(), true, lineNumber, u"a note", "", false);
                          if (lineNumber == 12345)
                              context.Warn(u"line 12345");
                          sink.Store(lineNumber, line.substr(0, 10), {line});
                      });
    };

    // What one thread tells, line after line, and stores.
    std::vector<std::pair<int, std::string>> told;
    std::vector<std::string> stored;
    std::set<std::string> keys;
    for (int line = 1; line <= Lines; ++line) {
        const std::string value = valueOf(line);
        if (line % 7 == 0)
            told.emplace_back(line, "Values|values.txt|line|" + std::to_string(line) + "|a note||element");
        if (!keys.insert(value).second)
            told.emplace_back(line, "Values|values.txt|line|" + std::to_string(line) + "|duplicate key|"
                                        + value.substr(0, 10) + "|record");
        else
            stored.push_back(std::to_string(value.size()) + "|" + value.substr(0, 10));
    }
    const auto toldUpTo = [&](int last) {
        std::vector<std::string> lines;
        for (const auto &[line, skip] : told)
            if (line <= last)
                lines.push_back(skip);
        return lines;
    };

    SUBCASE("every record")
    {
        const TImportFrame frame = ValuesFrame(u"values.txt", {u"CREATE TABLE T (K TEXT PRIMARY KEY)"});
        const TOutcome outcome = Capture([&] { return RunImportFrame(Folders, frame, Host, copy); });
        REQUIRE(outcome.Error.empty());
        CHECK(outcome.Result);
        CHECK(Host.Skipped == toldUpTo(Lines));
        CHECK(Host.Warnings == std::vector<std::string>{"Values: line 12345"});
        CHECK(Host.Counts
              == std::vector<std::string>{"Values: " + std::to_string(Lines) + " read, " + std::to_string(stored.size())
                                          + " stored, " + std::to_string(Lines - int(stored.size())) + " skipped"});
        CHECK(QueryRows(DestPath("T.db"), "SELECT length(K), substr(K, 1, 10) FROM T ORDER BY rowid") == stored);
    }
    SUBCASE("an insert that fails")
    {
        const TImportFrame frame =
            ValuesFrame(u"values.txt", {u"CREATE TABLE T (K TEXT PRIMARY KEY)",
                                        u"CREATE TRIGGER Overflow BEFORE INSERT ON T WHEN NEW.K = 'fail' "
                                        u"BEGIN SELECT abs(-9223372036854775808); END"});
        const TOutcome outcome = Capture([&] { return RunImportFrame(Folders, frame, Host, copy); });
        CHECK(outcome.Error == "SQLite3 error: integer overflow");
        // Told up to the failing record, as one thread would have; nothing after.
        CHECK(Host.Skipped == toldUpTo(FailingLine));
        CHECK(Host.Warnings == std::vector<std::string>{"Values: line 12345"});
        CHECK(Host.Counts.empty());
        CHECK(DestEntries().empty());
    }
}
