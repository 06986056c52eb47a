// The import run of every front end: the checks before a run, the run itself
// through the run table, and the default folders. The standard library only.
#pragma once

#include "host/Host.h"
#include "run/RunReport.h"
#include "run/RunTable.h"

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

struct TRunResult
{
    TRunOutcome Outcome = TRunOutcome::Stopped;
    std::u16string Summary;      // one line per import that finished, each ended by "\r\n"
    bool AllImported = true;     // false when an import that ran returned false
    std::u16string StoppedLabel; // Interrupted: the label of the import that was stopped, if any
    bool FolderDeclined = false; // the operator declined to create the version-7 folder
    // A dry run: why the real run would stop before any import (the version-7
    // server running, the version-7 folder that could not be created), where the
    // dry run went on to read every source all the same; empty otherwise.
    std::u16string WouldStop;
    TRunReport Report;           // what each import did, every record left out, the warnings
};

struct TRunOptions
{
    // Only look: the checks, and each import into a temporary database; nothing
    // is written, and a missing destination folder is not created. What the
    // real run would find before it writes, the dry run finds too: a folder that
    // could not be created, a file that could not be made, too little room. A
    // check that would stop the real run before any import because of the
    // version-7 server or folder (TRunResult::WouldStop) is told, and the dry run
    // reads every source all the same.
    bool DryRun = false;
    // After a stop, show the summary box all the same (the window): after the
    // lines of the imports that finished, the import that was stopped (its
    // version-7 file left as it was), each ticked kind not run, and that the
    // operator stopped the run, in the summary and at the end of its details.
    // Else the run ends without it (the command line, which says what was
    // stopped), and the summary holds the lines of the imports that finished.
    bool SummaryAfterStop = false;
    // For the report: the program's name and version.
    std::u16string Program;
};

// The import run: the checks before the run, the lock on the destination
// folder, the ticked imports in the order of RunTable, the status line and the
// summary box (THost::ShowSummary, with the report's details). Errors never
// escape: they are shown by the host's general error display. A stop that was
// asked for ends the run; the summary of the imports that finished is in the
// result.
TRunResult RunImports(const THostParts &host, std::u16string_view sourceText, std::u16string_view destText,
                      const TSelection &ticked, const std::function<void(std::u16string_view)> &setStatus,
                      const TRunOptions &options = {});

// The checks before a run that ask nothing and read no data, in the run's order
// and with its messages: a running version-7 server, a blank folder text, a
// folder text that is not valid UTF-8, the same folder twice, a missing
// version-6 folder. False, the error shown in a box, when the run would stop at
// one of them. The run makes them again itself; a window makes them before it
// starts a run, so that their box comes over the window as it is.
bool CheckFoldersAtOnce(TSystemQueries &system, TOperator &op, std::u16string_view sourceText,
                        std::u16string_view destText);
// The same checks but the running server.
bool CheckFolderTexts(TOperator &op, std::u16string_view sourceText, std::u16string_view destText);
// The message of a running version-7 server.
inline constexpr std::u16string_view ServerRunningMessage =
    u"Version 7 is currently running. You must close it down before importing data.";

// Shows, with the host's general error display, what escaped a run that a
// window drove on a thread of its own (a thread that could not be started).
void ShowEscapedError(TOperator &host, std::exception_ptr escaped);

// The report of a run before it begins: every kind of the run table, the ticked
// ones not run yet.
TRunReport NewRunReport(const TSelection &ticked, std::u16string_view program, std::u16string_view sourceText,
                        std::u16string_view destText);

// Why the report of a run from sourceText into destText (the folder texts as
// given) may not be written at path: a file of the version-6 folder, which is
// only ever read; a version-7 database file of the destination folder, or a
// file beside it whose name begins with one (its journals, the files the
// imports make); either folder itself. The empty text where it may.
std::u16string ReportPathRefusal(std::u16string_view path, std::u16string_view sourceText,
                                 std::u16string_view destText);

// The error of a report that could not be written, with the system's reason:
// "Cannot write the report file "<path>": <reason>." The command line and both
// windows say it so.
std::u16string ReportNotWrittenMessage(std::u16string_view path, std::u16string_view reason);

// How a kind is named: by its label ("Player notes", as the command line's
// lines name it), or as the summary's lines do ("Player Notes imported").
enum class TKindNaming { Label, Summary };

// After a run that an error or a stop ended, what became of each ticked kind
// that did not finish: "<name> stopped: its version 7 file <file> was left as
// it was" (or "was not created", where no such file was there before),
// "<name> failed: ...", "<name> not run", each ended by "\r\n", and, after a
// stop, "The import was stopped by the operator.". The window's summary after
// a stop ends with them, and the command line's summary after an error or a
// stop.
std::u16string UnfinishedRunLines(const TRunReport &report, TKindNaming naming = TKindNaming::Label);

// The error that refuses a folder path holding bytes that are not UTF-8 (see
// DecodeUtf8Escaping), with those bytes shown as \xNN.
std::u16string InvalidPathMessage(std::u16string_view path);

// The default folder texts of the creation step: each read from the settings
// store, or built from a well-known folder. Raise EError for a value of the wrong
// type in the store.
std::u16string DefaultSourceFolder(TSystemQueries &host);
std::u16string DefaultDestFolder(TSystemQueries &host);
