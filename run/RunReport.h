// The report of a run: what each import did, every record it left out and why,
// and its warnings; as the JSON document of the command line's --report and as
// the details of the window's summary. The standard library only.
#pragma once

#include "host/Host.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What became of a kind in a run: not ticked; ticked but not reached (the run
// stopped or failed before it); or what its import did.
enum class TImportResult { NotSelected, NotRun, Imported, NotImported, Stopped, Failed };

// The reasons of the records an import left out, each with its count, in the
// order they were first met, and the parts of records left out (elements of a
// record that was stored all the same).
struct TSkipReasons
{
    std::vector<std::pair<std::u16string, std::int64_t>> Records;
    std::int64_t Parts = 0;

    void Add(const TSkippedRecord &record);
};

class TTempFile;

// The records an import left out, in the order met. The first ones, at most as
// many as the window's details list (RunReportDetails), are held in memory; the
// others wait in a temporary file (TTempFile), from which the report is written,
// so that an import that leaves out millions of records holds a thousand of
// them at most. Copies share the file until one of them adds to it. Not for two
// threads at once.
class TSkippedRecords
{
public:
    // The records held in memory at most, and the size of their texts in bytes.
    static constexpr std::size_t InMemory = 1000;
    static constexpr std::size_t InMemoryBytes = std::size_t(8) << 20;

    // Adds a record: in memory while the list holds fewer than InMemory and
    // mayHold (the run's report holds its first InMemory records over all its
    // imports), else in the file.
    void push_back(const TSkippedRecord &record, bool mayHold = true);
    // The records held in memory: the first ones.
    std::size_t HeldInMemory() const { return FFirst.size(); }
    std::size_t size() const { return FFirst.size() + FSpilled; }
    bool empty() const { return size() == 0; }
    // The reasons of the records, counted as they came.
    const TSkipReasons &Reasons() const { return FReasons; }

    // Goes through the records in order, reading those of the file as it comes
    // to them. Raises EError when the file cannot be read.
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TSkippedRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const TSkippedRecord *;
        using reference = const TSkippedRecord &;

        const TSkippedRecord &operator*() const;
        const TSkippedRecord *operator->() const { return &**this; }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return FIndex == other.FIndex; }
        bool operator!=(const const_iterator &other) const { return FIndex != other.FIndex; }

    private:
        friend class TSkippedRecords;
        const_iterator(const TSkippedRecords *list, std::size_t index);
        // Reads the record at FOffset of the file.
        void Load();
        // The next size bytes of the file, from FOffset.
        std::string_view Take(std::size_t size);

        const TSkippedRecords *FList = nullptr;
        std::size_t FIndex = 0;
        TSkippedRecord FRecord;     // the record of the file at FIndex
        std::uint64_t FOffset = 0;  // where the next record of the file starts
        std::string FBuffer;        // bytes of the file from FBufferAt
        std::uint64_t FBufferAt = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    struct TSpill;
    // The file, made for this list alone when it is shared or holds records of
    // another copy after this list's.
    TSpill &OwnSpill();

    std::vector<TSkippedRecord> FFirst;
    std::size_t FFirstBytes = 0;
    std::shared_ptr<TSpill> FSpill;
    std::size_t FSpilled = 0;           // the records of the file that are this list's
    std::uint64_t FSpilledBytes = 0;    // and their bytes, from the file's start
    TSkipReasons FReasons;
};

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

// The version of the report's form: the "reportVersion" of its JSON, which
// report.schema.json describes.
inline constexpr int RunReportVersion = 2;

// The report as one JSON document (UTF-8), indented, each record left out on a
// line of its own; report.schema.json describes its fields.
std::string RunReportJson(const TRunReport &report);
// The same document in pieces, each given to write in turn as it is made, so
// that a report of millions of records is never held whole.
void WriteRunReportJson(const TRunReport &report, const std::function<void(std::string_view)> &write);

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
