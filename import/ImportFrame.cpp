// The frame that the eight imports share; see ImportFrame.h.
#include "import/ImportFrame.h"

#include "host/FileSystem.h"
#include "text/Path.h"
#include "text/Unicode.h"

#include <new>

namespace {
constexpr std::u16string_view MetaStatements[] = {
    u"CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value TEXT)",
    u"INSERT INTO Meta (Name, Value) VALUES(\"Version\", \"7.00\")",
};

// The error that ends the run, from whatever the copy phase raised, with the
// place where it happened.
EError WithContext(std::exception_ptr raised, const std::u16string &context)
{
    try {
        std::rethrow_exception(raised);
    } catch (const EError &error) {
        return EError(error.Message(), context);
    } catch (const std::bad_alloc &) {
        return EError(u"Out of memory.", context);
    } catch (const std::exception &error) {
        return EError(Utf8ToUtf16(error.what()), context);
    } catch (...) {
        return EError(u"Unknown error.", context);
    }
}
}

bool RunImportFrame(const ImportFolders &folders, const TImportFrame &frame, THost &host, const TCopyStep &copy)
{
    const std::u16string sourcePath = JoinPath(folders.Source, frame.SourceFile);
    if (!RegularFileExists(sourcePath)) {
        if (!frame.MissingSourceMessage.empty())
            host.ShowMessageBox(TMessageKind::Error, frame.MissingSourceMessage + sourcePath);
        return false;
    }

    const std::u16string destPath = JoinPath(folders.Dest, frame.DestFile);
    if (FileExists(destPath) && host.ShowMessageBox(TMessageKind::Warning, frame.OverwriteQuestion) != TAnswer::Yes)
        return false;
    ThrowIfStopRequested();

    // Built aside, under a name of its own; a file of that name can only be the
    // leftover of a run that was killed.
    const std::u16string buildPath = BuildPath(destPath);
    RemoveLeftovers(destPath);
    TSQLite3Database dest;
    try {
        // A folder in the way could not be replaced by the new file.
        if (FolderExists(destPath))
            throw EError(u"A folder has the destination file's name");
        dest.Open(buildPath);
        for (const std::u16string_view statement : MetaStatements)
            dest.Execute(statement);
        for (const std::u16string &statement : frame.CreationStatements)
            dest.Execute(statement);
    } catch (...) {
        dest.Close();
        RemoveDatabaseFile(buildPath);
        host.ShowMessageBox(TMessageKind::Error, u"Error creating database file:\r" + destPath);
        return false;
    }

    TImportCounts counts;
    try {
        copy(dest, sourcePath, counts);
        dest.Close();
        ReplaceDatabaseFile(buildPath, destPath);
    } catch (const TStopRequested &) {
        dest.Close(); // rolls back what the copy had not committed
        RemoveDatabaseFile(buildPath);
        throw;
    } catch (...) {
        dest.Close();
        RemoveDatabaseFile(buildPath);
        throw WithContext(std::current_exception(), u"While importing " + frame.Label + u" from:\r" + sourcePath);
    }
    host.ReportCounts(frame.Label, counts);
    return true;
}

bool NextRow(TSQLite3Statement &query, TImportCounts &counts)
{
    ThrowIfStopRequested();
    if (!query.NextRow())
        return false;
    ++counts.Read;
    return true;
}

bool StoreRow(TSQLite3Statement &insert, TImportCounts &counts)
{
    const bool stored = insert.StoreRow();
    ++(stored ? counts.Stored : counts.Skipped);
    return stored;
}

bool StoreRecord(TSQLite3Statement &insert, TImportCounts &counts)
{
    ++counts.Read;
    return StoreRow(insert, counts);
}

void UseLargePageCache(TSQLite3Database &dest) { dest.Execute(u"PRAGMA cache_size = -65536"); }

void CopyTable(TSQLite3Database &source, TSQLite3Database &dest, std::u16string_view querySql,
               std::u16string_view insertSql, TImportCounts &counts, const TBindRow &bindRow)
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
