// The frame that the eight imports share, and the copy loops built on it.
#pragma once

#include "host/Host.h"
#include "import/SQLite3Wrap.h"
#include "text/XmlText.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class THost;

// The two folders of one run: version-6 source and version-7 destination.
struct ImportFolders
{
    std::u16string Source;
    std::u16string Dest;
};

// What one import gives the frame that all eight share.
struct TImportFrame
{
    std::u16string SourceFile;
    // Shown, followed by the source path, when the source file is missing; empty
    // for the imports that say nothing then.
    std::u16string MissingSourceMessage;
    std::u16string DestFile;
    std::u16string OverwriteQuestion;
    // Executed after the Meta table statements, in this order.
    std::vector<std::u16string> CreationStatements;
    // The kind of data, as the counts and the errors name it.
    std::u16string Label;
};

// The import's copy step: it works on the open destination database, which the
// frame releases afterwards. Errors it raises end the run. It counts what it
// reads and stores in counts.
using TCopyStep =
    std::function<void(TSQLite3Database &dest, const std::u16string &sourcePath, TImportCounts &counts)>;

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

// StoreRow for a record of a file, which is counted as read here.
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
void CopyTable(TSQLite3Database &source, TSQLite3Database &dest, std::u16string_view querySql,
               std::u16string_view insertSql, TImportCounts &counts, const TBindRow &bindRow);

// Copies the records of a version-6 XML file: the file is opened, the insert
// prepared once, and each line, in file order, goes to onLine(line, insert),
// which stores the records it finishes with StoreRecord; all of it in one
// transaction of the destination.
template <typename OnLine>
void CopyFileLines(TSQLite3Database &dest, std::u16string_view sourcePath, std::u16string_view insertSql,
                   OnLine onLine)
{
    std::optional<TTextLineReader> lines(std::in_place, sourcePath);
    auto insert = dest.Prepare(insertSql);
    dest.BeginTransaction();
    std::string_view line;
    while (lines->Next(line))
        onLine(line, *insert);
    // The file is let go before the commit, as soon as it is read: the commit of
    // a large table takes a while, and on Windows the open file keeps others from
    // writing it.
    lines.reset();
    dest.Commit();
}
