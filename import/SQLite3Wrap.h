// The database layer over the SQLite C library: a connection, its prepared
// statements, and the error kind both raise. SQLite's result codes stay inside
// this layer: callers ask for the next row, or whether a row was stored.
#pragma once

#include "text/Error.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Raised by the database layer; the message reads "SQLite3 error: " followed by
// SQLite's own message, or one of the layer's fixed texts.
class ESQLite3Error : public EError
{
public:
    using EError::EError;
};

class TSQLite3Statement;

// What the first bytes of a file say of it as a database.
struct TDatabaseHeader
{
    bool Readable = false;   // the file could be opened and read
    bool Empty = false;      // it has no byte (SQLite takes it for a new database)
    bool IsDatabase = false; // it begins with SQLite's header
    bool LogMode = false;    // kept with a write-ahead log
};
TDatabaseHeader ReadDatabaseHeader(std::u16string_view path);

// One SQLite connection, the layer's transaction flag and the statements
// prepared on it that are still alive. Text crosses the layer as UTF-8.
class TSQLite3Database
{
public:
    TSQLite3Database();
    ~TSQLite3Database();
    TSQLite3Database(const TSQLite3Database &) = delete;
    TSQLite3Database &operator=(const TSQLite3Database &) = delete;

    // Closes the current connection, then opens (creating it if need be) the file
    // in read-write mode.
    void Open(std::u16string_view fileName);
    // Closes the current connection, then opens an existing file for reading only:
    // nothing of it, nor of its journal files, is ever written. A file that SQLite
    // could read only by changing it (an unfinished transaction to roll back)
    // raises an error that names the file at the first read.
    void OpenReadOnly(std::u16string_view fileName);
    // What reading a file opened with OpenReadOnly takes, found by reading its
    // schema version.
    enum class TReadState {
        InPlace,               // it reads as it stands (or fails for a reason reading tells)
        UnfinishedTransaction, // a transaction never finished must first be rolled back
        LogToRecover,          // its log must be recovered, which cannot be done where it lies
    };
    TReadState ReadState();
    // The text encoding the database keeps its texts in: "UTF-8", "UTF-16le" or
    // "UTF-16be".
    std::u16string TextEncoding();
    // Closes the current connection, then opens a new temporary database, which
    // goes with the connection: held in memory while it is small, and beyond
    // the page cache in a file of the system's temporary folder that SQLite
    // makes for this connection alone and that has no name, so that a large
    // database costs no more memory than a file's.
    void OpenTemporary();
    // Attaches an existing database file under the schema name, for reading only
    // (read as it stands when it is in log mode without its log, as OpenReadOnly
    // does). False when its path has no form that SQLite takes for that. An error
    // of reading it that would mean changing it names the file, as OpenReadOnly's.
    bool AttachReadOnly(std::u16string_view fileName, std::u16string_view schema);
    void Detach(std::u16string_view schema);
    // Makes name(text), a function of one text argument, available to this
    // connection's statements: convert(argument, buffer) gives its result, which
    // may be a view into buffer. The argument is any value in its text form, as
    // ColumnUtf8 reads it (a BLOB's bytes as text, NULL as the empty text).
    void CreateTextFunction(const char *name,
                            std::function<std::string_view(std::string_view, std::string &)> convert);
    // Makes name(), a function without arguments that answers 1, available to
    // this connection's statements: it calls onCall each time, for a statement
    // to count its rows by. What onCall raises ends the statement and is raised
    // again by ExecuteChanges.
    void CreateCallFunction(const char *name, std::function<void()> onCall);
    // Runs one statement to its end and returns the number of rows it changed.
    std::int64_t ExecuteChanges(std::u16string_view sql);
    // Runs the statement text to its end; outside a transaction it commits on its own.
    void Execute(std::u16string_view sql);
    // Compiles one statement. The statement is finalised when the returned object is
    // destroyed or, at the latest, when this database is closed.
    std::unique_ptr<TSQLite3Statement> Prepare(std::u16string_view sql);
    void BeginTransaction();
    void Commit();
    void Rollback();
    // Rolls back an open transaction, finalises the remaining statements (newest
    // first) and closes the connection. Never raises.
    void Close() noexcept;

