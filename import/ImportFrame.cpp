// The frame that the eight imports share; see ImportFrame.h.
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

// The settings a benchmark measures in place of the imports' own.
std::optional<TBuildSettings> MeasuredBuild;

// The host hears of the progress at most this often.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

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

// Drops a file being built that did not take the destination's place: by its
// name only while the name is still that file's.
void RemoveBuild(TNewFile &build)
{
    if (!build.IsOpen())
        return;
    const bool ours = build.StillAtPath();
    build.Close();
    if (ours)
        RemoveDatabaseFile(build.Path());
}
}

void MeasureWithBuildSettings(std::optional<TBuildSettings> settings) { MeasuredBuild = settings; }

TQuestion ReplaceQuestion(const TImportFrame &frame)
{
    return {TQuestionKind::ReplaceDestFile,
            u"WARNING: " + frame.DestFile
                + u" database file already exists in destination folder. Do you want to overwrite it?",
            frame.Kind};
}

TImportContext::TImportContext(TRunEvents &events, const TImportFrame &frame, TCopyPlace copyPlace)
    : FEvents(&events), FFrame(frame), FCopyPlace(std::move(copyPlace)), FStart(std::chrono::steady_clock::now()),
      FLastReport(FStart)
{
}

void TImportContext::Report(double fraction)
{
    const auto now = std::chrono::steady_clock::now();
    FLastReport = now;
    FEvents->ReportProgress({FFrame.Kind, FFrame.Label, fraction, Counts.Read, std::chrono::duration<double>(now - FStart).count()});
}

void TImportContext::Advance(std::int64_t done)
{
    // The clock is read for one call in a thousand: a row takes microseconds.
    if ((++FAdvanced & 1023) != 1 || std::chrono::steady_clock::now() - FLastReport < ProgressInterval)
        return;
    Report(FTotal > 0 ? std::min(1.0, double(done) / double(FTotal)) : -1);
}

void TImportContext::Finish() { Report(1); }

void TImportContext::Skip(std::u16string_view source, bool inFile, std::int64_t position, std::u16string_view reason,
                          std::string_view detail, bool record)
{
    if (record)
        ++Counts.Skipped;
    FEvents->ReportSkipped(Skipped(source, inFile, position, reason, detail, record));
}

TSkippedRecord TImportContext::Skipped(std::u16string_view source, bool inFile, std::int64_t position,
                                       std::u16string_view reason, std::string_view detail, bool record) const
{
    TSkippedRecord skipped;
    skipped.Kind = FFrame.Kind;
    skipped.Import = FFrame.Label;
    skipped.Source = source;
    skipped.InFile = inFile;
    skipped.Position = position;
    skipped.Reason = reason;
    skipped.Detail = Utf8ToUtf16(detail);
    skipped.Record = record;
    return skipped;
}

TBuildSettings TImportContext::Build() const { return MeasuredBuild.value_or(FFrame.Build); }

void UseCacheForKeys(TSQLite3Database &dest, const TImportContext &context, bool keysInOrder)
{
    const int cache = keysInOrder ? DefaultCacheKiB : context.Build().CacheKiB;
    dest.Execute(u"PRAGMA cache_size = -" + Ascii(std::to_string(cache)));
}

