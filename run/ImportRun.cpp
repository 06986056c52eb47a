// The import run of both front ends; see ImportRun.h.
#include "run/ImportRun.h"
#include "run/ReportJson.h"

#include "host/FileSystem.h"
#include "host/Host.h"
#include "text/Error.h"
#include "host/Path.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <new>

namespace {
constexpr std::u16string_view SameFolderMessage =
    u"Version 7 data folder cannot be the same as the version 6 data folder.";
constexpr std::u16string_view AnotherRunMessage = u"Another import into this version 7 data folder is running:\r";

// The events of a run as the run's report keeps them: each is kept for the
// import of its kind, and passed on to the front end.
class TReportingEvents final : public TRunEvents
{
public:
    TReportingEvents(TRunEvents &events, TRunReport &report) : FEvents(events), FReport(report) {}

    void ReportCounts(const TImportName &name, const TImportCounts &counts) override
    {
        if (TImportReport *import = Find(name.Kind)) {
            import->Counted = true;
            import->Counts = counts;
        }
        FEvents.ReportCounts(name, counts);
    }
    void ReportProgress(const TImportProgress &progress) override { FEvents.ReportProgress(progress); }
    void ReportSkipped(const TSkippedRecord &record) override
    {
        if (TImportReport *import = Find(record.Kind))
            FReport.AddSkipped(*import, record);
        FEvents.ReportSkipped(record);
    }
    void ReportWarning(const TImportName &name, std::u16string_view text) override
    {
        if (TImportReport *import = Find(name.Kind))
            import->Warnings.emplace_back(text);
        FEvents.ReportWarning(name, text);
    }
    void ReportNotImported(const TImportName &name, TNotImportedReason reason, std::u16string_view message) override
    {
        if (TImportReport *import = Find(name.Kind)) {
            import->NotImportedReason = reason;
            import->Message = message;
        }
        FEvents.ReportNotImported(name, reason, message);
    }
    void ReportDryRun(const TDryRunReport &report) override
    {
        if (TImportReport *import = Find(report.Kind)) {
            import->DryRun = report;
            import->Counted = import->Counted || report.WouldImport;
            import->Counts = report.Counts;
        }
        FEvents.ReportDryRun(report);
    }

private:
    TImportReport *Find(std::u16string_view kind)
    {
        for (TImportReport &import : FReport.Imports)
            if (import.Kind == kind)
                return &import;
        return nullptr;
    }

    TRunEvents &FEvents;
    TRunReport &FReport;
};

// The folder a data folder text names: as the operator typed it, with its names
// as the system resolves them, so that every check, message, file and report of
// the run has the one folder the system uses.
std::u16string DataFolder(std::u16string_view text) { return ResolvedFolder(FolderOfText(text)); }

// The checks before the imports; false when the run must stop (declined when the
// operator would not have the destination folder created). A dry run asks as a
// real one would, but does not create the destination folder: it finds whether
// it could be, and, where the real run would stop because of the server or the
// folder, says so in wouldStop and goes on.
bool CheckFolders(const THostParts &host, ImportFolders &folders, std::u16string_view sourceText,
                  std::u16string_view destText, bool &declined, std::u16string &wouldStop)
{
    if (folders.DryRun && host.System.IsVersion7Running()) {
        host.Operator.ShowMessageBox(TMessageKind::Error, ServerRunningMessage);
        wouldStop = ServerRunningMessage;
        if (!CheckFolderTexts(host.Operator, sourceText, destText))
            return false;
    } else if (!CheckFoldersAtOnce(host.System, host.Operator, sourceText, destText)) {
        return false;
    }
    folders.Source = DataFolder(sourceText);
    folders.Dest = DataFolder(destText);
    // CheckFoldersAtOnce has compared an existing destination with the source.
    if (FolderExists(folders.Dest))
        return true;
    const TQuestion question{TQuestionKind::CreateDestFolder,
                             u"Version 7 data folder does not exist:\r" + folders.Dest
                                 + u"\r\rWould you like to create it now?",
                             u""};
    if (host.Operator.Ask(question) != TAnswer::Yes) {
        declined = true;
        return false;
    }
    const std::u16string notCreated = u"Error creating folder path:\r" + folders.Dest;
    if (folders.DryRun ? !FolderCreatable(folders.Dest) : !CreateFolderPath(folders.Dest)) {
        host.Operator.ShowMessageBox(TMessageKind::Error, notCreated);
        if (!folders.DryRun)
            return false;
        if (wouldStop.empty())
            wouldStop = notCreated;
    }
    // Two different texts may still name one folder (a link, "a/./b", a bind
    // mount); importing into it would offer to overwrite version-6 files.
    if (SameFolder(folders.Source, folders.Dest)) {
        host.Operator.ShowMessageBox(TMessageKind::Error, SameFolderMessage);
        return false;
    }
    return true;
}

}

