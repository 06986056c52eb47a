// velmora7-import-cli: the import run without a window, for Linux and Windows.
// The same checks, imports and summary as the window; boxes become lines on
// standard error, with the count line of each import, its warnings and, on a
// terminal, its progress; the summary goes to standard output. A dry run writes
// its findings there instead; the report of a run goes to a file as JSON (or to
// standard output, the rest then going to standard error).
#include "app/cli/CliHost.h"
#include "app/cli/CliOptions.h"
#include "host/Path.h"
#include "host/Process.h"
#include "host/SystemHost.h"
#include "run/DryRun.h"
#include "run/ImportRun.h"
#include "run/ReportJson.h"
#include "text/Error.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "Version.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
// Exit codes of the command line; a run stopped by signal n exits with 128 + n.
enum : int {
    ExitImported = 0,    // every selected import returned true
    ExitNotImported = 1, // at least one import returned false
    ExitUsage = 2,       // unknown option, kind of data or argument, missing value, or a folder path not UTF-8
    ExitStopped = 3,     // the run stopped before any import
    ExitError = 4,       // an error ended the run, or the report or the output could not be written
    ExitWarned = 5,      // every selected import returned true, but warned about its data
};

constexpr std::u16string_view ProgramName = u"velmora7-import-cli";

// The help: the options, the kinds of data (from the run table), the output,
// the exit statuses, then where the default folders come from and two examples,
// which are the platform's own.
std::u16string HelpText()
{
    std::u16string kinds;
    std::size_t kindWidth = 0, labelWidth = 0;
    for (const TImportKind &row : RunTable) {
        kindWidth = std::max(kindWidth, row.Kind().size());
        labelWidth = std::max(labelWidth, row.Label().size());
    }
    for (const TImportKind &row : RunTable) {
        kinds += u"  " + std::u16string(row.Kind()) + std::u16string(kindWidth + 2 - row.Kind().size(), u' ')
                 + row.Label() + std::u16string(labelWidth + 2 - row.Label().size(), u' ') + row.Frame->SourceFile
                 + u" -> " + row.Frame->DestFile + u'\n';
    }
    return u"Usage: " + std::u16string(ProgramName)
           + u" [options]\n"
             u"Velmora 7 Import Utility " VELMORA_VERSION ": imports the data folder of a Velmora 6 server\n"
             u"into the data folder of a Velmora 7 server.\n"
             u"\n"
             u"Options:\n"
             u"  -s, --source <DIR>   Version 6 data folder (default: below).\n"
             u"  -d, --dest <DIR>     Version 7 data folder (default: below).\n"
             u"  -o, --only <KINDS>   Kinds of data to import, comma-separated (default: all).\n"
             u"  -y, --yes            Answer Yes to every question: replace a version 7 file,\n"
             u"                       create the version 7 folder. Without it, a question is\n"
             u"                       asked as [y/N] on a terminal, and answered No when\n"
             u"                       standard input is not one.\n"
             u"  -n, --dry-run        Run the checks and read every source, write nothing: tell\n"
             u"                       on standard output what would be imported and replaced.\n"
             u"  -q, --quiet          No count lines or progress, nor the questions --yes\n"
             u"                       answers; errors, warnings about the data, questions\n"
             u"                       asked and the summary stay.\n"
             u"  -v, --verbose        Also tell each record left out, as it is met.\n"
             u"      --report <FILE>  After the run, write its report to FILE as JSON: each\n"
             u"                       import's counts, every record left out (where and why)\n"
             u"                       and the warnings. FILE \"-\" is standard output.\n"
             u"  -h, --help           Display this help.\n"
             u"  -V, --version        Display the version.\n"
             u"Short options may be bundled (-yq) and take their value attached (-sDIR), long\n"
             u"ones after \"=\" (--source=DIR); \"--\" ends the options.\n"
             u"\n"
             u"Kinds of data, in the order of a run:\n"
           + kinds
           + u"\n"
             u"Output:\n"
             u"  Standard output: the summary, one line per import (a dry run: its findings);\n"
             u"  after an error or a stop, a line for each kind that did not finish.\n"
             u"  Standard error: questions with their answers, errors, warnings, and after each\n"
             u"  import its count line, such as \"Player notes: 1,204 read, 1,203 stored,\n"
             u"  1 skipped (duplicate key)\"; while an import runs, a progress line when it is\n"
             u"  a terminal. With --report -, the report takes standard output, and the\n"
             u"  summary goes to standard error.\n"
             u"\n"
             u"Exit status:\n"
             u"  0      every selected import succeeded\n"
             u"  1      at least one import did not\n"
             u"  2      usage error: an unknown option, kind or argument, a missing value, an\n"
             u"         empty list of kinds, or a folder path that is not UTF-8\n"
             u"  3      the run stopped before any import: the server running, a folder blank,\n"
             u"         missing or given twice, the version 7 folder not created, another run\n"
             u"         into it\n"
             u"  4      an error ended the run, or the report or the output could not be\n"
             u"         written\n"
             u"  5      every selected import succeeded, but warned about its data: a version 6\n"
             u"         file cut off inside a record or holding no record, a private copy read,\n"
             u"         rights not given back (see the warnings)\n"
             u"  128+n  stopped by signal n (Ctrl-C: 130)\n"
             u"\n"
             + SystemHelpText();
}

