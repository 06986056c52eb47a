#pragma once

#include "Host.h"
#include "SQLite3Wrap.h"

#include <QString>
#include <QStringList>
#include <functional>

class THost;

// The two folders of one run: version-6 source and version-7 destination.
struct ImportFolders
{
    QString Source;
    QString Dest;
};

// A file name joined to a folder with one "/".
QString JoinPath(const QString &folder, const QString &fileName);

// What one import gives the frame that all eight share.
struct TImportFrame
{
    QString SourceFile;
    // Shown, followed by the source path, when the source file is missing; empty
    // for the imports that say nothing then.
    QString MissingSourceMessage;
    QString DestFile;
    QString OverwriteQuestion;
    // Executed after the Meta table statements, in this order.
    QStringList CreationStatements;
    // The kind of data, as the counts of the command line name it.
    QString Label;
};

// The import's copy step: it works on the open destination database, which the
// frame releases afterwards. Errors it raises end the run.
// It counts what it reads and stores in counts.
using TCopyStep =
    std::function<void(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)>;

// Runs one import through the frame: the source check, the overwrite question, the
// guarded creation of the new database with its Meta table and tables, the copy
// step, and the replacement of the destination file by the new database. False
// for an expected failure, which the operator has been told about where the frame
// shows a box; true once the new file is in place.
//
// The new database is built aside (BuildPath) and replaces the destination only
// once every copy has committed: whatever fails or stops the import before that,
// the destination folder is left exactly as it was. An error that escapes carries
// the import's label and source path as its context.
bool RunImportFrame(const ImportFolders &folders, const TImportFrame &frame, THost &host, const TCopyStep &copy);

// TSQLite3Statement::NextRow, counting the row read. Raises TStopRequested when
// the run was asked to stop.
bool NextRow(TSQLite3Statement &query, TImportCounts &counts);

// TSQLite3Statement::StoreRow, counting the row stored or skipped.
bool StoreRow(TSQLite3Statement &insert, TImportCounts &counts);

// StoreRow for a record of a file, which is counted as read here. Raises
// TStopRequested when the run was asked to stop.
bool StoreRecord(TSQLite3Statement &insert, TImportCounts &counts);

// Gives the connection a page cache of 64 MiB (a setting of the connection, not
// stored): a large table's index then grows without spilling pages to disk in
// the middle of its transaction. Used by the copies of database sources, whose
// memory is otherwise small.
void UseLargePageCache(TSQLite3Database &dest);

// Binds the insert's parameters from the query's current row; false leaves the
// row out.
using TBindRow = std::function<bool(TSQLite3Statement &query, TSQLite3Statement &insert)>;

// Copies one version-6 table: the query on the source and the insert on the
// destination are each prepared once, and every row goes in through one
// transaction of the destination, committed at the end.
void CopyTable(TSQLite3Database &source, TSQLite3Database &dest, const QString &querySql, const QString &insertSql,
               TImportCounts &counts, const TBindRow &bindRow);
