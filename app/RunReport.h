// The report of a run: what each import did, every record it left out and why,
// and its warnings; as the JSON document of the command line's --report and as
// the details of the window's summary. The standard library only.
#pragma once

#include "host/Host.h"

#include <string>
#include <string_view>
#include <vector>

enum class TImportResult { NotSelected, Imported, NotImported, Stopped, Failed };

struct TImportReport
{
    std::u16string Kind;        // the command line's name
    std::u16string Label;
    std::u16string SourceFile;
    std::u16string DestFile;
    TImportResult Result = TImportResult::NotSelected;
    bool Counted = false;       // the import read its source (Counts is what it did)
    TImportCounts Counts;
    std::vector<TSkippedRecord> Skipped;
    std::vector<std::u16string> Warnings;
    TDryRunReport DryRun;       // in a dry run: what was found
};

struct TRunReport
{
    std::u16string Program;     // "velmora7-import-cli 7.01"
    std::u16string Source;      // the folder texts as given
    std::u16string Dest;
    bool DryRun = false;
    std::u16string Outcome;     // "completed", "stopped", "failed", "interrupted"
    std::u16string ErrorMessage;
    std::u16string ErrorContext;
    std::vector<TImportReport> Imports; // one per kind, in the order of a run
};

// The report as one JSON document (UTF-8); the README describes its fields.
std::string RunReportJson(const TRunReport &report);

// The report as text for the details of the window's summary: each import's
// count line, its warnings, and the records it left out, at most maxRecords of
// them in all, then "and N more".
std::u16string RunReportDetails(const TRunReport &report, std::size_t maxRecords = 1000);

// The count line of an import: "Player notes: 1,204 read, 1,203 stored, 1
// skipped (duplicate key)"; with skips for other reasons, each reason with its
// count.
std::u16string CountLine(const TImportReport &import);

// "<table>, rowid <n>" or "<file>, line <n>" (the position left out when not known).
std::u16string WhereText(const TSkippedRecord &record);