bool CheckFoldersAtOnce(TSystemQueries &system, TOperator &op, std::u16string_view sourceText,
                        std::u16string_view destText)
{
    if (system.IsVersion7Running()) {
        op.ShowMessageBox(TMessageKind::Error, ServerRunningMessage);
        return false;
    }
    return CheckFolderTexts(op, sourceText, destText);
}

bool CheckFolderTexts(TOperator &op, std::u16string_view sourceText, std::u16string_view destText)
{
    if (TrimControls(sourceText).empty() || TrimControls(destText).empty()) {
        op.ShowMessageBox(TMessageKind::Error, u"Data folder paths cannot be blank");
        return false;
    }
    const std::u16string source = DataFolder(sourceText);
    const std::u16string dest = DataFolder(destText);
    // A name that is not valid text (bytes that are not UTF-8) would be written
    // as another name, and the data would go to a folder nobody asked for.
    for (const std::u16string &path : {source, dest}) {
        if (HasEscapedBytes(path)) {
            op.ShowMessageBox(TMessageKind::Error, InvalidPathMessage(path));
            return false;
        }
    }
    if (SameFolderText(source, dest)) {
        op.ShowMessageBox(TMessageKind::Error, SameFolderMessage);
        return false;
    }
    if (!FolderExists(source)) {
        op.ShowMessageBox(TMessageKind::Error, u"Version 6 data folder does not exist:\r" + source);
        return false;
    }
    // Two different texts may still name one folder (a link, "a/./b", a bind
    // mount). An existing destination is compared here; one the run creates is
    // compared once it has been made.
    if (FolderExists(dest) && SameFolder(source, dest)) {
        op.ShowMessageBox(TMessageKind::Error, SameFolderMessage);
        return false;
    }
    return true;
}

TRunReport NewRunReport(const TSelection &ticked, std::u16string_view program, std::u16string_view sourceText,
                        std::u16string_view destText)
{
    TRunReport report;
    report.Program = program;
    report.Source = sourceText;
    report.Dest = destText;
    for (auto [text, path] : {std::pair{sourceText, &report.SourcePath}, std::pair{destText, &report.DestPath}})
        if (!TrimControls(text).empty())
            *path = AbsolutePath(DataFolder(text));
    report.Started = report.Ended = std::chrono::system_clock::now();
    for (std::size_t i = 0; i < RunTable.size(); ++i) {
        const TImportKind &row = RunTable[i];
        TImportReport &import = report.Imports.emplace_back();
        import.Kind = row.Kind();
        import.Label = row.Label();
        import.SourceFile = row.Frame->SourceFile;
        import.DestFile = row.Frame->DestFile;
        import.Result = ticked[i] ? TImportResult::NotRun : TImportResult::NotSelected;
    }
    return report;
}

