// velmora7-import-cli.exe as a script on Windows runs it: a child process with
// its standard streams on pipes. Its arguments are UTF-16 (non-ASCII and long
// folder names), its output on a pipe UTF-8, its defaults from the registry, a
// running server (its named mutex) and another run into the same destination
// (the folder lock) stop it, and its exit codes are those of the Linux program.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "WinTestSupport.h"

#include "host/windows/Internal.h"

#include <sqlite3.h>

#include <algorithm>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace WinTest;

namespace {

// The program under test. CLI_PATH is its path on the build machine; a POSIX
// path is reached under Wine through the Z: drive.
std::u16string CliPath()
{
    // CLI_PATH may be written with "/". Turning each one into a backslash first means the test
    // below has to look for only one kind of separator.
    std::u16string path = FromUtf8(CLI_PATH);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    // One leading backslash marks a POSIX path, two a network name, which is left as it is.
    // "/build/cli.exe" has become "\build\cli.exe" here and ends as "Z:\build\cli.exe"; a path
    // such as "C:\build\cli.exe" passes unchanged.
    if (path.size() > 1 && path[0] == u'\\' && path[1] != u'\\')
        path = u"Z:" + path;
    return path;
}

// What the child's standard input is.
struct TInput
{
    enum TKind { Pipe, File, NulDevice };
    // With the default, an empty pipe that is closed right after the start, a child that reads its
    // input gets the end of file at once and does not wait.
    TKind Kind = Pipe;
    std::string Text; // written to the pipe, or held by the file, before the run
};

struct TRun
{
    // Holds until RunCli has read the real code; no test expects this value, so a run whose code
    // was not fetched cannot pass for a good one.
    DWORD ExitCode = 0xFFFFFFFF;
    std::string Out; // the bytes of standard output
    std::string Err; // the bytes of standard error
};

// Reads until the pipe breaks, which happens when the last write handle on it is closed. The
// caller must therefore have closed its own copy of the write end first; while this process still
// holds one, ReadFile waits on even after the child has ended.
std::string ReadToEnd(HANDLE pipe)
{
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

// Runs the program with these arguments and waits for it (a minute at most).
TRun RunCli(const std::vector<std::u16string> &arguments, const TInput &input = {},
            const std::u16string &currentFolder = {})
{
    // Handles made with this attribute can be inherited by the child. The ends that belong to the
    // test are taken out of that again, one by one, with SetHandleInformation.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    HANDLE inRead = nullptr, inWrite = nullptr;
    REQUIRE(CreatePipe(&outRead, &outWrite, &inherit, 0));
    REQUIRE(CreatePipe(&errRead, &errWrite, &inherit, 0));
    // The child has no use for the read ends. Kept out of it, they are closed for good as soon as
    // this process closes them.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    std::u16string inputFile;
    switch (input.Kind) {
    case TInput::Pipe:
        REQUIRE(CreatePipe(&inRead, &inWrite, &inherit, 0));
        // This one matters most: a child that inherited the write end of its own standard input
        // would keep the pipe open itself, and would never see the end of file when the test
        // closes its copy.
        SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        break;
    case TInput::File: {
        wchar_t temp[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
        REQUIRE(GetTempPathW(MAX_PATH + 1, temp) > 0);
        // With 0 as the number, GetTempFileNameW picks an unused name and creates the file empty,
        // so that no other process gets the same one. WriteTextFile then fills it before the
        // child's handle on it is opened.
        REQUIRE(GetTempFileNameW(temp, L"vin", 0, name) != 0);
        inputFile = Utf16(name);
        REQUIRE(WriteTextFile(inputFile, input.Text));
        inRead = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
        break;
    }
    case TInput::NulDevice:
        inRead = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
        break;
    }
    // Checks the two cases that use CreateFileW, which reports failure by this value and not by
    // null. The pipe case has been checked where the pipe was made.
    REQUIRE(inRead != INVALID_HANDLE_VALUE);

    // CreateProcessW gets no separate program name below, so it takes the program from the first
    // item of the command line. The path needs its quoting for that, or a folder name with a space
    // would end it early.
    std::wstring commandLine = QuotedArgument(CliPath());
    for (const std::u16string &argument : arguments)
        commandLine += L" " + QuotedArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below are ignored. They also reach the child only
    // because CreateProcessW is told to let handles be inherited.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const std::wstring folder = Wide(currentFolder);
    // CreateProcessW may write into the command line, which is why a buffer that can be changed is
    // passed and not c_str(). An empty folder becomes null, and the child then starts in the
    // current folder of the test.
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    // Taken before the CloseHandle calls, which could replace the error by one of their own. It is
    // reported only much further down.
    const DWORD startError = GetLastError();
    // The child now has its own copies. These must go before anything is read: with a write end
    // open in this process, ReadToEnd would not return.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    CloseHandle(inRead);

    TRun run;
    // Both output pipes have to be emptied at the same time. If standard output were read to its
    // end first, a child that had filled the buffer of the standard error pipe would stop there,
    // and each side would wait for the other.
    std::thread errReader([&] { run.Err = ReadToEnd(errRead); });
    if (started) {
        if (inWrite != nullptr) {
            DWORD written = 0;
            // Written before standard output is read, so the text must be short enough for the
            // pipe's buffer. The longest one used here is "y\r\n", three bytes.
            WriteFile(inWrite, input.Text.data(), static_cast<DWORD>(input.Text.size()), &written, nullptr);
        }
    }
    // Closing the write end is what tells the child that its input is over. It is done after a
    // failed start as well, so the handle is released on either way.
    if (inWrite != nullptr)
        CloseHandle(inWrite);
    run.Out = ReadToEnd(outRead);
    errReader.join();
    CloseHandle(outRead);
    CloseHandle(errRead);
    if (!inputFile.empty())
        DeleteFileW(Wide(inputFile).c_str());
    // The start is checked only now, because REQUIRE leaves by an exception. Thrown earlier, it
    // would destroy a thread that was not joined, which ends the whole test program, and would
    // leave the handles open and the input file on the disk.
    REQUIRE_MESSAGE(started, "CreateProcessW failed with error " << startError << " for " << Utf8(CliPath()));

    // The minute begins when both output streams have reached their end, so it covers only what
    // the process still does after that.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        FAIL("the command line did not end within a minute");
    }
    // Asked only after the wait has succeeded. For a process that still runs, this call gives
    // STILL_ACTIVE and not an exit code.
    GetExitCodeProcess(process.hProcess, &run.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

// The rows of a query, the columns of each joined by "|", or the error.
std::vector<std::string> QueryRows(const std::u16string &databasePath, const char *sql)
{
    sqlite3 *database = nullptr;
    std::vector<std::string> rows;
    // Read-only opening does not create a missing file. A database the program failed to write
    // shows up as a "<cannot open: ...>" row, which matches no expected row, and not as a new
    // empty database.
    if (sqlite3_open_v2(Utf8(Win32::Win32Path(databasePath)).c_str(), &database, SQLITE_OPEN_READONLY,
                        nullptr)
        != SQLITE_OK) {
        rows.push_back(std::string("<cannot open: ") + sqlite3_errmsg(database) + ">");
        sqlite3_close(database);
        return rows;
    }
    sqlite3_stmt *statement = nullptr;
    // Opening does not yet read the file, so a file that is no database is first noticed here. The
    // statement then stays null, the loop is skipped, and sqlite3_finalize accepts the null.
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
        rows.push_back(std::string("<error: ") + sqlite3_errmsg(database) + ">");
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // SQLite gives a null pointer for a NULL column. It is shown as empty text, so NULL
            // and '' look the same in a row: 'a', NULL, 'b' gives "a||b".
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            row += (column ? "|" : "") + std::string(text ? text : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return rows;
}

// Creates the database when it is missing and runs all the statements of the text in order, up to
// the first that fails. False means that opening or one statement failed; those before it may have
// taken effect.
bool ExecuteSql(const std::u16string &databasePath, const char *sql)
{
    sqlite3 *database = nullptr;
    bool ok = sqlite3_open_v2(Utf8(Win32::Win32Path(databasePath)).c_str(), &database,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
              == SQLITE_OK;
    ok = ok && sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Reached after a failed open too, since SQLite usually hands out a handle even then, and it
    // has to be released.
    sqlite3_close(database);
    return ok;
}

// Must stay equal to the rows MakeVersion6Folder inserts, in their order: the property, then Lang1
// to Lang5, joined as QueryRows joins them. Their number is also the 2 in the expected count line
// "2 read, 2 stored".
const std::vector<std::string> LanguageRows{"Lobby.Title|Lobby|Salle|Lobby|Sala|Sala",
                                            "Table.Raise|Raise|Relancer|Erhöhen|Subir|Aumentar"};

// A version-6 folder holding Language.db with LanguageRows.
void MakeVersion6Folder(const std::u16string &folder)
{
    // A failure here ends the test case through REQUIRE, so no later check runs against a source
    // folder that is only half made.
    REQUIRE(Win32::CreateFolderPath(folder));
    REQUIRE(ExecuteSql(folder + u"\\Language.db",
                       "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, "
                       "Lang4 TEXT, Lang5 TEXT);"
                       "INSERT INTO Language VALUES ('Lobby.Title', 'Lobby', 'Salle', 'Lobby', 'Sala', 'Sala');"
                       "INSERT INTO Language VALUES ('Table.Raise', 'Raise', 'Relancer', 'Erhöhen', 'Subir', "
                       "'Aumentar');"));
}

std::vector<std::string> ImportedLanguageRows(const std::u16string &dest)
{
    // The order by rowid is the order of insertion, so the comparison also shows that the rows
    // were stored in the order of the source. SELECT * brings in any column too many or too few.
    return QueryRows(dest + u"\\Language.db", "SELECT * FROM Language ORDER BY rowid");
}

// The lines of standard error of a language-only import into a folder it created.
std::string CreatedAndImported(const std::u16string &dest)
{
    // Fits only a run with --yes whose destination did not exist, and a source with just the rows
    // of MakeVersion6Folder. With the folder already there, the question is not asked and the
    // first lines are missing.
    return "Version 7 data folder does not exist:\r\n" + Utf8(dest)
           + "\r\n\r\nWould you like to create it now? Yes (--yes)\r\n"
             "Language settings: 2 read, 2 stored, 0 skipped\r\n";
}

// The result line goes to standard output, the question and the counts to standard error. That is
// why a good import is checked against this line alone on the one stream and against
// CreatedAndImported on the other.
const std::string LanguageImported = "Language settings imported\r\n";

// Said once a run when a question is answered No for want of a terminal.
const std::string NotATerminal = "(standard input is not a terminal: answered No; use --yes to create it)\r\n";

// The DataFolder value of one of the product's keys, set by a test and removed
// again with the key levels it created. Refuses to touch a value that exists.
class TDataFolderValue
{
public:
    // Opens the key one level at a time, because one call for the whole path would not tell which
    // levels were new. If a level fails, FKey stays null and IsUsable is false, but the levels
    // made up to then are in FCreated and the destructor still removes them.
    TDataFolderValue(HKEY root, std::u16string_view key) : FRoot(root)
    {
        for (std::size_t start = 0; start <= key.size();) {
            // Without a further backslash, find gives npos, and min turns that into the length of
            // the key. For "AB\C" the ends are 2 and 4, so "AB" and then "AB\C" are opened; start
            // becomes 5, past the length 4, and the loop ends.
            const std::size_t end = std::min(key.find(u'\\', start), key.size());
            const std::wstring level = Wide(key.substr(0, end));
            HKEY handle = nullptr;
            DWORD disposition = 0;
            // The 64-bit view is named so that a 32-bit build of the test uses the same keys; the
            // destructor deletes from that view as well. Full access under HKEY_LOCAL_MACHINE
            // usually needs an administrator, so for others this call fails and the tests leave
            // that part out.
            if (RegCreateKeyExW(root, level.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                                &handle, &disposition)
                != ERROR_SUCCESS)
                return;
            // Levels that were there before belong to the machine and are not recorded, so the
            // destructor does not touch them.
            if (disposition == REG_CREATED_NEW_KEY)
                FCreated.push_back(level);
            if (end == key.size())
                FKey = handle;
            else
                RegCloseKey(handle);
            start = end + 1;
        }
        // No buffer is passed: only the presence of the value is asked for, whatever its type. The
        // answer is taken once, before any test writes, so a test may set the value more than
        // once.
        FExisted = RegQueryValueExW(FKey, ValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    ~TDataFolderValue()
    {
        if (FKey != nullptr) {
            // The value is removed only if this object wrote it. One that was found in the key
            // stays.
            if (FSet)
                RegDeleteValueW(FKey, ValueName);
            RegCloseKey(FKey);
        }
        // Goes from the deepest level to the outermost, since RegDeleteKeyExW refuses a key that
        // still has subkeys. The handle on the deepest key has been closed just before.
        for (auto level = FCreated.rbegin(); level != FCreated.rend(); ++level)
            RegDeleteKeyExW(FRoot, level->c_str(), KEY_WOW64_64KEY, 0);
    }
    // A copy would close the same handle and delete the same keys a second time.
    TDataFolderValue(const TDataFolderValue &) = delete;
    TDataFolderValue &operator=(const TDataFolderValue &) = delete;

    // False when the key cannot be written, or the value exists already (the
    // machine's own setting, left alone).
    bool IsUsable() const { return FKey != nullptr && !FExisted; }

    void SetText(std::u16string_view text)
    {
        const std::u16string stored(text);
        // The size of a text value is in bytes and includes the closing null: "AB" is stored as (2
        // + 1) * 2 = 6 bytes.
        Set(REG_SZ, stored.c_str(), (stored.size() + 1) * sizeof(char16_t));
    }
    // Gives the value a type the program must refuse, whatever the number is.
    void SetDword(DWORD number) { Set(REG_DWORD, &number, sizeof number); }

private:
    void Set(DWORD type, const void *data, std::size_t size)
    {
        // Stops the test before it can overwrite a setting of the machine, should a caller have
        // forgotten to ask IsUsable.
        REQUIRE(IsUsable());
        REQUIRE(RegSetValueExW(FKey, ValueName, 0, type, static_cast<const BYTE *>(data), static_cast<DWORD>(size))
                == ERROR_SUCCESS);
        // Set only after the write has succeeded; from here on the destructor owns the value and
        // removes it.
        FSet = true;
    }

    static constexpr const wchar_t *ValueName = L"DataFolder";
    // One of the predefined root keys, which need no closing. It is kept because the destructor
    // deletes the levels by their path from the root.
    HKEY FRoot;
    HKEY FKey = nullptr;
    // Paths from the root, outermost first, in the order they were created.
    std::vector<std::wstring> FCreated;
    bool FExisted = false;
    bool FSet = false;
};

} // namespace

TEST_CASE("folder names are taken as UTF-16 and reach long paths; output on a pipe is UTF-8")
{
    const TScratchFolder scratch(u"cli-names");
    const std::u16string source = scratch / u"Données-ü-日本-🂡 6";
    MakeVersion6Folder(source);
    std::u16string longDest = scratch / u"Données-ü-日本-🂡 7";
    // Each round adds 49 characters: the backslash, "Ebene-", one digit, "-" and 40 times "ü",
    // which is one UTF-16 unit. The whole path gets past MAX_PATH (260), while each single name
    // stays below the 255 the file system allows.
    for (int level = 0; longDest.size() <= 300; ++level)
        longDest += u"\\Ebene-" + Utf16(std::to_wstring(level)) + u"-" + std::u16string(40, u'ü');

    struct TCase
    {
        std::string Label;
        std::u16string Dest;
    };
    // The second destination lies inside the first one, which the first row creates. Its own
    // levels are still missing then, so both rows expect the question about creating the folder.
    for (const TCase &c : {TCase{"non-ASCII names", scratch / u"Données-ü-日本-🂡 7"},
                           TCase{"a destination longer than MAX_PATH", longDest}}) {
        INFO(c.Label);
        CAPTURE(c.Dest.size());
        const TRun run = RunCli({u"-s", source, u"-d", c.Dest, u"-y", u"-o", u"language"});
        CHECK(run.ExitCode == 0);
        CHECK(run.Out == LanguageImported);
        // The folder's name arrives as the UTF-8 bytes of its characters.
        CHECK(run.Err == CreatedAndImported(c.Dest));
        // Spelled out as bytes, so that this check does not rest on the test's own conversion. The
        // last four bytes are the playing card, a surrogate pair in UTF-16, which must arrive as
        // one four-byte sequence. The literal is split after \xA9 because the "e" that follows
        // would be read as another hex digit.
        CHECK(run.Err.find("Donn\xC3\xA9" "es-\xC3\xBC-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x82\xA1 ") != std::string::npos);
        CHECK(Win32::FileExists(c.Dest + u"\\Language.db"));
        CHECK(ImportedLanguageRows(c.Dest) == LanguageRows);
    }
}

TEST_CASE("the default folders come from the registry")
{
    const TScratchFolder scratch(u"cli-registry");
    const std::u16string source = scratch / u"Registry-ü 6", dest = scratch / u"Registry-ü 7";
    MakeVersion6Folder(source);
    // Doctest runs the test case anew for each subcase, so these two objects clean up in between
    // and one subcase does not see the values of another. Making them creates the keys, but not
    // yet any value.
    TDataFolderValue version6(HKEY_CURRENT_USER, Win32::Version6SettingsKey);
    TDataFolderValue version7(HKEY_LOCAL_MACHINE, Win32::Version7SettingsKey);
    if (!version6.IsUsable()) {
        MESSAGE("SKIPPED: the version 6 DataFolder value exists on this machine or cannot be written");
        return;
    }

    SUBCASE("text values name both folders")
    {
        version6.SetText(source);
        std::vector<std::u16string> arguments{u"-y", u"-o", u"language"};
        // Writing below HKEY_LOCAL_MACHINE is often not allowed. The version 6 half of the test is
        // still worth running then, so the destination is given as an option and the expected
        // result stays the same.
        if (version7.IsUsable()) {
            version7.SetText(dest);
        } else {
            MESSAGE("SKIPPED: HKEY_LOCAL_MACHINE cannot be written here (or holds the value); the version 7 folder "
                    "is given with -d");
            arguments.insert(arguments.end(), {u"-d", dest});
        }
        const TRun run = RunCli(arguments);
        CHECK(run.ExitCode == 0);
        CHECK(run.Out == LanguageImported);
        CHECK(run.Err == CreatedAndImported(dest));
        CHECK(ImportedLanguageRows(dest) == LanguageRows);
    }
    SUBCASE("a number is refused, in either key")
    {
        // A source folder is not given, so the program has to turn to this value. It must stop at
        // the wrong type and not go on to the default folder.
        version6.SetDword(1);
        TRun run = RunCli({u"-d", dest, u"-y"});
        CHECK(run.ExitCode == 4);
        CHECK(run.Out.empty());
        CHECK(run.Err == "Error: Invalid data type for 'DataFolder'\r\n");
        if (version7.IsUsable()) {
            version7.SetDword(7);
            run = RunCli({u"-s", source, u"-y"});
            CHECK(run.ExitCode == 4);
            CHECK(run.Err == "Error: Invalid data type for 'DataFolder'\r\n");
        }
        // Neither refusal may leave a folder behind, even though -y had agreed to its creation.
        CHECK_FALSE(Win32::FolderExists(dest));
    }
    SUBCASE("without the values, the shell's folders")
    {
        const std::u16string defaultSource =
            Win32::SpecialFolderPath(Win32::CsidlAppData) + u"\\Velmora 6";
        const std::u16string defaultDest =
            Win32::SpecialFolderPath(Win32::CsidlCommonDocuments) + u"\\Dravenholt\\Velmora 7";
        // The default folders are the real ones of the user and the machine. If one exists, the
        // runs below could read or change actual data, so the test steps aside.
        if (!version7.IsUsable() || Win32::FolderExists(defaultSource)
            || Win32::FolderExists(defaultDest)) {
            MESSAGE("SKIPPED: a default folder exists on this machine, or the version 7 value does");
            return;
        }
        // Here the version 6 key exists, made by the constructor above, but holds no DataFolder
        // value. A key without the value has to lead to the default folder.
        TRun run = RunCli({u"-o", u"language"});
        CHECK(run.ExitCode == 3);
        CHECK(run.Err == "Error: Version 6 data folder does not exist:\r\n" + Utf8(defaultSource) + "\r\n");
        // The question is answered No: standard input is no terminal.
        run = RunCli({u"-s", source, u"-o", u"language"});
        CHECK(run.ExitCode == 3);
        CHECK(run.Err
              == "Version 7 data folder does not exist:\r\n" + Utf8(defaultDest)
                     + "\r\n\r\nWould you like to create it now? No (standard input is not a terminal)\r\n"
                     + NotATerminal);
        CHECK_FALSE(Win32::FolderExists(defaultDest));
    }
}

TEST_CASE("a running version 7 server stops the run until it is closed")
{
    const TScratchFolder scratch(u"cli-server");
    const std::u16string source = scratch / u"v6", dest = scratch / u"v7";
    MakeVersion6Folder(source);
    // CreateMutexW succeeds for an existing name too and tells the difference only by the last
    // error. Clearing it first keeps an older error from being taken for the answer.
    SetLastError(ERROR_SUCCESS);
    // The mutex is created without being owned. The run must stop because the name exists, not
    // because somebody holds the lock.
    const HANDLE server = CreateMutexW(nullptr, FALSE, Wide(Win32::Version7MutexName).c_str());
    REQUIRE(server != nullptr);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(server);
        MESSAGE("SKIPPED: a version 7 server is running on this machine");
        return;
    }
    TRun run = RunCli({u"-s", source, u"-d", dest, u"-y"});
    CHECK(run.ExitCode == 3);
    CHECK(run.Out.empty());
    CHECK(run.Err == "Error: Version 7 is currently running. You must close it down before importing data.\r\n");
    // The server is looked for before the destination is created, so even with -y no folder
    // appears.
    CHECK_FALSE(Win32::FolderExists(dest));

    // This is the only handle, so closing it makes the name disappear. The same folders then work,
    // which shows that the mutex alone had stopped the first run.
    CloseHandle(server);
    run = RunCli({u"-s", source, u"-d", dest, u"-y", u"-o", u"language"});
    CHECK(run.ExitCode == 0);
    CHECK(run.Out == LanguageImported);
    CHECK(ImportedLanguageRows(dest) == LanguageRows);
}

TEST_CASE("another run into the same destination stops the run until it ends")
{
    const TScratchFolder scratch(u"cli-lock");
    const std::u16string source = scratch / u"v6", dest = scratch / u"Dest 7";
    MakeVersion6Folder(source);
    REQUIRE(Win32::CreateFolderPath(dest));
    Win32::TFolderLock otherRun;
    REQUIRE(otherRun.TryAcquire(dest));

    // The same folder as it is, in other letter case, and by way of "v6\..". The lock must
    // recognise all three, while the message repeats the path as it was typed.
    for (const std::u16string &spelling : {dest, scratch / u"DEST 7", scratch / u"v6\\..\\Dest 7"}) {
        CAPTURE(spelling);
        const TRun run = RunCli({u"-s", source, u"-d", spelling, u"-y"});
        CHECK(run.ExitCode == 3);
        CHECK(run.Out.empty());
        CHECK(run.Err == "Error: Another import into this version 7 data folder is running:\r\n" + Utf8(spelling)
                             + "\r\n");
        CHECK_FALSE(Win32::FileExists(dest + u"\\Language.db"));
    }

    // Nothing but the lock is changed before the next run, so its success shows that the lock was
    // the only obstacle.
    otherRun.Release();
    const TRun run = RunCli({u"-s", source, u"-d", dest, u"-y", u"-o", u"language"});
    CHECK(run.ExitCode == 0);
    CHECK(run.Out == LanguageImported);
    CHECK(ImportedLanguageRows(dest) == LanguageRows);
}

// The codes these tests pin down: 0 for all done, 1 for an import not done, 2 for a command line
// that cannot be read, 3 for folders that cannot be used or a run that must wait, 4 for an error
// such as a file that is no database, and 5 for an import with a warning about the data.
TEST_CASE("the exit codes")
{
    const TScratchFolder scratch(u"cli-exit");
    const std::u16string source = scratch / u"v6", broken = scratch / u"broken";
    MakeVersion6Folder(source);
    REQUIRE(Win32::CreateFolderPath(broken));
    // The file must not be empty: SQLite accepts a file of no bytes as an empty database, and the
    // expected error would not come.
    REQUIRE(WriteTextFile(broken + u"\\Language.db", "Not a database, only text that fills a header or two."));

    struct TCase
    {
        std::string Label;
        std::vector<std::u16string> Arguments; // "<v7>" stands for a new destination of the row's own
        DWORD ExitCode;
        std::string Err; // a part of standard error
    };
    const std::vector<TCase> cases = {
        {"the version", {u"--version"}, 0, ""},
        {"every import done", {u"-s", source, u"-d", u"<v7>", u"-y", u"-o", u"language"}, 0, ""},
        {"an empty list of kinds",
         {u"-s", source, u"-d", u"<v7>", u"-y", u"-o", u""},
         2,
         "velmora7-import-cli: No kind of data after -o (--only); the kinds are: system,language,accounts,notes,ring,"
         "tournaments,buddies,blacklist.\r\nTry 'velmora7-import-cli --help'.\r\n"},
        {"an import not done",
         {u"-s", source, u"-d", u"<v7>", u"-y", u"-o", u"system,language"},
         1,
         "Error: Cannot find version 6 system database file:\r\n" + Utf8(source) + "\\System.db\r\n"},
        {"an unknown kind",
         {u"-o", u"language,bogus"},
         2,
         "Unknown kind of data 'bogus'; the kinds are: system,language,accounts,notes,ring,tournaments,buddies,"
         "blacklist.\r\nTry 'velmora7-import-cli --help'.\r\n"},
        {"a value missing", {u"-s"}, 2, "Missing value after '-s'."},
        {"a blank folder", {u"-s", u" \t ", u"-d", u"<v7>"}, 3, "Error: Data folder paths cannot be blank\r\n"},
        {"the same folder in another spelling",
         {u"-s", source, u"-d", scratch / u"V6\\.\\", u"-y"},
         3,
         "Error: Version 7 data folder cannot be the same as the version 6 data folder.\r\n"},
        {"a source that is not a database",
         {u"-s", broken, u"-d", u"<v7>", u"-y", u"-o", u"language"},
         4,
         "Error: SQLite3 error: file is not a database.\r\nWhile importing Language settings from:\r\n"
             + Utf8(broken) + "\\Language.db\r\n"},
    };
    int row = 0;
    for (const TCase &c : cases) {
        INFO(c.Label);
        std::vector<std::u16string> arguments = c.Arguments;
        // Each row gets a folder of its own, so no row finds files an earlier one has imported and
        // is asked whether to replace them.
        const std::u16string dest = scratch / (u"v7-" + Utf16(std::to_wstring(++row)));
        // Replaces an argument only if it is "<v7>" as a whole. Rows that need the folder inside a
        // longer argument would need the search used in the options test.
        std::replace(arguments.begin(), arguments.end(), std::u16string(u"<v7>"), dest);
        const TRun run = RunCli(arguments);
        CHECK(run.ExitCode == c.ExitCode);
        // An empty expected text is found at the start of any output, so the rows that leave it
        // empty check the exit code alone.
        CHECK_MESSAGE(run.Err.find(c.Err) != std::string::npos, run.Err);
    }
}

TEST_CASE("options are read as command lines are, and \"/?\" asks for the help")
{
    const TScratchFolder scratch(u"cli-options");
    const std::u16string source = scratch / u"Données-ü-日本-🂡 6";
    MakeVersion6Folder(source);
    const std::string usage = "Try 'velmora7-import-cli --help'.\r\n";
    struct TCase
    {
        std::string Label;
        std::vector<std::u16string> Arguments; // "<v7>" stands for a new destination of the row's own
        DWORD ExitCode;
        std::string Out; // the beginning of standard output
        std::string Err; // all of standard error
    };
    // In the last row "-yqs" is -y, -q and -s, with the rest of the same argument as the folder.
    // The -q in it is why standard error is expected to be empty: without it the question and the
    // count line would be there.
    const std::vector<TCase> cases = {
        {"/?", {u"/?"}, 0, "Usage: velmora7-import-cli [options]\r\n", ""},
        {"/? among other options", {u"-y", u"/?", u"-o", u"language"}, 0, "Usage: velmora7-import-cli [options]\r\n", ""},
        {"/? after --", {u"-y", u"--", u"/?"}, 2, "", "velmora7-import-cli: Unexpected argument '/?'.\r\n" + usage},
        {"no option begins with /", {u"-s", source, u"-d", u"<v7>", u"/s"}, 2, "",
         "velmora7-import-cli: Unexpected argument '/s'.\r\n" + usage},
        {"an unknown option", {u"--bogus"}, 2, "", "velmora7-import-cli: Unknown option '--bogus'.\r\n" + usage},
        {"bundled flags and attached values of any characters",
         {u"-yqs" + source, u"--dest=<v7>", u"-olanguage", u"--"}, 0, LanguageImported, ""},
    };
    int row = 0;
    for (const TCase &c : cases) {
        INFO(c.Label);
        std::vector<std::u16string> arguments = c.Arguments;
        const std::u16string dest = scratch / (u"Ziel-日本-" + Utf16(std::to_wstring(++row)));
        for (std::u16string &argument : arguments) {
            // The placeholder may be a part of an argument, as in "--dest=<v7>", so it is searched
            // for and its 4 characters are replaced in place.
            if (const std::size_t at = argument.find(u"<v7>"); at != argument.npos)
                argument.replace(at, 4, dest);
        }
        const TRun run = RunCli(arguments);
        CHECK(run.ExitCode == c.ExitCode);
        // rfind from position 0 means "begins with". The help text is checked by its first line
        // only, and an empty expectation accepts any output; standard error, below, has to match
        // in full.
        CHECK_MESSAGE(run.Out.rfind(c.Out, 0) == 0, run.Out);
        CHECK(run.Err == c.Err);
        // Only the row that imports something has a database to look at; the other rows with exit
        // code 0 show the help.
        if (c.ExitCode == 0 && c.Out == LanguageImported)
            CHECK(ImportedLanguageRows(dest) == LanguageRows);
    }
}

TEST_CASE("a question is answered No when standard input is no terminal")
{
    const TScratchFolder scratch(u"cli-input");
    const std::u16string source = scratch / u"v6";
    MakeVersion6Folder(source);
    struct TCase
    {
        std::string Label;
        TInput Input;
    };
    int row = 0;
    // The input that says "y" must make no difference: all four rows expect the same text and the
    // same exit code. A program that read its input would create the folder in the second and
    // third rows.
    for (const TCase &c : {TCase{"an empty pipe", {TInput::Pipe, ""}}, TCase{"a pipe saying yes", {TInput::Pipe, "y\r\n"}},
                           TCase{"a file saying yes", {TInput::File, "y\r\n"}},
                           TCase{"the NUL device", {TInput::NulDevice, ""}}}) {
        INFO(c.Label);
        const std::u16string dest = scratch / (u"v7-" + Utf16(std::to_wstring(++row)));
        const TRun run = RunCli({u"-s", source, u"-d", dest, u"-o", u"language"}, c.Input);
        CHECK(run.ExitCode == 3);
        // No "[y/N]" prompt, and nothing read.
        CHECK(run.Err
              == "Version 7 data folder does not exist:\r\n" + Utf8(dest)
                     + "\r\n\r\nWould you like to create it now? No (standard input is not a terminal)\r\n"
                     + NotATerminal);
        CHECK_FALSE(Win32::FolderExists(dest));
    }
}

TEST_CASE("only a trailing backslash is dropped, and a drive's root is the root")
{
    const TScratchFolder scratch(u"cli-separators");
    const std::u16string source = scratch / u"v6";
    MakeVersion6Folder(source);

    // Only one backslash is taken off a folder text; a "/" stays, and the files
    // are found through it all the same.
    SUBCASE("a last \"/\" is kept")
    {
        // Every separator becomes "/", the last one included. The system import is asked for
        // because its file is missing, which makes the program print the folder as it keeps it:
        // "C:/x/v6/" is shown as "C:/x/v6/\System.db".
        std::u16string slashed = source + u"/";
        std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
        const TRun run = RunCli({u"-s", slashed, u"-d", scratch / u"v7", u"-y", u"-o", u"system,language"});
        // The missing system file makes the code 1, while the language import, through the same
        // folder text, still succeeds.
        CHECK(run.ExitCode == 1);
        CHECK(run.Out == "System settings NOT imported\r\n" + LanguageImported);
        CHECK_MESSAGE(run.Err.find("Error: Cannot find version 6 system database file:\r\n" + Utf8(slashed)
                                   + "\\System.db\r\n")
                          != std::string::npos,
                      run.Err);
    }
    SUBCASE("a drive's root is not the drive's current folder")
    {
        // Run from inside the version-6 folder, a destination of "<drive>:\" names
        // the drive's root, not the folder the program runs in. A dry run: the
        // run only checks the folders and tells where the file would go.
        const std::u16string root = source.substr(0, 3);
        // The three characters are a drive's root only if the scratch folder lies on a lettered
        // drive; a network path would fail here and not confuse the run below.
        REQUIRE(root.substr(1) == u":\\");
        // A file of this name in the root would turn the expected "does not exist" into "exists".
        REQUIRE_FALSE(Win32::FileExists(root + u"Language.db"));
        // If the backslash were dropped, "C:" would mean the drive's current folder. That is the
        // version 6 folder here, which does hold a Language.db, so the mistake could not go
        // unnoticed.
        const TRun run = RunCli({u"-s", source, u"-d", root, u"-o", u"language", u"--dry-run"}, {}, source);
        CHECK(run.ExitCode == 0);
        CHECK_MESSAGE(run.Out.find("\r\n  destination: " + Utf8(root) + "Language.db does not exist: it would be "
                                   "created\r\n")
                          != std::string::npos,
                      run.Out);
        CHECK_MESSAGE(run.Err.empty(), run.Err);
    }
}

namespace {
// A path as a JSON string holds it: each backslash doubled, in UTF-8.
std::string JsonPath(const std::u16string &path)
{
    std::string json;
    // Going byte by byte is right for UTF-8, as no byte of a longer sequence equals a backslash.
    // Quotes and control characters would need escaping too, but Windows does not allow them in
    // file names.
    for (const char c : Utf8(path))
        json += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return json;
}

// A report the command line wrote, also kept in the build's folder for
// test_windows_cli_reports, which checks it against the report's schema.
std::string KeptForSchemaCheck(const std::string &json)
{
    // Counts through the whole test program, so reports from different tests and subcases do not
    // overwrite each other: report-1.json, report-2.json and so on.
    static int kept = 0;
    std::u16string path = FromUtf8(VELMORA_CLI_REPORTS "/report-") + Utf16(std::to_wstring(++kept)) + u".json";
    std::replace(path.begin(), path.end(), u'/', u'\\');
    REQUIRE(WriteTextFile(path, json));
    // Handed back unchanged, so that a call can stand inside a check.
    return json;
}

const std::string RecordsLeftOut = "<RingGames>\r\n<RingGame>\r\n<GameID>A</GameID>\r\n</RingGame>\r\n<RingGame>\r\n"
                                   "<GameID>A</GameID>\r\n</RingGame>\r\n<RingGame>\r\n<GameID>B</GameID>\r\n";

// The names in a folder of any length as the file system holds them, sorted,
// in UTF-8 ("a, b").
std::string NamesIn(const std::u16string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((Verbatim(folder) + L"\\*").c_str(), &entry);
    // A folder that is missing or cannot be searched gives the same empty text as a folder without
    // entries.
    if (search == INVALID_HANDLE_VALUE)
        return {};
    do {
        if (std::wstring_view(entry.cFileName) != L"." && std::wstring_view(entry.cFileName) != L"..")
            names.push_back(Utf8(Utf16(entry.cFileName)));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // The order in which the file system lists names is not fixed, so they are sorted to be
    // compared with a constant text.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string &name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}
} // namespace

// Windows takes the trailing dots and spaces off the last name of a path only: a
// folder typed "v7.." is created as "v7", and its files, "v7..\Language.db",
// are then looked for in a folder "v7." that is not there; in the long form a
// name inside the path is even created with its dots, a folder Explorer cannot
// open. The run takes them off every name of both data folders before it uses
// either.
TEST_CASE("a data folder's names lose their trailing dots and spaces before the run uses them")
{
    const TScratchFolder scratch(u"cli-dots");
    const std::u16string source = scratch / u"v6";
    MakeVersion6Folder(source);
    std::u16string longFolder = scratch / u"long";
    // Each round adds 41 characters, until the path is longer than 300 and so beyond MAX_PATH.
    while (longFolder.size() <= 300)
        longFolder += u"\\" + std::u16string(40, u'l');

    struct TCase
    {
        std::u16string Typed, Folder;
    };
    int row = 0;
    // The rows cover dots alone, dots mixed with a space, dots and a space before a last
    // backslash, a name in the middle of the path, and the same beyond MAX_PATH. A row added here
    // also changes the lists of names checked after the loop.
    for (const TCase &c : std::vector<TCase>{
             {scratch / u"v7a..", scratch / u"v7a"},
             {scratch / u"v7b. .", scratch / u"v7b"},
             {scratch / u"v7c..\\", scratch / u"v7c"},
             {scratch / u"v7d \\", scratch / u"v7d"},
             {scratch / u"mid..\\v7e.", scratch / u"mid\\v7e"},
             {longFolder + u"\\mid. .\\v7f..", longFolder + u"\\mid\\v7f"},
         }) {
        CAPTURE(c.Typed);
        const std::u16string report = scratch / (u"report-" + Utf16(std::to_wstring(++row)) + u".json");
        const TRun run = RunCli({u"-s", source, u"-d", c.Typed, u"-y", u"-o", u"language", u"--report", report});
        CHECK(run.ExitCode == 0);
        CHECK(run.Out == LanguageImported);
        // The message names the cleaned folder and not the text as typed, so the user is asked
        // about the folder that will really be made.
        CHECK(run.Err == CreatedAndImported(c.Folder));
        CHECK(ImportedLanguageRows(c.Folder) == LanguageRows);
        const std::string json = ReadTextFile(report);
        CHECK_MESSAGE(json.find("\"destinationPath\": \"" + JsonPath(c.Folder) + "\"") != std::string::npos, json);
    }
    // No name ending in a dot or a space was made, in the long form either.
    CHECK(NamesIn(scratch.Path())
          == "long, mid, report-1.json, report-2.json, report-3.json, report-4.json, report-5.json, report-6.json, "
             "v6, v7a, v7b, v7c, v7d");
    CHECK(NamesIn(scratch / u"mid") == "v7e");
    // Explicitly the cleaned "mid": in a path of this length a name could have kept its dots.
    CHECK(NamesIn(longFolder) == "mid");

    // The same folder, told from its text before either folder exists.
    const TRun same = RunCli({u"-s", scratch / u"absent", u"-d", scratch / u"ABSENT. .", u"-y"});
    CHECK(same.ExitCode == 3);
    // Both folders are missing, and a missing source has exit code 3 as well. Only this text shows
    // that the two paths were compared before the source was looked for.
    CHECK(same.Err == "Error: Version 7 data folder cannot be the same as the version 6 data folder.\r\n");
}

TEST_CASE("count lines with the reasons of what was left out, warnings, --quiet and the report")
{
    const TScratchFolder scratch(u"cli-report");
    const std::u16string source = scratch / u"Quelle-ü 6", dest = scratch / u"Ziel-ü 7";
    MakeVersion6Folder(source);
    // The destination exists beforehand, so the question about creating it does not add lines to
    // standard error.
    REQUIRE(Win32::CreateFolderPath(dest));
    REQUIRE(WriteTextFile(source + u"\\RingGames.xml", RecordsLeftOut));
    const std::vector<std::u16string> arguments{u"-s", source, u"-d", dest, u"-y", u"-o", u"language,ring"};
    // Has no line end, because the hint about --report follows on the same line when no report was
    // asked for. The warning comes before the count line it belongs to.
    const std::string counts = "Language settings: 2 read, 2 stored, 0 skipped\r\n"
                               "Warning: Ring games: The file RingGames.xml ends inside a record (line 8), which was "
                               "dropped.\r\n"
                               "Ring games: 3 read, 1 stored, 2 skipped (duplicate key: 1, cut off by the end of the "
                               "file: 1)";
    const std::string summary = LanguageImported + "Ring game settings imported\r\n";

    SUBCASE("count lines, and how to list what was left out")
    {
        const TRun run = RunCli(arguments);
        CHECK(run.ExitCode == 5); // imported, with a warning about the data
        CHECK(run.Out == summary);
        // On a pipe: no progress line, no carriage return but those of the line ends.
        CHECK(run.Err == counts + " (use --report FILE to list them)\r\n");
    }
    SUBCASE("--quiet")
    {
        std::vector<std::u16string> quiet = arguments;
        quiet.push_back(u"--quiet");
        const TRun run = RunCli(quiet);
        CHECK(run.ExitCode == 5); // imported, with a warning about the data
        CHECK(run.Out == summary);
        // Never hidden by --quiet: the warning about the data.
        CHECK(run.Err == "Warning: Ring games: The file RingGames.xml ends inside a record (line 8), which was dropped.\r\n");
    }
    SUBCASE("the report, at a path of any characters, in UTF-8")
    {
        const std::u16string report = scratch / u"Bericht-日本-🂡.json";
        std::vector<std::u16string> withReport = arguments;
        withReport.insert(withReport.end(), {u"--report", report});
        const TRun run = RunCli(withReport);
        CHECK(run.ExitCode == 5); // imported, with a warning about the data
        // With a report being written, the hint at the end of the count line is gone.
        CHECK(run.Err == counts + "\r\n");
        const std::string json = KeptForSchemaCheck(ReadTextFile(report));
        CHECK_MESSAGE(json.find("\"source\": \"" + JsonPath(source) + "\"") != std::string::npos, json);
        CHECK(json.find("\"outcome\": \"completed with warnings\"") != std::string::npos);
        // The line is the one where the left-out record begins, 5 for the second record, and the
        // detail is its key.
        CHECK(json.find("{\"file\": \"RingGames.xml\", \"line\": 5, \"reason\": \"duplicate key\", \"detail\": \"A\", "
                        "\"wholeRecord\": true}")
              != std::string::npos);
        CHECK(json.find("{\"file\": \"RingGames.xml\", \"line\": 8, \"reason\": \"cut off by the end of the file\", "
                        "\"detail\": \"B\", \"wholeRecord\": true}")
              != std::string::npos);
    }
    SUBCASE("--report -: the report on standard output, byte for byte as in its file; the summary on standard error")
    {
        std::vector<std::u16string> toOutput = arguments, toFile = arguments;
        toOutput.insert(toOutput.end(), {u"--report", u"-"});
        const std::u16string report = scratch / u"Bericht.json";
        toFile.insert(toFile.end(), {u"--report", report});
        const TRun run = RunCli(toOutput);
        CHECK(run.ExitCode == 5); // imported, with a warning about the data
        // Standard output must hold nothing but the JSON, so the summary moves to standard error
        // and follows the counts there.
        CHECK(run.Err == counts + "\r\n" + summary);
        CHECK(run.Out.rfind("{\n  \"reportVersion\": 2,\n  \"program\": \"velmora7-import-cli ", 0) == 0);
        // The other output ends its lines with "\r\n". The report must keep plain "\n" on the pipe
        // as well, or it would differ from the file.
        CHECK(run.Out.find('\r') == std::string::npos);
        CHECK(RunCli(toFile).ExitCode == 5);
        // The same but for the times of the two runs.
        const auto withoutTimes = [](const std::string &json) {
            // Each value is cut up to the next comma, so "durationSeconds": 0.25, becomes
            // "durationSeconds": -, and the rest of the text stays. The pattern needs that comma
            // after the value.
            static const std::regex times("\"(started|ended|durationSeconds)\": [^,]*,");
            return std::regex_replace(json, times, "\"$1\": -,");
        };
        CHECK(withoutTimes(KeptForSchemaCheck(run.Out)) == withoutTimes(KeptForSchemaCheck(ReadTextFile(report))));
    }
    SUBCASE("a report named by a device goes to the device, before and after the run alike")
    {
        // NUL in any folder and with any extension is the device; nothing is
        // written aside, and the run ends as it would without a report.
        for (const std::u16string &report : {std::u16string(u"NUL"), std::u16string(u"nul.json"),
                                            scratch / u"NUL", std::u16string(u"\\\\.\\NUL")}) {
            INFO(Utf8(report));
            std::vector<std::u16string> withReport = arguments;
            withReport.insert(withReport.end(), {u"--report", report});
            const TRun run = RunCli(withReport);
            CHECK(run.ExitCode == 5); // imported, with a warning about the data
            CHECK(run.Out == summary);
            CHECK_MESSAGE(run.Err.find("Error") == std::string::npos, run.Err);
        }
        CHECK(NamesIn(scratch.Path()).find("NUL") == std::string::npos);
    }
    SUBCASE("a report that cannot be written stops the run before it begins")
    {
        const std::u16string report = scratch / u"absent\\report.json";
        std::vector<std::u16string> withReport = arguments;
        withReport.insert(withReport.end(), {u"--report", report});
        const TRun run = RunCli(withReport);
        CHECK(run.ExitCode == 4);
        CHECK(run.Out.empty());
        // Only the beginning is compared; the reason given after the colon is left open.
        CHECK_MESSAGE(run.Err.rfind("Error: Cannot write the report file \"" + Utf8(report) + "\": ", 0) == 0, run.Err);
        // The report file is tried before the first import, so a run that could not tell its
        // result has changed nothing.
        CHECK_FALSE(Win32::FileExists(dest + u"\\Language.db"));
    }
}

TEST_CASE("a dry run writes nothing, tells what it found, and exits as the real run would")
{
    const TScratchFolder scratch(u"cli-dry-run");
    const std::u16string source = scratch / u"v6";
    MakeVersion6Folder(source);
    struct TCase
    {
        std::string Label;
        bool DestExists; // with a Language.db of its own and the leftover of a killed run
        bool Yes;
        DWORD ExitCode;
        std::string Lines; // "<v7>" stands for the destination folder
    };
    const std::string kept = "No (standard input is not a terminal; --yes answers Yes)\r\n";
    // The rows combine an existing or missing destination with and without --yes. Without it the
    // question counts as No, which ends in 3 when the folder is missing and in 1 when a file is
    // kept.
    const std::vector<TCase> cases = {
        {"a new folder, --yes", false, true, 0,
         "Version 7 data folder: <v7> does not exist: it would be created\r\n"},
        {"a new folder, not created", false, false, 3,
         "Version 7 data folder: <v7> does not exist: it would NOT be created, and the run would stop before any "
         "import\r\n  create it? " + kept},
        {"a file kept", true, false, 1,
         "Language settings: would NOT be imported\r\n"
         "  source: " + Utf8(source) + "\\Language.db\r\n"
         "  records: 2 read, 2 stored, 0 skipped\r\n"
         "  destination: <v7>\\Language.db exists: it would be kept\r\n"
         "  replace it? " + kept},
        {"a file replaced", true, true, 0, "  destination: <v7>\\Language.db exists: it would be replaced\r\n"},
    };
    int row = 0;
    for (const TCase &c : cases) {
        INFO(c.Label);
        const std::u16string dest = scratch / (u"v7-" + Utf16(std::to_wstring(++row)));
        if (c.DestExists) {
            REQUIRE(Win32::CreateFolderPath(dest));
            // Neither file is a database. A dry run that opened them for writing or tidied up the
            // leftover would change the text compared below.
            REQUIRE(WriteTextFile(dest + u"\\Language.db", "the operator's own"));
            REQUIRE(WriteTextFile(dest + u"\\Language.db.importing-0123456789ab", "left by a run that was killed"));
        }
        std::vector<std::u16string> arguments{u"-s", source, u"-d", dest, u"-o", u"language"};
        if (c.Yes)
            arguments.push_back(u"--yes");
        std::vector<std::u16string> dry = arguments;
        dry.push_back(u"--dry-run");
        const TRun run = RunCli(dry);
        CHECK(run.ExitCode == c.ExitCode);
        std::string lines = c.Lines;
        // Runs until no placeholder is left. It comes to an end because the inserted path cannot
        // contain "<", which Windows does not allow in names.
        for (std::size_t at; (at = lines.find("<v7>")) != std::string::npos;)
            lines.replace(at, 4, Utf8(dest));
        CHECK_MESSAGE(run.Out.rfind("Dry run: nothing was imported; the version 7 data folder is as it was.\r\n", 0)
                          == 0,
                      run.Out);
        CHECK_MESSAGE(run.Out.find(lines) != std::string::npos, run.Out);
        if (c.DestExists) {
            CHECK(ReadTextFile(dest + u"\\Language.db") == "the operator's own");
            CHECK(ReadTextFile(dest + u"\\Language.db.importing-0123456789ab") == "left by a run that was killed");
        } else {
            CHECK_FALSE(Win32::FolderExists(dest));
        }
        // The real run comes last, since it may change the folder the checks above look at. It
        // starts from the state the dry run saw and must end with the code the dry run announced.
        CHECK(RunCli(arguments).ExitCode == c.ExitCode);
    }
}

TEST_CASE("on a console, the progress line is rewritten in place and its count line takes its place")
{
    const TScratchFolder scratch(u"cli-console");
    const std::u16string source = scratch / u"v6", dest = scratch / u"v7";
    MakeVersion6Folder(source);
    // The 300,000 rows keep the program busy long enough for its progress to be seen. Their keys
    // P1, P2 and so on do not clash with the two rows already there, which makes 300,002 in all.
    REQUIRE(ExecuteSql(source + u"\\Language.db",
                       "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300000) "
                       "INSERT INTO Language SELECT 'P' || i, hex(randomblob(8)), '', '', '', '' FROM c;"));
    REQUIRE(Win32::CreateFolderPath(dest));

    // A console of this process's own, its screen emptied, for the program's
    // standard error; its screen is read while the program runs and after.
    FreeConsole();
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    HANDLE screen = INVALID_HANDLE_VALUE;
    // A process can be attached to one console only, so AllocConsole works only after the
    // FreeConsole above. CONOUT$ then opens the screen of the new console, wherever the standard
    // handles of the test point.
    if (AllocConsole())
        screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    // The count line is 58 characters long. On a screen narrower than 80 a line could wrap, and
    // reading single rows would no longer tell anything.
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info) || info.dwSize.X < 80) {
        if (screen != INVALID_HANDLE_VALUE)
            CloseHandle(screen);
        FreeConsole();
        MESSAGE("SKIPPED: no console to read here (Wine makes one only on a display: run under xvfb-run)");
        return;
    }
    DWORD written = 0;
    FillConsoleOutputCharacterW(screen, L' ', DWORD(info.dwSize.X) * DWORD(info.dwSize.Y), COORD{0, 0}, &written);
    // With the cursor in the top left corner, the first line the program writes is row 0, the one
    // that is watched.
    SetConsoleCursorPosition(screen, COORD{0, 0});
    // Gives one row of the screen without the blanks that fill it up on the right. If the reading
    // fails, the count stays 0 and the row is empty.
    const auto row = [&](SHORT y) {
        std::wstring text(std::size_t(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, text.data(), DWORD(text.size()), COORD{0, y}, &read);
        text.resize(read);
        while (!text.empty() && text.back() == L' ')
            text.pop_back();
        return Utf8(Utf16(text));
    };

    // Used for input and output alike, so standard error alone writes to the screen. The result
    // line goes nowhere and cannot disturb the rows.
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr);
    std::wstring commandLine = QuotedArgument(CliPath());
    for (const std::u16string &argument : {std::u16string(u"-s"), source, std::u16string(u"-d"), dest,
                                           std::u16string(u"-y"), std::u16string(u"-o"), std::u16string(u"language")})
        commandLine += L" " + QuotedArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = screen;
    PROCESS_INFORMATION process{};
    // RunCli does not serve here, as it puts pipes on all streams and returns only at the end. The
    // flags are 0, without CREATE_NO_WINDOW, so the child shares the console of the test.
    REQUIRE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process));
    // While it runs, the first row shows the progress line, rewritten.
    std::vector<std::string> seen;
    // The wait doubles as the pause between two looks at the screen, 10 milliseconds each, and
    // ends the loop as soon as the process has ended.
    while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
        const std::string shown = row(0);
        // The percent sign tells the progress line from the count line that takes its place. A
        // text is kept only if it differs from the last one.
        if (shown.find('%') != std::string::npos && (seen.empty() || seen.back() != shown))
            seen.push_back(shown);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(nul);
    // Read before the handle is closed and the console given up, since the screen goes with them.
    // The checks use these copies.
    const std::string first = row(0), second = row(1);
    CloseHandle(screen);
    FreeConsole();

    CHECK(exitCode == 0);
    // The full comparison also shows that nothing is left over at the end of the row from a longer
    // progress line.
    CHECK(first == "Language settings: 300,002 read, 300,002 stored, 0 skipped");
    // A second row with text would mean that the count line was put below the progress line
    // instead of over it.
    CHECK(second.empty());
    CHECK_MESSAGE(!seen.empty(), "no progress line was seen on the console");
    // Written as characters: no escape code shows.
    for (const std::string &line : seen)
        CHECK_MESSAGE((line.rfind("Language settings: ", 0) == 0 && line.find('\x1b') == std::string::npos), line);
}

// A version-7 file whose newest rows are only in its log, replaced by a run
// that is stopped dead at each step of the replacement: the name holds the
// whole old database (every row) or the whole new one at every stop, a run
// that keeps the file keeps every row of it, even one written after the stop,
// and the next run finishes the job.
TEST_CASE("a replacement stopped dead at any step loses no row")
{
    // Each step gets a new scratch folder, so what one stopped run leaves behind does not reach
    // the next.
    for (const char *step : {"settled", "moved-aside", "synced", "replaced"}) {
        CAPTURE(step);
        const TScratchFolder scratch(u"cli-stop-dead");
        const std::u16string source = scratch / u"v6", dest = scratch / u"v7";
        MakeVersion6Folder(source);
        REQUIRE(Win32::CreateFolderPath(dest));
        const std::u16string file = dest + u"\\Language.db";
        {
            sqlite3 *server = nullptr;
            REQUIRE(sqlite3_open_v2(Utf8(Win32::Win32Path(file)).c_str(), &server,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                    == SQLITE_OK);
            REQUIRE(sqlite3_exec(server, "PRAGMA journal_mode = WAL; CREATE TABLE Old (X); INSERT INTO Old VALUES (1);",
                                 nullptr, nullptr, nullptr)
                    == SQLITE_OK);
            // Normally the last connection to close copies the log into the database and deletes
            // it. Switched off, row 2, inserted after this, stays in "Language.db-wal", where a
            // program that moved only the main file would lose it.
            REQUIRE(sqlite3_db_config(server, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK);
            REQUIRE(sqlite3_exec(server, "INSERT INTO Old VALUES (2);", nullptr, nullptr, nullptr) == SQLITE_OK);
            sqlite3_close(server);
        }
        REQUIRE(Win32::FileExists(file + u"-wal"));
        // Puts all rows in one text, so a lost or doubled row shows at once: "1,2" before the run.
        const char *const oldRows = "SELECT group_concat(X) FROM Old";
        REQUIRE(QueryRows(file, oldRows) == std::vector<std::string>{"1,2"});

        // The child inherits the environment of the test. The variable is removed right after the
        // run, so the runs that follow go through to their end.
        SetEnvironmentVariableW(L"VELMORA_TEST_STOP_AT", Wide(FromUtf8(step)).c_str());
        const TRun stopped = RunCli({u"-s", source, u"-d", dest, u"-y", u"-o", u"language"});
        SetEnvironmentVariableW(L"VELMORA_TEST_STOP_AT", nullptr);
        // RunCli uses 99 as well when it ends a process that hangs, but fails the test then. A 99
        // that gets here comes from the program itself.
        CHECK(stopped.ExitCode == 99);
        // Only after this step does the name hold the new database. At the three earlier ones the
        // old database must still be complete, log included.
        if (std::string(step) == "replaced") {
            CHECK(ImportedLanguageRows(dest) == LanguageRows);
        } else {
            CHECK(QueryRows(file, oldRows) == std::vector<std::string>{"1,2"});
            // Stands for a server that goes on working with the old file after the stop. The row
            // must not be lost to what the stopped run has left lying about.
            REQUIRE(ExecuteSql(file, "INSERT INTO Old VALUES (3);"));
            // No -y and no terminal: the question about replacing is answered No, so the run has
            // to keep the file and ends with 1.
            const TRun kept = RunCli({u"-s", source, u"-d", dest, u"-o", u"language"}, {TInput::NulDevice});
            CHECK(kept.ExitCode == 1);
            CHECK(QueryRows(file, oldRows) == std::vector<std::string>{"1,2,3"});
        }
        const TRun next = RunCli({u"-s", source, u"-d", dest, u"-y", u"-o", u"language"});
        CHECK(next.ExitCode == 0);
        CHECK(ImportedLanguageRows(dest) == LanguageRows);
        // The log belonged to the old database. Left beside the new one under this name, it would
        // be taken for the log of the new file.
        CHECK_FALSE(Win32::FileExists(file + u"-wal"));
        CHECK_FALSE(Win32::FileExists(file + u".importing"));
        CHECK_FALSE(Win32::FileExists(file + u".replaced-wal"));
    }
}