// "velmora7-import-cli: <message>", then where to read how it is used.
int UsageError(std::u16string_view message)
{
    const std::u16string program(ProgramName);
    WriteText(stderr, program + u": " + std::u16string(message) + u"\nTry '" + program
                          + u" --help'.\n");
    return ExitUsage;
}

// A run that ended before RunImports began (a default folder could not be read),
// for the report.
TRunReport ReportOfNoRun(const TSelection &ticked, std::u16string_view program, const std::u16string &message,
                         const std::u16string &context)
{
    TRunReport report = NewRunReport(ticked, program, u"", u"");
    report.Outcome = TRunOutcome::Failed;
    report.ErrorMessage = message;
    report.ErrorContext = context;
    return report;
}

int ExitStatus(const TRunResult &result)
{
    if (StopSignal() != 0)
        return 128 + StopSignal();
    switch (result.Outcome) {
    case TRunOutcome::Completed:
        if (!result.AllImported)
            return ExitNotImported;
        return RunWarned(result.Report) ? ExitWarned : ExitImported;
    case TRunOutcome::Stopped:
        return ExitStopped;
    case TRunOutcome::Failed:
    case TRunOutcome::Interrupted:
        break;
    }
    return ExitError;
}

// Writes the report, with the exit status it gives; an error when it cannot be
// written.
int WriteReport(TCliHost &host, TOutputFile &file, const std::u16string &path, TRunReport &report, int exitStatus)
{
    if (!file.IsOpen())
        return exitStatus;
    report.ExitStatus = exitStatus;
    std::u16string reason;
    // Written in pieces: a report of millions of records is never held whole.
    if (file.WriteAndClose([&report](const auto &write) { WriteRunReportJson(report, write); }, reason))
        return exitStatus;
    host.ShowError(path == u"-" ? u"Cannot write the report to standard output: " + WithClosingPeriod(reason)
                                : ReportNotWrittenMessage(path, reason),
                   u"");
    return exitStatus == ExitImported || exitStatus == ExitNotImported || exitStatus == ExitWarned ? ExitError
                                                                                                    : exitStatus;
}

// True when all that was written to standard output reached it; else says so
// on standard error, once, as tools of the system do (a full disk, a closed
// pipe, /dev/full).
bool OutputWritten()
{
    static bool told = false;
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    if (!told) {
        told = true;
        WriteText(stderr, std::u16string(ProgramName) + u": Cannot write to standard output"
                              + (errno != 0 ? u": " + WithClosingPeriod(LastSystemError()) : std::u16string(u"."))
                              + u"\n");
    }
    return false;
}

// The exit status once standard output is written: a run whose output was lost
// is not a success.
int WithOutputWritten(int status)
{
    const bool quiet = status != ExitImported && status != ExitNotImported && status != ExitWarned;
    return OutputWritten() || quiet ? status : ExitError;
}