std::u16string ReportPathRefusal(std::u16string_view path, std::u16string_view sourceText,
                                 std::u16string_view destText)
{
    const std::u16string source = DataFolder(sourceText);
    const std::u16string dest = DataFolder(destText);
    if (SameFolder(path, source) || SameFolder(path, dest))
        return u"The report cannot take the place of a data folder:\r" + std::u16string(path);
    // A folder the system opens as one (a device such as NUL is none, though
    // Windows cannot tell what it is).
    if (SameFolder(path, path))
        return u"The report cannot take the place of a folder:\r" + std::u16string(path);
    const std::u16string folder = ParentFolder(path);
    if (SameFolder(folder, source))
        return u"The report cannot be written into the version 6 data folder, which is only ever read:\r"
               + std::u16string(path);
    if (SameFolder(folder, dest)) {
        // A database file, its journals, or a file the imports make beside it.
        const std::u16string name = FileNameOf(path);
        for (const TImportKind &row : RunTable)
            if (SameFolderText(name.substr(0, row.Frame->DestFile.size()), row.Frame->DestFile))
                return u"The report cannot take the place of a version 7 database file, nor of a file beside one "
                       u"that the imports use:\r"
                       + std::u16string(path);
    }
    return {};
}

std::u16string ReportNotWrittenMessage(std::u16string_view path, std::u16string_view reason)
{
    return u"Cannot write the report file \"" + std::u16string(path) + u"\": "
           + WithClosingPeriod(reason.empty() ? u"Not a valid file name" : reason);
}

std::u16string UnfinishedRunLines(const TRunReport &report, TKindNaming naming)
{
    std::u16string lines;
    for (const TImportReport &import : report.Imports) {
        const int row = RunTableIndexOfKind(import.Kind);
        const std::u16string name = naming == TKindNaming::Summary && row >= 0
                                        ? std::u16string(RunTable[std::size_t(row)].get().SummaryName())
                                        : import.Label;
        // A first import that did not finish made no file.
        const std::u16string file = u"its version 7 file " + import.DestFile
                                    + (import.DestExisted ? u" was left as it was\r\n" : u" was not created\r\n");
        if (import.Result == TImportResult::Stopped)
            lines += name + u" stopped: " + file;
        else if (import.Result == TImportResult::Failed)
            lines += name + u" failed: " + file;
        else if (import.Result == TImportResult::NotRun)
            lines += name + u" not run\r\n";
    }
    if (report.Outcome == TRunOutcome::Interrupted)
        lines += u"The import was stopped by the operator.\r\n";
    return lines;
}

std::u16string InvalidPathMessage(std::u16string_view path)
{
    return u"Data folder path is not valid UTF-8 text:\r" + ShowEscapedBytes(path);
}

