#include "ImportFrame.h"

#include "FileSystem.h"
#include "Host.h"

#include <sqlite3.h>

namespace {
const QString MetaStatements[] = {
    QStringLiteral("CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value TEXT)"),
    QStringLiteral("INSERT INTO Meta (Name, Value) VALUES(\"Version\", \"7.00\")"),
};

[[noreturn]] void RaiseStepError(const TSQLite3Statement &statement)
{
    throw ESQLite3Error(QStringLiteral("SQLite3 error: ") + statement.ErrorMessage());
}
}

QString JoinPath(const QString &folder, const QString &fileName) { return folder + u'/' + fileName; }

bool RunImportFrame(const ImportFolders &folders, const TImportFrame &frame, THost &host, const TCopyStep &copy)
{
    const QString sourcePath = JoinPath(folders.Source, frame.SourceFile);
    if (!FileExists(sourcePath)) {
        if (!frame.MissingSourceMessage.isEmpty())
            host.ShowMessageBox(TMessageKind::Error, frame.MissingSourceMessage + sourcePath);
        return false;
    }

    const QString destPath = JoinPath(folders.Dest, frame.DestFile);
    if (FileExists(destPath)) {
        if (host.ShowMessageBox(TMessageKind::Warning, frame.OverwriteQuestion) != TAnswer::Yes)
            return false;
        DeleteDatabaseFile(destPath);
    }

    TSQLite3Database dest;
    try {
        dest.Open(destPath);
        for (const QString &statement : MetaStatements)
            dest.Execute(statement);
        for (const QString &statement : frame.CreationStatements)
            dest.Execute(statement);
    } catch (...) {
        dest.Close();
        host.ShowMessageBox(TMessageKind::Error, QStringLiteral("Error creating database file:\r") + destPath);
        return false;
    }

    TImportCounts counts;
    copy(dest, sourcePath, counts);
    dest.Close();
    host.ReportCounts(frame.Label, counts);
    return true;
}

bool NextRow(TSQLite3Statement &query, TImportCounts &counts)
{
    switch (query.Step()) {
    case SQLITE_ROW:
        ++counts.Read;
        return true;
    case SQLITE_DONE:
        return false;
    default:
        RaiseStepError(query);
    }
}

bool StoreRow(TSQLite3Statement &insert, TImportCounts &counts)
{
    const int rc = insert.StepAndReset();
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        ++counts.Stored;
        return true;
    }
    if ((rc & 0xff) == SQLITE_CONSTRAINT) {
        ++counts.Skipped;
        return false;
    }
    RaiseStepError(insert);
}

void UseLargePageCache(TSQLite3Database &dest)
{
    dest.Execute(QStringLiteral("PRAGMA cache_size = -65536"));
}

void CopyTable(TSQLite3Database &source, TSQLite3Database &dest, const QString &querySql, const QString &insertSql,
               TImportCounts &counts, const TBindRow &bindRow)
{
    auto query = source.Prepare(querySql);
    auto insert = dest.Prepare(insertSql);
    UseLargePageCache(dest);
    dest.BeginTransaction();
    while (NextRow(*query, counts))
        if (bindRow(*query, *insert))
            StoreRow(*insert, counts);
    dest.Commit();
    query.reset();
    insert.reset();
}

bool StoreRecord(TSQLite3Statement &insert, TImportCounts &counts)
{
    ++counts.Read;
    return StoreRow(insert, counts);
}