int RunCli(int argc, char *argv[])
{
    TCliOptions options;
    if (const auto error = ParseCliArguments(ProgramArguments(argc, argv), options))
        return UsageError(*error);
    if (options.Help) {
        WriteText(stdout, HelpText());
        return ExitImported;
    }
    if (options.Version) {
        WriteText(stdout, std::u16string(ProgramName) + u" " VELMORA_VERSION "\n");
        return ExitImported;
    }

    TCliSettings settings;
    settings.AssumeYes = options.Yes;
    settings.Quiet = options.Quiet;
    settings.Verbose = options.Verbose;
    settings.DryRun = options.DryRun;
    settings.Report = options.Report.has_value();
    settings.ReportToOutput = options.ReportToOutput();
    TCliHost host(settings);
    const std::u16string program = std::u16string(ProgramName) + u" " VELMORA_VERSION;

    std::u16string source, dest;
    std::optional<EError> noDefault;
    try {
        source = options.Source ? *options.Source : DefaultSourceFolder(host);
        dest = options.Dest ? *options.Dest : DefaultDestFolder(host);
    } catch (const EError &error) {
        noDefault = error;
    }
    if (!noDefault) {
        for (const std::u16string &path : {source, dest}) {
            if (HasEscapedBytes(path)) {
                host.ShowMessageBox(TMessageKind::Error, InvalidPathMessage(TrimControls(path)));
                return ExitUsage;
            }
        }
    }
    // The report never takes the place of a file the run reads or makes.
    if (options.Report && !options.Report->empty() && !options.ReportToOutput() && !noDefault) {
        if (const std::u16string refusal = ReportPathRefusal(*options.Report, source, dest); !refusal.empty())
            return UsageError(LineBreaksToLf(refusal));
    }
    // The report's file is made before the run (aside: it takes its place at
    // the end): a run of an hour is not to end without its report.
    TOutputFile reportFile;
    if (options.ReportToOutput()) {
        reportFile.OpenStandardOutput();
    } else if (options.Report) {
        std::u16string reason;
        if (options.Report->empty() || !reportFile.Open(*options.Report, reason)) {
            host.ShowError(ReportNotWrittenMessage(ShowEscapedBytes(*options.Report), reason), u"");
            return ExitError;
        }
    }
    TSelection ticked;
    ticked.fill(true);
    if (options.Only)
        ticked = *options.Only;
    if (noDefault) {
        host.ShowError(noDefault->Message(), noDefault->Context());
        TRunReport noRun = ReportOfNoRun(ticked, program, noDefault->Message(), noDefault->Context());
        return WriteReport(host, reportFile, options.Report.value_or(u""), noRun, ExitError);
    }

    TRunOptions runOptions;
    runOptions.DryRun = options.DryRun;
    runOptions.Program = program;
    CatchStopSignals();
    TRunResult result = RunImports(host, source, dest, ticked, [](std::u16string_view) {}, runOptions);

    if (options.DryRun) {
        LookAgain(result, host, source, dest, ticked, runOptions);
        if (result.Outcome != TRunOutcome::Stopped || result.FolderDeclined || !result.WouldStop.empty())
            host.Out(DryRunLines(result, ticked, host, ResolvedFolder(FolderOfText(dest)), settings));
    } else if (result.Outcome == TRunOutcome::Interrupted || result.Outcome == TRunOutcome::Failed) {
        host.Out(LineBreaksToLf(result.Summary));
    }
    // After an error or a stop: what became of the kinds that did not finish.
    if (result.Outcome == TRunOutcome::Interrupted || result.Outcome == TRunOutcome::Failed)
        host.Out(LineBreaksToLf(UnfinishedRunLines(result.Report)));
    const int exitStatus = WithOutputWritten(ExitStatus(result));
    const int status = options.Report ? WriteReport(host, reportFile, *options.Report, result.Report, exitStatus)
                                      : exitStatus;
    host.ClearLiveLine();
    return status;
}
}

int main(int argc, char *argv[]) { return WithOutputWritten(RunCli(argc, argv)); }
