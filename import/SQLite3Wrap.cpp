#include "SQLite3Wrap.h"

#include "TextUtil.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace {
const QString ErrorPrefix = QStringLiteral("SQLite3 error: ");
}

TSQLite3Database::~TSQLite3Database() { Close(); }

QString TSQLite3Database::ErrorText() const
{
    // A read-only connection meets SQLITE_READONLY only where reading would mean
    // writing: a transaction left unfinished (a hot journal) to roll back, or a
    // log that cannot be recovered without writing.
    if (FReadOnly && (sqlite3_extended_errcode(FHandle) & 0xff) == SQLITE_READONLY)
        return QStringLiteral("Cannot read \"%1\" without changing it: it holds a transaction that was never "
                              "finished. Let version 6 open it once, then import again.")
            .arg(FFileName);
    return ErrorPrefix + QString::fromUtf8(sqlite3_errmsg(FHandle));
}

void TSQLite3Database::RaiseError() const { throw ESQLite3Error(ErrorText()); }

void TSQLite3Database::RequireConnection() const
{
    if (!FHandle)
        throw ESQLite3Error(QStringLiteral("SQLite3 error: database is not connected."));
}

void TSQLite3Database::Open(const QString &fileName)
{
    // sqlite3_open's mode (read and write, created when missing), without the
    // connection's mutex: a connection is only ever used by the thread that made it.
    OpenWith(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void TSQLite3Database::OpenReadOnly(const QString &fileName) { OpenWith(fileName, SQLITE_OPEN_READONLY); }

void TSQLite3Database::OpenWith(const QString &fileName, int flags)
{
    Close();
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                       : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(handle);
        throw ESQLite3Error(ErrorPrefix + message);
    }
    FHandle = handle;
    FFileName = fileName;
    FReadOnly = (flags & SQLITE_OPEN_READONLY) != 0;
}

void TSQLite3Database::Execute(const QString &sql)
{
    RequireConnection();
    if (sqlite3_exec(FHandle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseError();
}

std::unique_ptr<TSQLite3Statement> TSQLite3Database::Prepare(const QString &sql)
{
    RequireConnection();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *handle = nullptr;
    if (sqlite3_prepare_v2(FHandle, text.constData(), int(text.size()), &handle, nullptr) != SQLITE_OK) {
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
        throw ESQLite3Error(QStringLiteral("Transaction is already opened."));
    Execute(QStringLiteral("BEGIN TRANSACTION;"));
    FTransactionOpen = true;
}

void TSQLite3Database::Commit()
{
    if (!FTransactionOpen)
        throw ESQLite3Error(QStringLiteral("No transaction is open"));
    Execute(QStringLiteral("COMMIT;"));
    FTransactionOpen = false;
}

void TSQLite3Database::Rollback()
{
    if (!FTransactionOpen)
        throw ESQLite3Error(QStringLiteral("No transaction is open"));
    Execute(QStringLiteral("ROLLBACK;"));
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
        throw ESQLite3Error(QStringLiteral("SQLite3 error: database is not connected."));
    return FHandle;
}

void TSQLite3Statement::BindText(int paramIndex, QStringView value)
{
    BindUtf8(paramIndex, ToUtf8(value));
}

void TSQLite3Statement::BindUtf8(int paramIndex, QByteArrayView value) { Bind(paramIndex, value, SQLITE_TRANSIENT); }

void TSQLite3Statement::BindUtf8Unowned(int paramIndex, QByteArrayView value)
{
    Bind(paramIndex, value, SQLITE_STATIC);
}

void TSQLite3Statement::Bind(int paramIndex, QByteArrayView value, void (*lifetime)(void *))
{
    // A null pointer would bind NULL; the empty text must stay a text.
    const char *data = value.data() ? value.data() : "";
    if (value.size() > std::numeric_limits<int>::max())
        throw ESQLite3Error(QStringLiteral("SQLite3 error: ") + QString::fromUtf8(sqlite3_errstr(SQLITE_TOOBIG)));
    if (sqlite3_bind_text(Handle(), paramIndex, data, int(value.size()), lifetime) != SQLITE_OK)
        FDatabase->RaiseError();
}

int TSQLite3Statement::Step()
{
    if (!FDatabase) {
        FErrorMessage = ErrorPrefix + QString::fromUtf8(sqlite3_errstr(SQLITE_MISUSE));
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

QByteArrayView TSQLite3Statement::ColumnUtf8(int columnIndex)
{
    sqlite3_stmt *handle = Handle();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(handle, columnIndex));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(handle, columnIndex));
}

QString TSQLite3Statement::ColumnText(int columnIndex)
{
    const QByteArrayView bytes = ColumnUtf8(columnIndex);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QString TSQLite3Statement::ColumnName(int columnIndex)
{
    return QString::fromUtf8(sqlite3_column_name(Handle(), columnIndex));
}

int TSQLite3Statement::ColumnCount() { return sqlite3_column_count(Handle()); }
