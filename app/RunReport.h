// The report of a run: what each import did, every record it left out and why,
// and its warnings; as the JSON document of the command line's --report and as
// the details of the window's summary. The standard library only.
#pragma once

#include "host/Host.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What became of a kind in a run: not ticked; ticked but not reached (the run
// stopped or failed before it); or what its import did.
enum class TImportResult { NotSelected, NotRun, Imported, NotImported, Stopped, Failed };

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

// The report as one JSON document (UTF-8), indented, each record left out on a
// line of its own; the README describes its fields.
std::string RunReportJson(const TRunReport &report);

// The report as text for the details of the window's summary: each import's
// count line, its warnings, and the records it left out, at most maxRecords of
// them in all, then "and N more".
std::u16string RunReportDetails(const TRunReport &report, std::size_t maxRecords = 1000);

// The reasons of the records an import left out, each with its count, in the
// order they were first met, and the parts of records left out (elements of a
// record that was stored all the same).
struct TSkipReasons
{
    std::vector<std::pair<std::u16string, std::int64_t>> Records;
    std::int64_t Parts = 0;

    void Add(const TSkippedRecord &record);
};

// The counts of an import: "1,204 read, 1,203 stored, 1 skipped (duplicate key)".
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
