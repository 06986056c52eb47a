// The replacement of a version-7 database file by one built aside, the same on
// every system.
#include "host/FileSystem.h"

#include "host/Primitives.h"
#include "text/Error.h"
#include "host/Path.h"

#include <cstdlib>
#include <cstring>

namespace {
// The journal files SQLite may keep beside a database.
constexpr std::u16string_view JournalSuffixes[] = {u"-journal", u"-wal", u"-shm"};

std::u16string MovedAsidePath(std::u16string_view destPath, std::u16string_view suffix)
{
    return std::u16string(destPath) + u".replaced" + std::u16string(suffix);
}

std::u16string WithSuffix(std::u16string_view path, std::u16string_view suffix)
{
    return std::u16string(path) + std::u16string(suffix);
}

// The name of the copy in its folder: always the same, so that the next run can
// clear what a killed one left.
constexpr std::u16string_view CopyName = u"v6.db";
}

std::u16string BuildPath(std::u16string_view destPath) { return std::u16string(destPath) + u".importing"; }

void RemoveDatabaseFile(std::u16string_view path)
{
    DeleteFileIfAny(path);
    for (const std::u16string_view suffix : JournalSuffixes)
        DeleteFileIfAny(WithSuffix(path, suffix));
}

void ReplaceDatabaseFile(std::u16string_view built, std::u16string_view dest)
{
    for (const std::u16string_view suffix : JournalSuffixes) {
        const std::u16string journal = WithSuffix(dest, suffix);
        if (NameExists(journal) && !RenameFile(journal, MovedAsidePath(dest, suffix)))
            DeleteFileIfAny(journal);
    }
    StopPoint("moved-aside");
    std::u16string reason;
    if (!ReplaceFileDurably(built, dest, reason)) {
        // The journals moved aside belong to the old file, which is whole
        // without them: they go back only where nothing took their place.
        for (const std::u16string_view suffix : JournalSuffixes)
            if (!NameExists(WithSuffix(dest, suffix)))
                RenameFile(MovedAsidePath(dest, suffix), WithSuffix(dest, suffix));
        RemoveLeftovers(dest);
        throw EError(u"Cannot replace file \"" + std::u16string(dest) + u"\". " + reason);
    }
    StopPoint("replaced");
    for (const std::u16string_view suffix : JournalSuffixes)
        DeleteFileIfAny(MovedAsidePath(dest, suffix));
}

void StopPoint(const char *name)
{
    const char *stopAt = std::getenv("VELMORA_TEST_STOP_AT");
    if (stopAt && std::strcmp(stopAt, name) == 0)
        std::_Exit(99);
}

void RemoveLeftovers(std::u16string_view destPath)
{
    for (const std::u16string_view suffix : JournalSuffixes)
        DeleteFileIfAny(MovedAsidePath(destPath, suffix));
    RemoveDatabaseFile(BuildPath(destPath));
    RemoveDatabaseCopy(SourceCopyFolder(destPath));
}

std::u16string SourceCopyFolder(std::u16string_view destPath) { return std::u16string(destPath) + u".v6-copy"; }

std::u16string DryRunCopyFolder()
{
    const std::string number = std::to_string(CurrentProcessNumber());
    return JoinPath(TemporaryFolder(), u"velmora7-import-" + std::u16string(number.begin(), number.end()));
}

std::u16string CopyDatabaseFiles(std::u16string_view source, std::u16string_view folder)
{
    // A copy left by a run that was killed is never read: the folder starts empty.
    RemoveDatabaseCopy(folder);
    const std::u16string copy = JoinPath(folder, CopyName);
    std::u16string reason;
    bool copied = CreatePrivateFolder(folder, reason);
    for (const std::u16string_view suffix : {u"", u"-journal", u"-wal"}) {
        const std::u16string from = WithSuffix(source, suffix);
        if (copied && (suffix.empty() || NameExists(from)))
            copied = CopyFileBytes(from, WithSuffix(copy, suffix), reason);
    }
    if (!copied) {
        RemoveDatabaseCopy(folder);
        throw EError(u"Cannot make a private copy of \"" + std::u16string(source) + u"\" in \"" + std::u16string(folder)
                     + u"\" to read it. " + reason);
    }
    return copy;
}

void RemoveDatabaseCopy(std::u16string_view folder)
{
    RemoveDatabaseFile(JoinPath(folder, CopyName));
    RemoveEmptyFolder(folder);
}
