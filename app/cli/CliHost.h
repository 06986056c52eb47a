// What the command line tells on its two streams during a run: the count line
// of each import with the reasons of what it left out, warnings, the live
// progress line on a terminal, the summary; and, for a dry run, what it found,
// written as the dry-run lines.
#pragma once

#include "run/ImportRun.h"
#include "app/cli/TerminalHost.h"

#include <map>
#include <optional>
#include <string>

struct TCliSettings
{
    bool AssumeYes = false; // --yes
    bool Quiet = false;     // --quiet: no count lines, warnings or progress
    bool DryRun = false;    // --dry-run: the summary is replaced by the dry-run lines
    bool Report = false;    // --report: the count lines need not point at it
};

// A question of the run and how it was answered.
struct TQuestion
{
    TAnswer Answer = TAnswer::No;
    TAnswerWay Way = TAnswerWay::NotATerminal;
};

class TCliHost : public TTerminalHost
{
public:
    explicit TCliHost(const TCliSettings &settings);

    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override;
    // "<label>: 1,204 read, 1,203 stored, 1 skipped (duplicate key)" on standard
    // error, in place of the progress line; with anything left out and no
    // --report, " (use --report FILE to list them)" after it.
    void ReportCounts(std::u16string_view label, const TImportCounts &counts) override;
    // "<label>: 42%, 512,000 records, 85,300 records/s, 0:07 left" as the live line.
    void ReportProgress(const TImportProgress &progress) override;
    void ReportSkipped(const TSkippedRecord &record) override;
    // "Warning: <label>: <text>" on standard error.
    void ReportWarning(std::u16string_view label, std::u16string_view text) override;
    void ReportDryRun(const TDryRunReport &report) override;

    // The question to create the destination folder, when it was asked.
    const std::optional<TQuestion> &FolderQuestion() const { return FFolderQuestion; }
    // The question to replace an import's destination file, by the import's label.
    const std::map<std::u16string, TQuestion> &ReplaceQuestions() const { return FReplaceQuestions; }

private:
    TCliSettings FSettings;
    std::u16string FSkipLabel; // the import whose skips are tallied
    TSkipReasons FSkips;
    std::optional<TQuestion> FFolderQuestion;
    std::optional<TQuestion> FLastReplaceQuestion;
    std::map<std::u16string, TQuestion> FReplaceQuestions;
};

// The host of the second look of a dry run, at the imports that the first one
// did not read because their destination would be kept (or the folder not
// created): every question answered Yes, nothing shown; the error that ends the
// run, if one does, kept.
class TSilentYesHost : public TSystemHost
{
public:
    std::u16string Error;

    bool SelectFolder(std::u16string_view, std::u16string &) override { return false; }
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;
    void ShowSummary(std::u16string_view, std::u16string_view, const TReportToSave &) override {}
};

// The progress line of an import: "<label>: 42%, 512,000 records, 85,300
// records/s, 0:07 left"; the parts not known yet are left out.
std::u16string ProgressLine(const TImportProgress &progress);

// The dry-run lines on standard output: a first line, then the version-7 folder
// when it does not exist, then for each selected kind whether it would be
// imported, its source and the records read, stored and skipped, its destination
// and whether it would be replaced, the answer to the question, and warnings.
std::u16string DryRunLines(const TRunReport &report, const TSelection &ticked, const TCliHost &host,
                           std::u16string_view destFolder, const TCliSettings &settings);
