// The SQLite built from the amalgamation for Windows: the library matches its
// header, keeps SQLite's default of accepting double-quoted strings, and opens
// databases at UTF-8 paths with non-ASCII names and at long paths.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "WinTestSupport.h"

#include "host/windows/Internal.h"

#include <sqlite3.h>

using namespace WinTest;

namespace {

// Owns one SQLite connection from construction to destruction. Copying is ruled out because two
// objects would close the same handle.
class TDatabase
{
public:
    explicit TDatabase(const std::string &path)
    {
        // SQLite expects the path in UTF-8. It usually hands out a handle even when opening fails,
        // so the destructor closes it whatever the status.
        FStatus = sqlite3_open_v2(path.c_str(), &FDatabase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~TDatabase() { sqlite3_close(FDatabase); }
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    bool IsOpen() const { return FStatus == SQLITE_OK; }
    // The handle is null only if SQLite could not allocate one; the text then has to come from the
    // status code.
    std::string Error() const { return FDatabase ? sqlite3_errmsg(FDatabase) : sqlite3_errstr(FStatus); }

    bool Execute(const char *sql)
    {
        char *message = nullptr;
        // Runs all statements in the string and stops at the first that fails. The message is
        // allocated by SQLite and must go back through sqlite3_free.
        const int status = sqlite3_exec(FDatabase, sql, nullptr, nullptr, &message);
        if (message != nullptr) {
            MESSAGE(sql << ": " << message);
            sqlite3_free(message);
        }
        return status == SQLITE_OK;
    }

    // The first column of the first row as text, or "<error>".
    std::string Text(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        std::string result = "<error>";
        if (sqlite3_prepare_v2(FDatabase, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(statement, 0);
            // The text belongs to the statement and is gone after sqlite3_finalize, so it is
            // copied first.
            result.assign(reinterpret_cast<const char *>(text), sqlite3_column_bytes(statement, 0));
        }
        // Also reached when preparing failed; finalizing a null statement does nothing.
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *FDatabase = nullptr;
    int FStatus = SQLITE_ERROR;
};

// Creates a database at the path, then opens it again and reads back what was stored.
void CheckDatabaseAt(const std::u16string &path, const std::string &sqlitePath)
{
    CAPTURE(path);
    {
        // The inner block closes this connection before the next opens, so the name read back
        // comes from the file.
        TDatabase database(sqlitePath);
        REQUIRE_MESSAGE(database.IsOpen(), database.Error());
        CHECK(database.Execute("CREATE TABLE Players(Name TEXT); INSERT INTO Players VALUES('Jürgen 日本')"));
    }
    // Looks for the file by its UTF-16 name, which shows that SQLite did not create it under a
    // garbled one.
    CHECK(Win32::FileExists(path));
    TDatabase database(sqlitePath);
    REQUIRE(database.IsOpen());
    CHECK(database.Text("SELECT Name FROM Players") == "Jürgen 日本");
}

} // namespace

TEST_CASE("the library is the version of its header")
{
    CHECK(sqlite3_libversion_number() == SQLITE_VERSION_NUMBER);
    // The source id also tells apart two builds that share a version number.
    CHECK(std::string(sqlite3_sourceid()) == SQLITE_SOURCE_ID);
}

TEST_CASE("double-quoted text that names no column is a string")
{
    TDatabase database(":memory:");
    REQUIRE(database.IsOpen());
    CHECK(database.Text("SELECT \"no such column\"") == "no such column");
    // SQLite has separate settings for double-quoted strings in schema statements and in queries,
    // so the default value and the index condition are tested besides the SELECT above.
    CHECK(database.Execute("CREATE TABLE Seats(Kind TEXT DEFAULT \"ring\", Number INTEGER);"
                           "CREATE INDEX RingSeats ON Seats(Number) WHERE Kind = \"ring\";"
                           "INSERT INTO Seats(Number) VALUES(3)"));
    CHECK(database.Text("SELECT Kind FROM Seats WHERE Kind = \"ring\"") == "ring");
}

TEST_CASE("a database opens at a non-ASCII path given in UTF-8")
{
    const TScratchFolder scratch(u"sqlite");
    const std::u16string folder = scratch / u"Daten-ü-日本";
    REQUIRE(Win32::CreateFolderPath(folder));
    const std::u16string path = folder + u"\\Spieler-ä.db";
    CheckDatabaseAt(path, Utf8(path));
}

TEST_CASE("a database opens at a path longer than MAX_PATH in the form Win32Path gives")
{
    const TScratchFolder scratch(u"sqlite-long");
    std::u16string folder = scratch.Path();
    // Each round adds 51 characters, so the folder ends between 301 and 351, beyond MAX_PATH
    // (260), while each single name stays short enough.
    while (folder.size() <= 300)
        folder += u"\\" + std::u16string(50, u'd');
    REQUIRE(Win32::CreateFolderPath(folder));
    const std::u16string path = folder + u"\\players.db";
    // SQLite gets the converted path, while the check for the file uses the plain one.
    CheckDatabaseAt(path, Utf8(Win32::Win32Path(path)));
}
