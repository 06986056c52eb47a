// What the run and the imports tell whoever follows them while they go
// (TRunEvents): the counts, the progress, the records left out, the warnings,
// what a dry run found; and the records those events carry. The run's report
// listens to them; a window passes them on to its thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Which import an event is about: the kind of data (the run table's key, the
// import's identity) and its label (the text that names it to people).
struct TImportName
{
    std::u16string_view Kind;
    std::u16string_view Label;
};

// What one import did with its records: read from the source, stored, and left
// out (each with its reason, TSkippedRecord). Read = stored + skipped.
struct TImportCounts
{
    std::int64_t Read = 0;
    std::int64_t Stored = 0;
    std::int64_t Skipped = 0;
};

// A record (or an element of one) that an import read and did not store: where
// it stood in the source, and why.
struct TSkippedRecord
{
    std::u16string Kind;       // the kind of data
    std::u16string Import;     // the import's label
    std::u16string Source;     // the table ("Settings") or the file ("RingGames.xml")
    bool InFile = false;       // Position is a line of the file, not a rowid of the table
    std::int64_t Position = 0; // the rowid, or the line of the record's opening tag; 0 when not known
    std::u16string Reason;     // "duplicate key", "not used by version 7", ...
    std::u16string Detail;     // the key, or the property; may be empty
    bool Record = true;        // a whole record (counted as skipped), or only an element of one
};

// How far an import has come.
struct TImportProgress
{
    std::u16string_view Kind;
    std::u16string_view Label;
    double Fraction = -1;      // from 0 to 1; below 0 while not known
    std::int64_t Records = 0;  // read so far
    double Seconds = 0;        // since the import began its copy
};

// What a dry run found for one import.
struct TDryRunReport
{
    std::u16string Kind;
    std::u16string Label;
    std::u16string SourcePath;
    bool SourceFound = false;
    TImportCounts Counts;      // what the import would read, store and leave out
    std::u16string DestPath;
    bool DestExists = false;
    bool WouldImport = false;  // false when the source is missing or the destination is kept
};

// Why an import stored nothing, where the import itself knows it.
enum class TNotImportedReason {
    SourceMissing,        // its version-6 file is not there
    DestinationKept,      // the operator would not have its version-7 file replaced
    DestinationNotCreated // its new version-7 file could not be made
};

// What the run tells while it goes. A layer that passes the events on
// implements every one of them.
class TRunEvents
{
public:
    virtual ~TRunEvents() = default;

    // Told after each import that stored its data.
    virtual void ReportCounts(const TImportName &import, const TImportCounts &counts) = 0;
    // Told while an import copies, a few times a second at most.
    virtual void ReportProgress(const TImportProgress &progress) = 0;
    // Told of every record an import reads and leaves out.
    virtual void ReportSkipped(const TSkippedRecord &record) = 0;
    // Told what a dry run found for each import.
    virtual void ReportDryRun(const TDryRunReport &report) = 0;
    // Told of input that is probably not what the operator thinks; it changes
    // nothing of what is imported.
    virtual void ReportWarning(const TImportName &import, std::u16string_view text) = 0;
    // Told when an import ends without storing anything, and why: the reason,
    // and the text of the box that told the operator (empty when none did).
    virtual void ReportNotImported(const TImportName &import, TNotImportedReason reason,
                                   std::u16string_view message) = 0;
};

// Run events that nobody follows: each one let go.
class TIgnoredRunEvents : public TRunEvents
{
public:
    void ReportCounts(const TImportName &, const TImportCounts &) override {}
    void ReportProgress(const TImportProgress &) override {}
    void ReportSkipped(const TSkippedRecord &) override {}
    void ReportDryRun(const TDryRunReport &) override {}
    void ReportWarning(const TImportName &, std::u16string_view) override {}
    void ReportNotImported(const TImportName &, TNotImportedReason, std::u16string_view) override {}
};
