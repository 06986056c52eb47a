// The report of a run: what each import did, every record it left out and why,
// and its warnings, with the texts people read of it (the count lines and the
// details of the window's summary). The JSON document of the command line's
// --report is written by ReportJson. The standard library only.
#pragma once

#include "contract/RunEvents.h"
#include "run/SkippedRecords.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What became of a kind in a run: not ticked; ticked but not reached (the run
// stopped or failed before it); or what its import did.
enum class TImportResult { NotSelected, NotRun, Imported, NotImported, Stopped, Failed };

// How a run ended.
enum class TRunOutcome {
    Completed,   // every ticked import ran (or none was ticked)
    Stopped,     // a check before the imports ended the run
    Failed,      // an error ended the run and was shown by the general error display
    Interrupted, // a stop was asked for (RequestStop); the import running was dropped
};
struct TRunReport;
// True when an import of the run warned about its data (a version-6 file that
// looked damaged or held no record, a private copy read, rights not given
// back): a run that completed so is not a clean success.
bool RunWarned(const TRunReport &report);
// How the run ended, as the report names it: "completed", "completed with
// warnings" (RunWarned), "stopped", "failed", "interrupted".
std::u16string_view OutcomeName(const TRunReport &report);

struct TImportReport
{
    std::u16string Kind;        // the command line's name
    std::u16string Label;
    std::u16string SourceFile;
    std::u16string DestFile;
    TImportResult Result = TImportResult::NotSelected;
    bool DestExisted = false;   // its version-7 file was there when the import began
    bool Counted = false;       // the import read its source (Counts is what it did)
    TImportCounts Counts;
    TSkippedRecords Skipped;
    std::vector<std::u16string> Warnings;
    TDryRunReport DryRun;       // in a dry run: what was found
    // NotImported: why, where the import told it.
    std::optional<TNotImportedReason> NotImportedReason;
    // What the operator was told of why it was not imported (the box's text), or
    // the error that ended the run while it ran; empty when nothing was.
    std::u16string Message;
};

struct TRunReport
{
    // Adds a record left out by the import: the first InMemory records of the
    // run, over all its imports, are held in memory, as many as the window's
    // details list; the others go to their import's file.
    void AddSkipped(TImportReport &import, const TSkippedRecord &record);

    std::u16string Program;     // "velmora7-import-cli 7.01"
    std::u16string Source;      // the folder texts as given
    std::u16string Dest;
    std::u16string SourcePath;  // and as absolute paths (empty when no text was given)
    std::u16string DestPath;
    bool DryRun = false;
    std::chrono::system_clock::time_point Started; // when the run began, and ended
    std::chrono::system_clock::time_point Ended;
    TRunOutcome Outcome = TRunOutcome::Stopped;
    bool FolderDeclined = false; // the version-7 folder was not created: no import ran
    std::optional<int> ExitStatus; // the command line's exit status
    std::u16string ErrorMessage;
    std::u16string ErrorContext;
    std::vector<TImportReport> Imports; // one per kind, in the order of a run
};

// The report as text for the details of the window's summary: each import's
// count line, its warnings, and the records it left out, at most maxRecords of
// them in all (what a screen holds with the rest of the box), then "… and N
// more: Save report... lists them all".
inline constexpr std::size_t DetailRecords = 20;
std::u16string RunReportDetails(const TRunReport &report, std::size_t maxRecords = DetailRecords);

// The counts of an import: "1,204 read, 1,203 stored, 1 skipped (duplicate key)",
// or "17 read, 17 stored, 0 skipped" when nothing was skipped.
// The skips are a repeated key unless a reason says otherwise; one reason is
// named alone, several each with its count ("8 skipped (property not used by
// version 7: 7, duplicate key: 1)"); parts of records left out follow (", 2
// parts of records left out").
std::u16string CountText(const TImportCounts &counts, const TSkipReasons &reasons);
// The count line of an import: its label, ": " and its CountText.
std::u16string CountLine(const TImportReport &import);
std::u16string CountLine(std::u16string_view label, const TImportCounts &counts, const TSkipReasons &reasons);
// True when an import left out anything, a record or a part of one.
bool LeftOutAnything(const TImportCounts &counts, const TSkipReasons &reasons);

// "<table>, rowid <n>" or "<file>, line <n>" (the position left out when not known).
std::u16string WhereText(const TSkippedRecord &record);
