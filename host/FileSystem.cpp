// The replacement of a version-7 database file by one built aside, the same on
// every system.
#include "host/FileSystem.h"

#include "host/Primitives.h"
#include "text/Error.h"
#include "host/Path.h"
#include "text/TextUtil.h"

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

// The name of the copy in its private folder.
constexpr std::u16string_view CopyName = u"v6.db";

std::u16string BuildPrefix(std::u16string_view destPath) { return FileNameOf(destPath) + u".importing-"; }
}

bool CreateBuildFile(TNewFile &build, std::u16string_view destPath, std::u16string &reason)
{
    return build.Create(ParentFolder(destPath), BuildPrefix(destPath), reason);
}

void RemoveDatabaseFile(std::u16string_view path)
{
    DeleteFileIfAny(path);
    for (const std::u16string_view suffix : JournalSuffixes)
        DeleteFileIfAny(WithSuffix(path, suffix));
}

void ReplaceDatabaseFile(TNewFile &built, std::u16string_view dest)
{
    // Only the file this run made and filled takes the old one's place: a name
    // that another user pointed elsewhere meanwhile is refused before anything
    // is moved.
    std::u16string reason;
    if (!built.Sync(reason) || !built.StillAtPath() || !built.Close(reason)) {
        if (reason.empty())
            reason = u"The file built, \"" + built.Path() + u"\", was replaced by another one meanwhile.";
        built.Close();
        RemoveDatabaseFile(built.Path());
        throw EError(u"Cannot replace file \"" + std::u16string(dest) + u"\". " + WithClosingPeriod(reason));
    }
    for (const std::u16string_view suffix : JournalSuffixes) {
        const std::u16string journal = WithSuffix(dest, suffix);
        if (NameExists(journal) && !RenameFile(journal, MovedAsidePath(dest, suffix)))
            DeleteFileIfAny(journal);
    }
    StopPoint("moved-aside");
    if (!ReplaceFileDurably(built.Path(), dest, reason)) {
        // The journals moved aside belong to the old file, which is whole
        // without them: they go back only where nothing took their place.
        for (const std::u16string_view suffix : JournalSuffixes)
            if (!NameExists(WithSuffix(dest, suffix)))
                RenameFile(MovedAsidePath(dest, suffix), WithSuffix(dest, suffix));
        RemoveDatabaseFile(built.Path());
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
    RemoveLeftFiles(ParentFolder(destPath), BuildPrefix(destPath), {u"", u"-journal", u"-wal", u"-shm"});
    const TCopyPlace copies = SourceCopyPlace(destPath);
    RemoveLeftFolders(copies.Folder, copies.Prefix);
}

TCopyPlace SourceCopyPlace(std::u16string_view destPath)
{
    return {ParentFolder(destPath), FileNameOf(destPath) + u".v6-copy-"};
}

TCopyPlace DryRunCopyPlace() { return {TemporaryFolder(), u"velmora7-import-"}; }

void RemoveLeftDryRunCopies()
{
    const TCopyPlace copies = DryRunCopyPlace();
    RemoveLeftFolders(copies.Folder, copies.Prefix);
}

std::u16string CopyDatabaseFiles(std::u16string_view source, const TCopyPlace &place, TPrivateFolder &folder)
{
    std::u16string reason;
    bool copied = folder.Create(place.Folder, place.Prefix, reason);
    for (const std::u16string_view suffix : {u"", u"-journal", u"-wal"}) {
        const std::u16string from = WithSuffix(source, suffix);
        if (copied && (suffix.empty() || NameExists(from)))
            copied = folder.CopyInto(from, WithSuffix(CopyName, suffix), reason);
    }
    if (!copied) {
        const std::u16string where = folder.Path().empty() ? place.Folder : folder.Path();
        folder.Remove();
        throw EError(u"Cannot make a private copy of \"" + std::u16string(source) + u"\" in \"" + where
                     + u"\" to read it. " + WithClosingPeriod(reason));
    }
    return JoinPath(folder.Path(), CopyName);
}
