// The report of a run; see RunReport.h.
#include "app/RunReport.h"

#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "text/XmlText.h"

#include <map>

namespace {
std::u16string_view ResultName(TImportResult result)
{
    switch (result) {
    case TImportResult::NotSelected:
        return u"not selected";
    case TImportResult::Imported:
        return u"imported";
    case TImportResult::NotImported:
        return u"not imported";
    case TImportResult::Stopped:
        return u"stopped";
    case TImportResult::Failed:
        return u"failed";
    }
    return u"";
}

// A JSON writer for the report: strings quoted, numbers and flags as they are.
class TJson
{
public:
    std::string Text;

    TJson &Name(std::string_view name)
    {
        Separate();
        AppendJsonQuoted(Text, name);
        Text += ':';
        FFirst = true; // the value follows without a comma
        return *this;
    }
    TJson &String(std::u16string_view value)
    {
        Separate();
        AppendJsonQuoted(Text, Utf16ToUtf8(value));
        return *this;
    }
    TJson &Number(std::int64_t value)
    {
        Separate();
        Text += std::to_string(value);
        return *this;
    }
    TJson &Flag(bool value)
    {
        Separate();
        Text += value ? "true" : "false";
        return *this;
    }
    TJson &Null()
    {
        Separate();
        Text += "null";
        return *this;
    }
    TJson &Open(char bracket)
    {
        Separate();
        Text += bracket;
        FFirst = true;
        return *this;
    }
    TJson &Close(char bracket)
    {
        Text += bracket;
        FFirst = false;
        return *this;
    }

private:
    void Separate()
    {
        if (!FFirst)
            Text += ',';
        FFirst = false;
    }
    bool FFirst = true;
};
}

std::u16string WhereText(const TSkippedRecord &record)
{
    std::u16string where = record.Source;
    if (record.Position > 0)
        where += (record.InFile ? u", line " : u", rowid ") + Ascii(std::to_string(record.Position));
    return where;
}

std::u16string CountLine(const TImportReport &import)
{
    const TImportCounts &counts = import.Counts;
    std::u16string line = import.Label + u": " + FormatCount(counts.Read) + u" read, " + FormatCount(counts.Stored)
                          + u" stored, " + FormatCount(counts.Skipped) + u" skipped";
    // The reasons of the records left out, each with its count; a skip is a
    // repeated key unless said otherwise.
    std::map<std::u16string, std::int64_t> reasons;
    for (const TSkippedRecord &record : import.Skipped)
        if (record.Record)
            ++reasons[record.Reason];
    if (reasons.empty() || (reasons.size() == 1 && reasons.begin()->first == u"duplicate key"))
        return line + u" (duplicate key)";
    line += u" (";
    bool first = true;
    for (const auto &[reason, count] : reasons) {
        line += (first ? u"" : u", ") + FormatCount(count) + u' ' + reason;
        first = false;
    }
    return line + u')';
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
    json.Name("error");
    if (report.ErrorMessage.empty()) {
        json.Null();
    } else {
        json.Open('{');
        json.Name("message").String(report.ErrorMessage);
        json.Name("context").String(report.ErrorContext);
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
        if (import.Counted) {
            json.Name("read").Number(import.Counts.Read);
            json.Name("stored").Number(import.Counts.Stored);
            json.Name("skipped").Number(import.Counts.Skipped);
        }
        if (report.DryRun && import.Result != TImportResult::NotSelected) {
            json.Name("sourceFound").Flag(import.DryRun.SourceFound);
            json.Name("destinationExists").Flag(import.DryRun.DestExists);
            json.Name("wouldImport").Flag(import.DryRun.WouldImport);
        }
        json.Name("skippedRecords").Open('[');
        for (const TSkippedRecord &record : import.Skipped) {
            json.Open('{');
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
            json.String(warning);
        json.Close(']');
        json.Close('}');
    }
    json.Close(']');
    json.Close('}');
    return json.Text + '\n';
}

std::u16string RunReportDetails(const TRunReport &report, std::size_t maxRecords)
{
    std::u16string details;
    std::size_t listed = 0;
    std::size_t left = 0;
    for (const TImportReport &import : report.Imports) {
        if (!import.Counted)
            continue;
        details += CountLine(import) + u"\r\n";
        for (const std::u16string &warning : import.Warnings)
            details += u"  Warning: " + warning + u"\r\n";
        for (const TSkippedRecord &record : import.Skipped) {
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
