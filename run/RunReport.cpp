// The run's report: the records left out counted over its imports, how it
// ended, and the texts people read of it.
#include "run/RunReport.h"

#include "text/TextUtil.h"
#include "text/Unicode.h"

// Gathers the records an import left out and turns the finished report into the texts shown to
// people. Records come in through AddSkipped while imports run; the text functions only read the
// report. The details are built from the count line of each import, which takes its reasons from
// the skipped records, and the outcome's name depends on the warnings as well as on how the run
// ended.
void TRunReport::AddSkipped(TImportReport &import, const TSkippedRecord &record)
{
    // Summed over all imports on each call, because the limit in memory is one for the run and not
    // one per import.
    std::size_t held = 0;
    for (const TImportReport &each : Imports)
        held += each.Skipped.HeldInMemory();
    import.Skipped.push_back(record, held < TSkippedRecords::InMemory);
}

std::u16string WhereText(const TSkippedRecord &record)
{
    std::u16string where = record.Source;
    if (record.Position > 0)
        where += (record.InFile ? u", line " : u", rowid ") + Ascii(std::to_string(record.Position));
    return where;
}

std::u16string CountText(const TImportCounts &counts, const TSkipReasons &reasons)
{
    std::u16string text = FormatCount(counts.Read) + u" read, " + FormatCount(counts.Stored) + u" stored, "
                          + FormatCount(counts.Skipped) + u" skipped";
    // Nothing skipped has no reason to name.
    if (counts.Skipped > 0) {
        text += u" (";
        if (reasons.Records.empty()) {
            text += u"duplicate key";
        } else if (reasons.Records.size() == 1) {
            text += reasons.Records.front().first;
        } else {
            bool first = true;
            for (const auto &[reason, count] : reasons.Records) {
                text += (first ? u"" : u", ") + reason + u": " + FormatCount(count);
                first = false;
            }
        }
        text += u')';
    }
    // Outside the test for skipped records, as parts can be left out of records that were stored:
    // "17 read, 17 stored, 0 skipped, 1 part of a record left out".
    if (reasons.Parts > 0)
        text += u", " + FormatCount(reasons.Parts)
                + (reasons.Parts == 1 ? u" part of a record left out" : u" parts of records left out");
    return text;
}

std::u16string CountLine(std::u16string_view label, const TImportCounts &counts, const TSkipReasons &reasons)
{
    return std::u16string(label) + u": " + CountText(counts, reasons);
}

std::u16string CountLine(const TImportReport &import)
{
    return CountLine(import.Label, import.Counts, import.Skipped.Reasons());
}

bool LeftOutAnything(const TImportCounts &counts, const TSkipReasons &reasons)
{
    return counts.Skipped > 0 || reasons.Parts > 0;
}

std::u16string RunReportDetails(const TRunReport &report, std::size_t maxRecords)
{
    std::u16string details;
    std::size_t listed = 0;
    std::size_t left = 0;
    for (const TImportReport &import : report.Imports) {
        // An import that did not read its source gets no line, and its warnings are not listed
        // here either.
        if (!import.Counted)
            continue;
        details += CountLine(import) + u"\r\n";
        for (const std::u16string &warning : import.Warnings)
            details += u"  Warning: " + warning + u"\r\n";
        // Those of the records beyond the first ones are only counted: they are
        // not read back from their file.
        std::size_t shown = 0;
        // The count listed runs on over all imports, while shown starts again for each. With a
        // limit of 20, imports of 15 and 12 records list 15 and 5, and the last line tells of 7
        // more.
        for (auto record = import.Skipped.begin(); listed < maxRecords && shown < import.Skipped.size();
             ++record, ++shown, ++listed) {
            details += u"  " + WhereText(*record) + u": " + record->Reason;
            if (!record->Detail.empty())
                details += u": " + record->Detail;
            details += u"\r\n";
        }
        left += import.Skipped.size() - shown;
    }
    if (left > 0)
        details += u"\u2026 and " + FormatCount(std::int64_t(left)) + u" more: Save report... lists them all\r\n";
    return details;
}

bool RunWarned(const TRunReport &report)
{
    for (const TImportReport &import : report.Imports)
        if (import.Result != TImportResult::NotSelected && !import.Warnings.empty())
            return true;
    return false;
}

std::u16string_view OutcomeName(const TRunReport &report)
{
    switch (report.Outcome) {
    case TRunOutcome::Completed:
        // Only a completed run is renamed by its warnings; a failed or stopped one keeps its plain
        // name.
        return RunWarned(report) ? u"completed with warnings" : u"completed";
    case TRunOutcome::Stopped:
        return u"stopped";
    case TRunOutcome::Failed:
        return u"failed";
    case TRunOutcome::Interrupted:
        return u"interrupted";
    }
    return u"stopped";
}
