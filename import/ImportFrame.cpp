// The frame that the eight imports share: one import run from its source check
// to the replacement of its destination file.
#include "import/ImportFrame.h"

#include "host/FileSystem.h"
#include "text/TextUtil.h"
#include "host/Path.h"
#include "text/Unicode.h"

#include <charconv>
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
    return EError(ShownError(raised).Message(), context);
}

// A dry run's finding that the database it built would not fit where the real
// run builds it: the error that would end the real run, raised here.
void CheckRoomFor(TSQLite3Database &built, const std::u16string &target)
{
    const std::optional<std::uint64_t> free = FreeSpace(ParentFolder(target));
    const std::uint64_t size = built.FileSize();
    if (free && size > *free)
        throw EError(u"There is not enough free space for the new " + FileNameOf(target) + u" in \""
                     + ParentFolder(target) + u"\": it would take " + FormatCount(std::int64_t(size)) + u" bytes, and "
                     + FormatCount(std::int64_t(*free)) + u" are free. The real run would end here.");
}

// The database an import builds: a file of its own beside the destination,
// or in a dry run a temporary database.
struct TBuild
{
    TNewFile File;
    TSQLite3Database Database;
};

// Drops a database being built that did not take the destination's place: its
// file by its name only while the name is still that file's.
void DropBuild(TBuild &build)
{
    build.Database.Close(); // rolls back what the copy had not committed
    if (!build.File.IsOpen())
        return;
    const bool ours = build.File.StillAtPath();
    build.File.Close();
    if (ours)
        RemoveDatabaseFile(build.File.Path());
}

// Why nothing may be written at the destination, or nothing. A link to a file
// elsewhere: that file is replaced, and the link stays (target); where the link
// may not lead there (another user's link to a file not his), or leads to no
// regular file, nothing is written. Never a file of the version-6 folder.
std::u16string DestinationRefusal(const std::u16string &destPath, const ImportFolders &folders,
                                  std::u16string &target)
{
    std::u16string refusal = ResolveDestination(destPath, target);
    if (refusal.empty() && target != destPath && SameFolder(ParentFolder(target), folders.Source))
        refusal = u"It is a link to a file of the version 6 data folder, which is only ever read.";
    return refusal;
}

// Opens the database the import builds: in a file of its own that nobody else
// can have made or opened (CreateBuildFile), with the destination's rights
// given before it holds anything; a dry run builds a temporary database
// instead, once it has found that the real run could make that file (a folder
// the real run would create is its own to write). Returns a warning about the
// rights, if any. Raises EError when it cannot.
std::u16string OpenBuild(TBuild &build, const ImportFolders &folders, const std::u16string &target,
                         const std::u16string &sourcePath)
{
    if (folders.DryRun) {
        if (std::u16string reason; FolderExists(folders.Dest) && !MayBuildBeside(target, reason))
            throw EError(WithClosingPeriod(reason));
        build.Database.OpenTemporary();
        return {};
    }
    if (std::u16string reason; !CreateBuildFile(build.File, target, reason))
        throw EError(WithClosingPeriod(reason));
    StopPoint("created");
    build.Database.Open(build.File.Path());
    // SQLite opened the file by its name: the one made above, unless somebody
    // put another in its place meanwhile.
    if (!build.File.StillAtPath() || build.Database.FileHasMoved())
        throw EError(u"The file being built, \"" + build.File.Path() + u"\", was replaced by another one.");
    // The new file takes its final rights before it holds anything: a file of
    // passwords stays as private as it was.
    return GiveRights(build.File, target, sourcePath);
}

// Gives the new database its kind's settings, its Meta table and its tables.
void PrepareBuild(TSQLite3Database &dest, const TImportFrame &frame)
{
    // The page size is set before the first table makes the file.
    const TBuildSettings settings = BuildSettingsOf(frame);
    dest.Execute(u"PRAGMA page_size = " + Ascii(std::to_string(settings.PageSize)));
    dest.Execute(u"PRAGMA cache_size = -" + Ascii(std::to_string(settings.CacheKiB)));
    // The file being built needs no journal and no syncing of its own: what
    // fails or stops before it is complete drops it whole, and it is synced
    // once, complete, before it takes the destination's place.
    dest.Execute(u"PRAGMA journal_mode = OFF");
    dest.Execute(u"PRAGMA synchronous = OFF");
    for (const std::u16string_view statement : MetaStatements)
        dest.Execute(statement);
    for (const std::u16string &statement : frame.CreationStatements)
        dest.Execute(statement);
}

// Puts the complete database in the destination's place; a dry run finds
// whether it would fit there.
void CompleteBuild(TBuild &build, const ImportFolders &folders, const std::u16string &target)
{
    if (folders.DryRun)
        CheckRoomFor(build.Database, target);
    build.Database.Close();
    if (!folders.DryRun) {
        SettleDatabaseFile(target);
        ReplaceDatabaseFile(build.File, target);
    }
}
}