namespace {
// The run of RunImports, into result.
void Run(TRunResult &result, const THostParts &frontEnd, std::u16string_view sourceText, std::u16string_view destText,
         const TSelection &ticked, const std::function<void(std::u16string_view)> &setStatus,
         const TRunOptions &options)
{
    TRunReport &report = result.Report;
    TReportingEvents events(frontEnd.Events, report);
    const THostParts host(frontEnd.System, frontEnd.Operator, events);

    std::size_t running = RunTable.size(); // the import under way
    // The summary box; after a stop, its details end with the lines that say so.
    const auto showSummary = [&](std::u16string_view stopped) {
        TReportToSave toSave([&report] { return RunReportJson(report); });
        toSave.JsonInPieces = [&report](const auto &write) { WriteRunReportJson(report, write); };
        toSave.Refusal = [sourceText, destText](std::u16string_view path) {
            return ReportPathRefusal(path, sourceText, destText);
        };
        report.Ended = std::chrono::system_clock::now();
        host.Operator.ShowSummary(result.Summary, RunReportDetails(report) + std::u16string(stopped), toSave);
    };
    const auto fail = [&](std::u16string_view message, std::u16string_view context) {
        setStatus(u"");
        result.Outcome = report.Outcome = TRunOutcome::Failed;
        report.ErrorMessage = message;
        report.ErrorContext = context;
        if (running < RunTable.size()) {
            report.Imports[running].Result = TImportResult::Failed;
            report.Imports[running].Message = message;
        }
        host.Operator.ShowError(message, context);
    };
    try {
        ImportFolders folders;
        folders.DryRun = options.DryRun;
        const bool checked = CheckFolders(host, folders, sourceText, destText, result.FolderDeclined, result.WouldStop);
        report.FolderDeclined = result.FolderDeclined;
        if (!checked)
            return;
        // One run at a time per destination: two runs would replace each other's
        // files halfway. Held until the run ends. (A dry run may find no folder.)
        TFolderLock lock;
        if (!lock.TryAcquire(folders.Dest) && !(options.DryRun && !FolderExists(folders.Dest))) {
            host.Operator.ShowMessageBox(TMessageKind::Error,
                                         lock.Failure().empty()
                                             ? std::u16string(AnotherRunMessage) + folders.Dest
                                             : u"Cannot use the version 7 data folder:\r" + folders.Dest
                                                   + u"\r" + WithClosingPeriod(lock.Failure()));
            return;
        }
        if (!options.DryRun)
            for (const TImportKind &row : RunTable)
                RemoveLeftovers(JoinPath(folders.Dest, row.Frame->DestFile));
        // The private copies that dry runs killed on the way left in the
        // system's temporary folder (this user's, that no live run holds).
        RemoveLeftDryRunCopies();
        setStatus(u"Importing...");
        for (std::size_t i = 0; i < RunTable.size(); ++i) {
            if (!ticked[i])
                continue;
            ThrowIfStopRequested();
            running = i;
            const TImportKind &row = RunTable[i];
            report.Imports[i].DestExisted = FileExists(JoinPath(folders.Dest, row.Frame->DestFile));
            const bool imported = row.Import(folders, host);
            report.Imports[i].Result = imported ? TImportResult::Imported : TImportResult::NotImported;
            result.AllImported = result.AllImported && imported;
            result.Summary += std::u16string(imported ? row.ImportedLine : row.NotImportedLine) + u"\r\n";
            running = RunTable.size();
        }
        ThrowIfStopRequested();
        setStatus(u"");
        result.Outcome = report.Outcome = TRunOutcome::Completed;
        if (!result.Summary.empty())
            showSummary(u"");
    } catch (const TStopRequested &) {
        setStatus(u"");
        result.Outcome = report.Outcome = TRunOutcome::Interrupted;
        if (running < RunTable.size()) {
            result.StoppedLabel = RunTable[running].get().Label();
            report.Imports[running].Result = TImportResult::Stopped;
        }
        if (options.SummaryAfterStop) {
            // The window's summary names every ticked kind, and says the run was stopped.
            result.AllImported = false;
            const std::u16string stopped = UnfinishedRunLines(report, TKindNaming::Summary);
            result.Summary += stopped;
            showSummary(stopped);
        }
    } catch (...) {
        const EError error = ShownError(std::current_exception());
        fail(error.Message(), error.Context());
    }
}
}

TRunResult RunImports(const THostParts &host, std::u16string_view sourceText, std::u16string_view destText,
                      const TSelection &ticked, const std::function<void(std::u16string_view)> &setStatus,
                      const TRunOptions &options)
{
    TRunResult result;
    result.Report = NewRunReport(ticked, options.Program, sourceText, destText);
    result.Report.DryRun = options.DryRun;
    Run(result, host, sourceText, destText, ticked, setStatus, options);
    result.Report.Ended = std::chrono::system_clock::now();
    return result;
}

void ShowEscapedError(TOperator &host, std::exception_ptr escaped)
{
    if (!escaped)
        return;
    const EError error = ShownError(escaped);
    host.ShowError(error.Message(), error.Context());
}

std::u16string DefaultSourceFolder(TSystemQueries &host)
{
    const std::u16string fallback = host.GetSpecialFolderPath(TSpecialFolder::AppData) + PathSeparator
                                    + u"Velmora 6" + PathSeparator;
    return host.ReadSettingText(TSettingRoot::CurrentUser, Version6SettingsKey, DataFolderValueName,
                                fallback);
}

std::u16string DefaultDestFolder(TSystemQueries &host)
{
    const std::u16string fallback = host.GetSpecialFolderPath(TSpecialFolder::CommonDocuments) + PathSeparator
                                    + u"Dravenholt" + PathSeparator + u"Velmora 7" + PathSeparator;
    return host.ReadSettingText(TSettingRoot::LocalMachine, Version7SettingsKey, DataFolderValueName,
                                fallback);
}
