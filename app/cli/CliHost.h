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

// How a question of the run was answered.
struct TAnsweredQuestion
{
    TAnswer Answer = TAnswer::No;
    TAnswerWay Way = TAnswerWay::NotATerminal;
};

class TCliHost : public TTerminalHost
{
public:
    explicit TCliHost(const TCliSettings &settings);

    TAnswer Ask(const TQuestion &question) override;
    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override;
    // "<label>: 1,204 read, 1,203 stored, 1 skipped (duplicate key)" on standard
    // error, in place of the progress line; with anything left out and no
    // --report, " (use --report FILE to list them)" after it.
    void ReportCounts(const TImportName &import, const TImportCounts &counts) override;
    // "<label>: 42%, 512,000 records, 85,300 records/s, 0:07 left" as the live line.
    void ReportProgress(const TImportProgress &progress) override;
    // With --verbose, SkippedLine on standard error.
    void ReportSkipped(const TSkippedRecord &record) override;
    // "Warning: <label>: <text>" on standard error, --quiet or not.
    void ReportWarning(const TImportName &import, std::u16string_view text) override;

    // The question to create the destination folder, when it was asked.
    const std::optional<TAnsweredQuestion> &FolderQuestion() const { return FFolderQuestion; }
    // The question to replace an import's destination file, by the kind of data.
    const std::map<std::u16string, TAnsweredQuestion> &ReplaceQuestions() const { return FReplaceQuestions; }

private:
    std::u16string FSkipKind; // the import whose skips are tallied
    TSkipReasons FSkips;
    std::optional<TAnsweredQuestion> FFolderQuestion;
    std::map<std::u16string, TAnsweredQuestion> FReplaceQuestions;
};

// A record left out, as --verbose tells it as it is met: "Ring games: left
// out: RingGames.xml line 5: duplicate key (A)"; a part of a record "...: part
// of a record left out: ...".
std::u16string SkippedLine(const TSkippedRecord &record);

// The progress line of an import: "<label>: 42%, 512,000 records, 85,300
// records/s, 0:07 left"; the parts not known yet are left out.
std::u16string ProgressLine(const TImportProgress &progress);

// The dry-run lines on standard output: a first line, then the version-7 folder
// when it does not exist, then for each selected kind whether it would be
// imported, its source and the records read, stored and skipped, its destination
// and whether it would be replaced, the answer to the question, and warnings.
std::u16string DryRunLines(const TRunResult &result, const TSelection &ticked, const TCliHost &host,
                           std::u16string_view destFolder, const TCliSettings &settings);