    bool IsConnected() const { return FHandle != nullptr; }
    // True when the last error raised was SQLite's "file is not a database".
    bool LastErrorWasNotADatabase() const;
    // True when the last error raised was SQLite's "database disk image is
    // malformed".
    bool LastErrorWasMalformed() const;
    bool InTransaction() const { return FTransactionOpen; }
    // True when the file SQLite has open is no longer the one its name names
    // (renamed, deleted or replaced since it was opened); false where SQLite
    // cannot tell.
    bool FileHasMoved();
    // The size of the main database in bytes: its pages times their size.
    std::uint64_t FileSize();

private:
    friend class TSQLite3Statement;
    [[noreturn]] void RaiseError();
    // The message of the connection's last error.
    std::u16string ErrorText() const;
    void RequireConnection() const;
    void OpenWith(std::u16string_view fileName, const std::string &name, int flags);

    struct TFunction;

    sqlite3 *FHandle = nullptr;
    int FLastErrorCode = 0; // SQLite's primary code of the last error raised
    std::u16string FFileName;
    std::u16string FAttachedFile; // a file attached for reading only
    bool FReadOnly = false;
    std::list<std::unique_ptr<TFunction>> FFunctions;
    std::exception_ptr FRaisedInFunction;
    bool FTransactionOpen = false;
    std::vector<TSQLite3Statement *> FStatements;
};

// One prepared statement of a TSQLite3Database.
class TSQLite3Statement
{
public:
    ~TSQLite3Statement();
    TSQLite3Statement(const TSQLite3Statement &) = delete;
    TSQLite3Statement &operator=(const TSQLite3Statement &) = delete;

    // Binds the UTF-8 form of the text to the parameter (counted from 1); the empty
    // text is bound as an empty text, never as NULL.
    void BindText(int paramIndex, std::u16string_view value);
    // Binds text that is already UTF-8 (or whatever bytes a source column held),
    // byte for byte.
    void BindUtf8(int paramIndex, std::string_view value);
    // The same without a copy: the bytes must stay as they are until this
    // statement has run with them, and be bound anew before it runs again once
    // they are gone (a source column's bytes, for example, until the query steps).
    void BindUtf8Unowned(int paramIndex, std::string_view value);

    // One step: SQLite's result code as it comes (100 row, 101 done, else an error).
    int Step();
    // Step, then reset so that the statement can run again; the bindings stay.
    int StepAndReset();

    // Steps a query: true when a row is ready, false when the query has ended.
    // Any other result raises ESQLite3Error: a read that fails must never pass
    // for the end of the table.
    bool NextRow();
    // Runs an insert with its current bindings and resets it. True when the row
    // was stored, false when a constraint (a repeated key) refused it; any other
    // failure raises ESQLite3Error.
    bool StoreRow();

    // The column (counted from 0) of the current row in SQLite's text form; NULL
    // gives the empty text.
    std::u16string ColumnText(int columnIndex);
    // The same value as the bytes SQLite holds, without decoding. The view is valid
    // until the next step or reset of this statement.
    std::string_view ColumnUtf8(int columnIndex);
    // The column's text form read as an integer (a rowid, a count); 0 where it
    // is none, NULL included.
    std::int64_t ColumnInteger(int columnIndex);
    std::u16string ColumnName(int columnIndex);
    int ColumnCount();

    // The message of the error that the last failed step raises or would raise.
    const std::u16string &ErrorMessage() const { return FErrorMessage; }

private:
    friend class TSQLite3Database;
    TSQLite3Statement(TSQLite3Database *database, sqlite3_stmt *handle);
    void Finalize() noexcept;
    void Bind(int paramIndex, std::string_view value, void (*lifetime)(void *));
    [[noreturn]] void RaiseStepError() const;
    sqlite3_stmt *Handle() const;

    TSQLite3Database *FDatabase;
    sqlite3_stmt *FHandle;
    std::u16string FErrorMessage;
};
