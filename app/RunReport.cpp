// The report of a run; see RunReport.h.
#include "app/RunReport.h"

#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "text/XmlText.h"

#include <vector>

namespace {
// These texts are the values of "result" in the JSON report, so changing one changes what readers
// of the report must look for.
std::u16string_view ResultName(TImportResult result)
{
    switch (result) {
    case TImportResult::NotSelected:
        return u"not selected";
    case TImportResult::NotRun:
        return u"not run";
    case TImportResult::Imported:
        return u"imported";
    case TImportResult::NotImported:
        return u"not imported";
    case TImportResult::Stopped:
        return u"stopped";
    case TImportResult::Failed:
        return u"failed";
    }
    // Reached only by a value that is none of the cases above.
    return u"";
}

// A JSON writer for the report: strings quoted, numbers and flags as they are.
// Each member of an object or element of an array goes on a line of its own,
// indented by two spaces a level, except inside a container opened on one line.
class TJson
{
public:
    // The text grows with each call and is complete JSON only once every Open has its Close.
    std::string Text;

    // Item puts the comma and line break in front of the name. The flag then makes the value's own
    // Item do nothing, so "name": value counts as one member. A value or an Open must follow.
    TJson &Name(std::string_view name)
    {
        Item();
        AppendJsonQuoted(Text, name);
        Text += ": ";
        FAfterName = true; // the value follows on the same line
        return *this;
    }
    TJson &String(std::u16string_view value)
    {
        Item();
        // Quoted, but with "/" as it is: paths are read by people too.
        FQuoted.clear();
        AppendJsonQuoted(FQuoted, Utf16ToUtf8(value));
        // An escape is copied as a pair, so its second character is never taken for the start of
        // another. Quoted text a\/b comes out as a/b, while \\\/ comes out as \\/, because the
        // first two backslashes belong together.
        for (std::size_t i = 0; i < FQuoted.size(); ++i) {
            if (FQuoted[i] == '\\' && i + 1 < FQuoted.size()) {
                if (FQuoted[i + 1] != '/')
                    Text += '\\';
                Text += FQuoted[++i];
            } else {
                Text += FQuoted[i];
            }
        }
        return *this;
    }
    TJson &Number(std::int64_t value)
    {
        Item();
        Text += std::to_string(value);
        return *this;
    }
    TJson &Flag(bool value)
    {
        Item();
        Text += value ? "true" : "false";
        return *this;
    }
    TJson &Null()
    {
        Item();
        Text += "null";
        return *this;
    }
    TJson &Open(char bracket, bool oneLine = false)
    {
        // Item runs before the new level is pushed, so the container counts as an item of its
        // parent.
        Item();
        Text += bracket;
        // One-line layout is inherited: anything opened inside a one-line container stays on that
        // line too.
        FLevels.push_back({oneLine || (!FLevels.empty() && FLevels.back().OneLine), true});
        return *this;
    }
    // Needs an Open not yet closed, since it takes the last level unchecked. The bracket must fit
    // the one opened; it is not compared.
    TJson &Close(char bracket)
    {
        const TLevel level = FLevels.back();
        // The level goes before NewLine so that the bracket lines up with the parent's items. An
        // empty container gets no line break and is written as [] or {}.
        FLevels.pop_back();
        if (!level.Empty && !level.OneLine)
            NewLine();
        Text += bracket;
        return *this;
    }

private:
    struct TLevel
    {
        bool OneLine;
        bool Empty;
    };

    void NewLine()
    {
        Text += '\n';
        Text.append(2 * FLevels.size(), ' ');
    }
    // Runs before every name, value and opening bracket. In an array the first item gets a line
    // break only and the second a comma first; on one line the second gets ", " instead. Outside
    // all containers nothing is added.
    void Item()
    {
        if (FAfterName) {
            FAfterName = false;
            return;
        }
        if (FLevels.empty())
            return;
        TLevel &level = FLevels.back();
        if (!level.Empty)
            Text += level.OneLine ? ", " : ",";
        level.Empty = false;
        if (!level.OneLine)
            NewLine();
    }

    std::vector<TLevel> FLevels;
    bool FAfterName = false;
    std::string FQuoted;
};
}

// Parts of records are only counted, without their reasons. Whole records are counted by reason in
// the order in which each reason first appeared, which is the order CountText prints.
void TSkipReasons::Add(const TSkippedRecord &record)
{
    if (!record.Record) {
        ++Parts;
        return;
    }
    for (auto &[reason, count] : Records) {
        if (reason == record.Reason) {
            ++count;
            return;
        }
    }
    Records.emplace_back(record.Reason, 1);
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
                          + FormatCount(counts.Skipped) + u" skipped (";
    // The bracket has three forms. With no reason recorded it names the duplicate key, as in "10
    // read, 8 stored, 2 skipped (duplicate key)". A single reason stands without a count, and
    // several are each followed by their own, as in "a: 1, b: 1".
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
    // Parts stand outside the bracket because they are tallied apart from the skipped records.
    if (reasons.Parts > 0)
        text += u", " + FormatCount(reasons.Parts)
                + (reasons.Parts == 1 ? u" part of a record left out" : u" parts of records left out");
    return text;
}