void TImportContext::Warn(std::u16string_view text) { FEvents->ReportWarning(FFrame.Name(), text); }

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

    // A destination that is a link to a file elsewhere: that file is replaced,
    // and the link stays; where the link may not lead there (another user's
    // link to a file not his), or leads to no regular file, nothing is written.
    // Never a file of the version-6 folder.
    std::u16string target;
    std::u16string refusal = ResolveDestination(destPath, target);
    if (refusal.empty() && target != destPath && SameFolder(ParentFolder(target), folders.Source))
        refusal = u"It is a link to a file of the version 6 data folder, which is only ever read.";
    if (!refusal.empty())
        return notImported(TNotImportedReason::DestinationNotCreated,
                           u"Error creating database file:\r" + destPath + u"\r" + refusal);

    if (dryRun.DestExists && host.Operator.Ask(ReplaceQuestion(frame)) != TAnswer::Yes)
        return notImported(TNotImportedReason::DestinationKept);
    ThrowIfStopRequested();

    // Built aside, in a file of its own that nobody else can have made or
    // opened (CreateBuildFile). A dry run builds a temporary database instead,
    // once it has found that the real run could make that file; a folder the
    // real run would create is its own to write.
    if (!folders.DryRun)
        RemoveLeftovers(target);
    TNewFile build;
    TSQLite3Database dest;
    std::u16string rightsWarning;
    try {
        // A folder in the way could not be replaced by the new file.
        if (FolderExists(destPath))
            throw EError(u"A folder has the destination file's name.");
        if (folders.DryRun) {
            if (std::u16string reason; FolderExists(folders.Dest) && !MayBuildBeside(target, reason))
                throw EError(WithClosingPeriod(reason));
            dest.OpenTemporary();
        } else {
            if (std::u16string reason; !CreateBuildFile(build, target, reason))
                throw EError(WithClosingPeriod(reason));
            StopPoint("created");
            dest.Open(build.Path());
            // SQLite opened the file by its name: the one made above, unless
            // somebody put another in its place meanwhile.
            if (!build.StillAtPath() || dest.FileHasMoved())
                throw EError(u"The file being built, \"" + build.Path() + u"\", was replaced by another one.");
            // The new file takes its final rights before it holds anything: a
            // file of passwords stays as private as it was.
            rightsWarning = GiveRights(build, target, sourcePath);
        }
        // The page size is set before the first table makes the file.
        const TBuildSettings build = MeasuredBuild.value_or(frame.Build);
        dest.Execute(u"PRAGMA page_size = " + Ascii(std::to_string(build.PageSize)));
        dest.Execute(u"PRAGMA cache_size = -" + Ascii(std::to_string(build.CacheKiB)));
        // The file being built needs no journal and no syncing of its own: what
        // fails or stops before it is complete drops it whole, and it is synced
        // once, complete, before it takes the destination's place.
        dest.Execute(u"PRAGMA journal_mode = OFF");
        dest.Execute(u"PRAGMA synchronous = OFF");
        for (const std::u16string_view statement : MetaStatements)
            dest.Execute(statement);
        for (const std::u16string &statement : frame.CreationStatements)
            dest.Execute(statement);
    } catch (...) {
        // The box says why, on a line of its own after the path.
        const std::u16string reason = WithContext(std::current_exception(), u"").Message();
        dest.Close();
        RemoveBuild(build);
        return notImported(TNotImportedReason::DestinationNotCreated,
                           u"Error creating database file:\r" + destPath + u"\r" + reason);
    }

    TImportContext context(host.Events, frame, folders.DryRun ? DryRunCopyPlace() : SourceCopyPlace(target));
    if (!rightsWarning.empty())
        context.Warn(rightsWarning);
    context.Start();
    try {
        copy(dest, sourcePath, context);
        if (folders.DryRun)
            CheckRoomFor(dest, target);
        dest.Close();
        if (!folders.DryRun) {
            SettleDatabaseFile(target);
            ReplaceDatabaseFile(build, target);
        }
    } catch (const TStopRequested &) {
        dest.Close(); // rolls back what the copy had not committed
        RemoveBuild(build);
        throw;
    } catch (...) {
        dest.Close();
        RemoveBuild(build);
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

bool NextRow(TSQLite3Statement &query, TImportContext &context)
{
    ThrowIfStopRequested();
    if (!query.NextRow())
        return false;
    ++context.Counts.Read;
    return true;
}

bool StoreRow(TSQLite3Statement &insert, TImportContext &context, std::u16string_view source, bool inFile,
              std::int64_t position, std::string_view key)
{
    if (insert.StoreRow()) {
        ++context.Counts.Stored;
        return true;
    }
    context.Skip(source, inFile, position, u"duplicate key", key);
    return false;
}


TSourceDatabase::TSourceDatabase(std::u16string_view sourcePath, TImportContext &context) : FReadPath(sourcePath)
{
    FDatabase.OpenReadOnly(sourcePath);
    const TSQLite3Database::TReadState state = FDatabase.ReadState();
    if (state == TSQLite3Database::TReadState::InPlace)
        return;
    FDatabase.Close();
    FReadPath = CopyDatabaseFiles(sourcePath, context.CopyPlace(), FCopy);
    StopPoint("copied");
    try {
        // Opened for writing, the copy is settled at its first read: the
        // transaction rolled back, or the log recovered.
        FDatabase.Open(FReadPath);
        FDatabase.Execute(u"PRAGMA schema_version");
    } catch (...) {
        FDatabase.Close();
        FCopy.Remove();
        throw;
    }
    const std::u16string &file = context.SourceFile();
    context.Warn(state == TSQLite3Database::TReadState::UnfinishedTransaction
                     ? file + u" held a transaction that was never finished; it was imported as it stood before that "
                              u"transaction. The version-6 files were not changed."
                     : file + u" keeps data in its log (" + file
                           + u"-wal), which could not be read where it lies; it was imported with that data from a "
                             u"private copy. The version-6 files were not changed.");
}

TSourceDatabase::~TSourceDatabase()
{
    FDatabase.Close();
    FCopy.Remove();
}