TQuestion ReplaceQuestion(const TImportFrame &frame)
{
    return {TQuestionKind::ReplaceDestFile,
            u"WARNING: " + frame.DestFile
                + u" database file already exists in destination folder. Do you want to overwrite it?",
            frame.Kind};
}

bool RunImportFrame(const ImportFolders &folders, const TImportFrame &frame, const THostParts &host,
                    const TCopyStep &copy)
{
    TDryRunReport dryRun;
    dryRun.Kind = frame.Kind;
    dryRun.Label = frame.Label;
    const std::u16string sourcePath = JoinPath(folders.Source, frame.SourceFile);
    const std::u16string destPath = JoinPath(folders.Dest, frame.DestFile);
    dryRun.SourcePath = sourcePath;
    dryRun.DestPath = destPath;
    // Ends the import without storing anything: the error box that says why,
    // when there is one, and the reason for the run and its report.
    const auto notImported = [&](TNotImportedReason reason, const std::u16string &errorBox = {}) {
        if (!errorBox.empty())
            host.Operator.ShowMessageBox(TMessageKind::Error, errorBox);
        host.Events.ReportNotImported(frame.Name(), reason, errorBox);
        if (folders.DryRun)
            host.Events.ReportDryRun(dryRun);
        return false;
    };

    dryRun.DestExists = FileExists(destPath);
    if (!RegularFileExists(sourcePath))
        return notImported(TNotImportedReason::SourceMissing,
                           frame.MissingSourceMessage.empty() ? u"" : frame.MissingSourceMessage + sourcePath);
    dryRun.SourceFound = true;

    std::u16string target;
    if (const std::u16string refusal = DestinationRefusal(destPath, folders, target); !refusal.empty())
        return notImported(TNotImportedReason::DestinationNotCreated,
                           u"Error creating database file:\r" + destPath + u"\r" + refusal);

    if (dryRun.DestExists && host.Operator.Ask(ReplaceQuestion(frame)) != TAnswer::Yes)
        return notImported(TNotImportedReason::DestinationKept);
    ThrowIfStopRequested();

    if (!folders.DryRun)
        RemoveLeftovers(target);
    TBuild build;
    std::u16string rightsWarning;
    try {
        // A folder in the way could not be replaced by the new file.
        if (FolderExists(destPath))
            throw EError(u"A folder has the destination file's name.");
        rightsWarning = OpenBuild(build, folders, target, sourcePath);
        PrepareBuild(build.Database, frame);
    } catch (...) {
        // The box says why, on a line of its own after the path.
        const std::u16string reason = WithContext(std::current_exception(), u"").Message();
        DropBuild(build);
        return notImported(TNotImportedReason::DestinationNotCreated,
                           u"Error creating database file:\r" + destPath + u"\r" + reason);
    }

    TImportContext context(host.Events, frame, folders.DryRun ? DryRunCopyPlace() : SourceCopyPlace(target));
    if (!rightsWarning.empty())
        context.Warn(rightsWarning);
    context.Start();
    try {
        copy(build.Database, sourcePath, context);
        CompleteBuild(build, folders, target);
    } catch (const TStopRequested &) {
        DropBuild(build);
        throw;
    } catch (...) {
        DropBuild(build);
        throw WithContext(std::current_exception(), u"While importing " + frame.Label + u" from:\r" + sourcePath);
    }
    context.Finish();
    host.Events.ReportCounts(frame.Name(), context.Counts);
    if (folders.DryRun) {
        dryRun.Counts = context.Counts;
        dryRun.WouldImport = true;
        host.Events.ReportDryRun(dryRun);
    }
    return true;
}

void SettleDatabaseFile(const std::u16string &path)
{
    if (!FileExists(path))
        return;
    // SQLite would delete a log beside a file that is not a database as it
    // opens it: such a file is left as it is.
    const TDatabaseHeader header = ReadDatabaseHeader(path);
    if (header.Readable && !header.Empty && !header.IsDatabase)
        return;
    TSQLite3Database old;
    try {
        old.Open(path);
    } catch (const ESQLite3Error &) {
        // A file this user may not open (the user of its server could): it is
        // replaced as it stands.
        return;
    }
    try {
        // Reading rolls back a transaction left unfinished; the checkpoint
        // empties a log into the file, and closing the last connection deletes
        // the emptied log.
        old.Execute(u"PRAGMA schema_version");
        old.Execute(u"PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const ESQLite3Error &error) {
        old.Close();
        // A file that is not a database has no data of its own in a journal;
        // one whose pages are damaged cannot be made whole by anyone. The
        // operator chose to replace it, and it is replaced as it stands.
        if (old.LastErrorWasNotADatabase() || old.LastErrorWasMalformed())
            return;
        throw EError(u"Cannot replace file \"" + path + u"\": its data could not be made whole in the file first. "
                     + error.Message());
    }
    old.Close();
    StopPoint("settled");
}