std::u16string CountLine(std::u16string_view label, const TImportCounts &counts, const TSkipReasons &reasons)
{
    return std::u16string(label) + u": " + CountText(counts, reasons);
}

// Tallies the reasons afresh from the list of skipped records, for callers that hold a whole
// report and no TSkipReasons.
std::u16string CountLine(const TImportReport &import)
{
    TSkipReasons reasons;
    for (const TSkippedRecord &record : import.Skipped)
        reasons.Add(record);
    return CountLine(import.Label, import.Counts, reasons);
}

// True also when no record was skipped but a part of one was left out.
bool LeftOutAnything(const TImportCounts &counts, const TSkipReasons &reasons)
{
    return counts.Skipped > 0 || reasons.Parts > 0;
}

std::string RunReportJson(const TRunReport &report)
{
    TJson json;
    json.Open('{');
    json.Name("program").String(report.Program);
    json.Name("source").String(report.Source);
    json.Name("destination").String(report.Dest);
    json.Name("dryRun").Flag(report.DryRun);
    json.Name("outcome").String(report.Outcome);
    // The member is always written: null when the message is empty, otherwise an object. A context
    // without a message is therefore not reported.
    json.Name("error");
    if (report.ErrorMessage.empty()) {
        json.Null();
    } else {
        json.Open('{');
        json.Name("message").String(LineBreaksToLf(report.ErrorMessage));
        json.Name("context").String(LineBreaksToLf(report.ErrorContext));
        json.Close('}');
    }
    json.Name("imports").Open('[');
    for (const TImportReport &import : report.Imports) {
        json.Open('{');
        json.Name("kind").String(import.Kind);
        json.Name("label").String(import.Label);
        json.Name("sourceFile").String(import.SourceFile);
        json.Name("destinationFile").String(import.DestFile);
        json.Name("result").String(ResultName(import.Result));
        // An import that was not counted has no such members at all, so a reader can tell "not
        // counted" from a count of 0.
        if (import.Counted) {
            json.Name("read").Number(import.Counts.Read);
            json.Name("stored").Number(import.Counts.Stored);
            json.Name("skipped").Number(import.Counts.Skipped);
        }
        // Written only in a dry run, and only for the kinds that were selected.
        if (report.DryRun && import.Result != TImportResult::NotSelected) {
            json.Name("sourceFound").Flag(import.DryRun.SourceFound);
            json.Name("destinationExists").Flag(import.DryRun.DestExists);
            json.Name("wouldImport").Flag(import.DryRun.WouldImport);
        }
        json.Name("skippedRecords").Open('[');
        for (const TSkippedRecord &record : import.Skipped) {
            // Each skipped record takes one line, however many members it has. InFile decides the
            // names: "file" and "line", or "table" and "rowid".
            json.Open('{', true);
            json.Name(record.InFile ? "file" : "table").String(record.Source);
            if (record.Position > 0)
                json.Name(record.InFile ? "line" : "rowid").Number(record.Position);
            json.Name("reason").String(record.Reason);
            json.Name("detail").String(record.Detail);
            json.Name("wholeRecord").Flag(record.Record);
            json.Close('}');
        }
        json.Close(']');
        json.Name("warnings").Open('[');
        for (const std::u16string &warning : import.Warnings)
            json.String(LineBreaksToLf(warning));
        json.Close(']');
        json.Close('}');
    }
    json.Close(']');
    json.Close('}');
    return json.Text + '\n';
}

// The limit holds for the skipped records of all imports together; count lines and warnings are
// not limited. With maxRecords 3 and two imports that skipped 2 and 4, the first lists 2, the
// second 1, and the text ends with "and 3 more".
std::u16string RunReportDetails(const TRunReport &report, std::size_t maxRecords)
{
    std::u16string details;
    std::size_t listed = 0;
    std::size_t left = 0;
    for (const TImportReport &import : report.Imports) {
        // An import that was not counted adds no lines, and its records do not enter the "more"
        // figure.
        if (!import.Counted)
            continue;
        details += CountLine(import) + u"\r\n";
        for (const std::u16string &warning : import.Warnings)
            details += u"  Warning: " + warning + u"\r\n";
        for (const TSkippedRecord &record : import.Skipped) {
            // The loop goes on past the limit so that the remaining records are still counted.
            if (listed == maxRecords) {
                ++left;
                continue;
            }
            ++listed;
            details += u"  " + WhereText(record) + u": " + record.Reason;
            if (!record.Detail.empty())
                details += u": " + record.Detail;
            details += u"\r\n";
        }
    }
    if (left > 0)
        details += u"and " + FormatCount(std::int64_t(left)) + u" more\r\n";
    return details;
}
