// The database layer; see SQLite3Wrap.h.
#include "import/SQLite3Wrap.h"

#include <charconv>

#include "host/FileSystem.h"
#include "host/InputFile.h"
#include "host/Path.h"
#include "text/Unicode.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <sqlite3.h>

namespace {
constexpr std::u16string_view ErrorPrefix = u"SQLite3 error: ";

std::u16string SQLiteText(const char *utf8) { return Utf8ToUtf16(utf8 ? utf8 : ""); }

std::u16string AsciiNumber(std::size_t number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

[[noreturn]] void RaiseNotConnected() { throw ESQLite3Error(u"SQLite3 error: database is not connected."); }
}

TSQLite3Database::TSQLite3Database() = default;

TSQLite3Database::~TSQLite3Database() { Close(); }

std::u16string TSQLite3Database::ErrorText() const
{
    // A read-only connection (or one with a database attached for reading only)
    // meets SQLITE_READONLY only where reading would mean writing: a transaction
    // left unfinished (a hot journal) to roll back, or a log that cannot be
    // recovered without writing.
    if ((FReadOnly || !FAttachedFile.empty()) && (sqlite3_extended_errcode(FHandle) & 0xff) == SQLITE_READONLY)
        return u"Cannot read \"" + (FReadOnly ? FFileName : FAttachedFile)
               + u"\" without changing it: it holds a transaction that was never finished. Let version 6 open it "
                 u"once, then import again.";
    return std::u16string(ErrorPrefix) + SQLiteText(sqlite3_errmsg(FHandle));
}

bool TSQLite3Database::LastErrorWasNotADatabase() const { return FLastErrorCode == SQLITE_NOTADB; }
bool TSQLite3Database::LastErrorWasMalformed() const { return FLastErrorCode == SQLITE_CORRUPT; }

std::uint64_t TSQLite3Database::FileSize()
{
    std::uint64_t size = 1;
    for (const char16_t *pragma : {u"PRAGMA page_count", u"PRAGMA page_size"}) {
        auto statement = Prepare(pragma);
        size *= statement->NextRow() ? std::uint64_t(statement->ColumnInteger(0)) : 0;
    }
    return size;
}

bool TSQLite3Database::FileHasMoved()
{
    int moved = 0;
    return FHandle && sqlite3_file_control(FHandle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

void TSQLite3Database::RaiseError()
{
    FLastErrorCode = sqlite3_errcode(FHandle) & 0xff;
    throw ESQLite3Error(ErrorText());
}

void TSQLite3Database::RequireConnection() const
{
    if (!FHandle)
        RaiseNotConnected();
}

void TSQLite3Database::Open(std::u16string_view fileName)
{
    // sqlite3_open's mode (read and write, created when missing), without the
    // connection's mutex: a connection is only ever used by the thread that made it.
    // Names are taken as URIs, for the files this connection attaches; its own
    // name is a full path, which never is one.
    OpenWith(fileName, SQLiteFileName(AbsolutePath(fileName)),
             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
}

namespace {
// True for a database kept with a write-ahead log whose log file is not there:
// everything it holds is in the file itself.
bool IsLogModeWithoutLog(std::u16string_view fileName)
{
    const TDatabaseHeader header = ReadDatabaseHeader(fileName);
    return header.IsDatabase && header.LogMode && !FileExists(std::u16string(fileName) + u"-wal");
}
}

TDatabaseHeader ReadDatabaseHeader(std::u16string_view path)
{
    TDatabaseHeader header;
    try {
        TInputFile file(path);
        char bytes[20] = {};
        std::size_t read = 0;
        while (read < sizeof bytes) {
            const std::size_t piece = file.Read(bytes + read, sizeof bytes - read);
            if (piece == 0)
                break;
            read += piece;
        }
        header.Readable = true;
        header.Empty = read == 0;
        header.IsDatabase =
            read == sizeof bytes && std::string_view(bytes, 16) == std::string_view("SQLite format 3\0", 16);
        // The file format's write and read versions are 2 in log mode.
        header.LogMode = header.IsDatabase && bytes[18] == 2 && bytes[19] == 2;
    } catch (const EError &) {
        // Not readable: SQLite says what is wrong with the file when it reads it.
    }
    return header;
}

void TSQLite3Database::OpenReadOnly(std::u16string_view fileName)
{
    // Reading a database in log mode makes SQLite create its log file and the
    // log's index beside it when they are not there. Then the log holds nothing,
    // so the file is read as it stands, without anything created next to it.
    if (IsLogModeWithoutLog(fileName)) {
        if (const std::string uri = SQLiteFileUri(fileName, "immutable=1"); !uri.empty()) {
            OpenWith(fileName, uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            return;
        }
    }
    OpenWith(fileName, SQLiteFileName(AbsolutePath(fileName)), SQLITE_OPEN_READONLY);
}

TSQLite3Database::TReadState TSQLite3Database::ReadState()
{
    RequireConnection();
    if (sqlite3_exec(FHandle, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        return TReadState::InPlace;
    const int code = sqlite3_extended_errcode(FHandle);
    if (code == SQLITE_READONLY_ROLLBACK)
        return TReadState::UnfinishedTransaction;
    // A log that needs recovering while its index cannot be written where it
    // lies (a folder or a medium that cannot be written).
    if (((code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_CANTOPEN)
        && FileExists(FFileName + u"-wal"))
        return TReadState::LogToRecover;
    if ((code & 0xff) == SQLITE_READONLY)
        return TReadState::UnfinishedTransaction;
    return TReadState::InPlace;
}

std::u16string TSQLite3Database::TextEncoding()
{
    auto query = Prepare(u"PRAGMA encoding");
    return query->NextRow() ? query->ColumnText(0) : u"UTF-8";
}

void TSQLite3Database::OpenTemporary()
{
    // The empty name is SQLite's temporary database; the files it attaches are
    // named by URIs, as for Open.
    OpenWith(u"", "", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
}

namespace {
// SQLite's process-wide settings, made once before its first use. Its count of
// the memory in use takes a global lock around every allocation, and nothing
// here reads it (no heap limit is set): it is off.
void ConfigureSQLite()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); // refused, and harmless, once SQLite runs
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)configured;
}
}

void TSQLite3Database::OpenWith(std::u16string_view fileName, const std::string &name, int flags)
{
    Close();
    ConfigureSQLite();
    // Where SQLite has a file system for long paths (on Windows), it is used: the
    // plain one takes paths of a few hundred bytes at most.
    const char *const vfsName = sqlite3_vfs_find("win32-longpath") ? "win32-longpath" : nullptr;
    // A database's name needs room for its journal's ("-journal" added).
    constexpr std::size_t JournalSuffix = 8;
    if (const sqlite3_vfs *vfs = sqlite3_vfs_find(vfsName);
        vfs && name.size() + JournalSuffix > std::size_t(vfs->mxPathname))
        throw ESQLite3Error(std::u16string(ErrorPrefix) + u"the path is too long: SQLite takes paths of at most "
                            + AsciiNumber(std::size_t(vfs->mxPathname) - JournalSuffix) + u" bytes here.");
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX, vfsName);
    if (rc != SQLITE_OK) {
        const std::u16string message =
            handle ? SQLiteText(sqlite3_errmsg(handle)) : SQLiteText(sqlite3_errstr(rc));
        sqlite3_close(handle);
        throw ESQLite3Error(std::u16string(ErrorPrefix) + message);
    }
    // A database's schema may call no function with side effects, nor any of
    // the program's own; nor may it change the file's structure behind SQLite.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    FHandle = handle;
    FFileName = fileName;
    FReadOnly = (flags & SQLITE_OPEN_READONLY) != 0;
}

bool TSQLite3Database::AttachReadOnly(std::u16string_view fileName, std::u16string_view schema)
{
    const std::string uri = SQLiteFileUri(fileName, IsLogModeWithoutLog(fileName) ? "immutable=1" : "mode=ro");
    if (uri.empty())
        return false;
    auto attach = Prepare(u"ATTACH DATABASE ? AS " + std::u16string(schema));
    attach->BindUtf8(1, uri);
    FAttachedFile = fileName; // attaching reads it already
    if (attach->Step() != SQLITE_DONE) {
        const std::u16string message = ErrorText();
        FAttachedFile.clear();
        throw ESQLite3Error(message);
    }
    return true;
}

void TSQLite3Database::Detach(std::u16string_view schema)
{
    Execute(u"DETACH DATABASE " + std::u16string(schema));
    FAttachedFile.clear();
}

struct TSQLite3Database::TFunction
{
    TSQLite3Database *Database;
    std::function<std::string_view(std::string_view, std::string &)> Convert;
    std::function<void()> OnCall;
    std::string Result;
};

void TSQLite3Database::CreateTextFunction(const char *name,
                                          std::function<std::string_view(std::string_view, std::string &)> convert)
{
    RequireConnection();
    auto &function = FFunctions.emplace_back(new TFunction{this, std::move(convert), {}, {}});
    const auto call = [](sqlite3_context *context, int, sqlite3_value **arguments) {
        auto *self = static_cast<TFunction *>(sqlite3_user_data(context));
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
        const std::string_view argument(text ? text : "", std::size_t(sqlite3_value_bytes(arguments[0])));
        std::string_view result;
        try {
            result = self->Convert(argument, self->Result);
        } catch (...) {
            self->Database->FRaisedInFunction = std::current_exception();
            sqlite3_result_error(context, "raised", -1);
            return;
        }
        sqlite3_result_text64(context, result.data(), result.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    };
    // Direct-only: a statement of the program's may call it, never a view or a
    // trigger of a database's schema.
    if (sqlite3_create_function_v2(FHandle, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                   function.get(), call, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        RaiseError();
}

void TSQLite3Database::CreateCallFunction(const char *name, std::function<void()> onCall)
{
    RequireConnection();
    auto &function = FFunctions.emplace_back(new TFunction{this, {}, std::move(onCall), {}});
    const auto call = [](sqlite3_context *context, int, sqlite3_value **) {
        auto *self = static_cast<TFunction *>(sqlite3_user_data(context));
        try {
            self->OnCall();
        } catch (...) {
            self->Database->FRaisedInFunction = std::current_exception();
            sqlite3_result_error(context, "raised", -1);
            return;
        }
        sqlite3_result_int(context, 1);
    };
    if (sqlite3_create_function_v2(FHandle, name, 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, function.get(), call, nullptr,
                                   nullptr, nullptr)
        != SQLITE_OK)
        RaiseError();
}

std::int64_t TSQLite3Database::ExecuteChanges(std::u16string_view sql)
{
    auto statement = Prepare(sql);
    FRaisedInFunction = nullptr;
    int rc;
    while ((rc = statement->Step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        if (std::exception_ptr raised = std::exchange(FRaisedInFunction, nullptr))
            std::rethrow_exception(raised);
        statement->RaiseStepError();
    }
    return sqlite3_changes64(FHandle);
}

void TSQLite3Database::Execute(std::u16string_view sql)
{
    RequireConnection();
    if (sqlite3_exec(FHandle, Utf16ToUtf8(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseError();
}

std::unique_ptr<TSQLite3Statement> TSQLite3Database::Prepare(std::u16string_view sql)
{
    RequireConnection();
    const std::string text = Utf16ToUtf8(sql);
    sqlite3_stmt *handle = nullptr;
    if (sqlite3_prepare_v2(FHandle, text.c_str(), int(text.size()), &handle, nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle);
        RaiseError();
    }
    std::unique_ptr<TSQLite3Statement> statement(new TSQLite3Statement(this, handle));
    FStatements.push_back(statement.get());
    return statement;
}

void TSQLite3Database::BeginTransaction()
{
    if (FTransactionOpen)
        throw ESQLite3Error(u"Transaction is already opened.");
    Execute(u"BEGIN TRANSACTION;");
    FTransactionOpen = true;
}

void TSQLite3Database::Commit()
{
    if (!FTransactionOpen)
        throw ESQLite3Error(u"No transaction is open");
    Execute(u"COMMIT;");
    FTransactionOpen = false;
}

void TSQLite3Database::Rollback()
{
    if (!FTransactionOpen)
        throw ESQLite3Error(u"No transaction is open");
    Execute(u"ROLLBACK;");
    FTransactionOpen = false;
}

void TSQLite3Database::Close() noexcept
{
    if (!FHandle)
        return;
    if (FTransactionOpen) {
        try {
            Rollback();
        } catch (const EError &) {
            // SQLite may already have rolled the transaction back itself (after a
            // full disk, for example); closing the connection discards whatever
            // is left of it.
        }
        FTransactionOpen = false;
    }
    while (!FStatements.empty())
        FStatements.back()->Finalize();
    sqlite3_close(FHandle);
    FHandle = nullptr;
    FFunctions.clear(); // the functions go with the connection that had them
    FAttachedFile.clear();
}

TSQLite3Statement::TSQLite3Statement(TSQLite3Database *database, sqlite3_stmt *handle)
    : FDatabase(database), FHandle(handle)
{
}

TSQLite3Statement::~TSQLite3Statement() { Finalize(); }

void TSQLite3Statement::Finalize() noexcept
{
    if (!FDatabase)
        return;
    sqlite3_finalize(FHandle);
    FHandle = nullptr;
    auto &list = FDatabase->FStatements;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FDatabase = nullptr;
}

sqlite3_stmt *TSQLite3Statement::Handle() const
{
    if (!FDatabase)
        RaiseNotConnected();
    return FHandle;
}

void TSQLite3Statement::BindText(int paramIndex, std::u16string_view value)
{
    BindUtf8(paramIndex, Utf16ToUtf8(value));
}

void TSQLite3Statement::BindUtf8(int paramIndex, std::string_view value) { Bind(paramIndex, value, SQLITE_TRANSIENT); }

void TSQLite3Statement::BindUtf8Unowned(int paramIndex, std::string_view value)
{
    Bind(paramIndex, value, SQLITE_STATIC);
}

void TSQLite3Statement::Bind(int paramIndex, std::string_view value, void (*lifetime)(void *))
{
    // A null pointer would bind NULL; the empty text must stay a text.
    const char *data = value.data() ? value.data() : "";
    if (value.size() > std::size_t(std::numeric_limits<int>::max()))
        throw ESQLite3Error(std::u16string(ErrorPrefix) + SQLiteText(sqlite3_errstr(SQLITE_TOOBIG)));
    if (sqlite3_bind_text(Handle(), paramIndex, data, int(value.size()), lifetime) != SQLITE_OK)
        FDatabase->RaiseError();
}

int TSQLite3Statement::Step()
{
    if (!FDatabase) {
        FErrorMessage = std::u16string(ErrorPrefix) + SQLiteText(sqlite3_errstr(SQLITE_MISUSE));
        return SQLITE_MISUSE;
    }
    const int rc = sqlite3_step(FHandle);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        FErrorMessage = FDatabase->ErrorText();
    return rc;
}

void TSQLite3Statement::RaiseStepError() const { throw ESQLite3Error(FErrorMessage); }

bool TSQLite3Statement::NextRow()
{
    switch (Step()) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        RaiseStepError();
    }
}

bool TSQLite3Statement::StoreRow()
{
    const int rc = StepAndReset();
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        return false;
    RaiseStepError();
}

int TSQLite3Statement::StepAndReset()
{
    const int rc = Step();
    if (FDatabase)
        sqlite3_reset(FHandle);
    return rc;
}

std::string_view TSQLite3Statement::ColumnUtf8(int columnIndex)
{
    sqlite3_stmt *handle = Handle();
    // The byte count is read after the text: that is the count of the text form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(handle, columnIndex));
    if (!text)
        return {};
    return std::string_view(text, std::size_t(sqlite3_column_bytes(handle, columnIndex)));
}

std::int64_t TSQLite3Statement::ColumnInteger(int columnIndex)
{
    // An integer as it is (a rowid, a count); any other value by its text form.
    if (sqlite3_column_type(Handle(), columnIndex) == SQLITE_INTEGER)
        return sqlite3_column_int64(Handle(), columnIndex);
    const std::string_view text = ColumnUtf8(columnIndex);
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::u16string TSQLite3Statement::ColumnText(int columnIndex) { return Utf8ToUtf16(ColumnUtf8(columnIndex)); }

std::u16string TSQLite3Statement::ColumnName(int columnIndex)
{
    return SQLiteText(sqlite3_column_name(Handle(), columnIndex));
}

int TSQLite3Statement::ColumnCount() { return sqlite3_column_count(Handle()); }
