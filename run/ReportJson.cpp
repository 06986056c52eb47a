// The JSON document of a run's report, written in pieces as it is made.
#include "run/ReportJson.h"

#include "text/Json.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <cstdio>
#include <vector>

namespace {
// "2026-12-14T18:07:31.250Z": the time in UTC, to the millisecond.
std::u16string IsoTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // Rounds towards the earlier time, also before 1970, so the time of day worked out below is
    // never negative.
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date(day);
    // What is left after whole days is the time since midnight: 65,251,250 ms gives 18:07:31.250.
    const hh_mm_ss clock(ms - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), static_cast<long long>(clock.hours().count()),
                  static_cast<long long>(clock.minutes().count()), static_cast<long long>(clock.seconds().count()),
                  static_cast<long long>(clock.subseconds().count()));
    return Ascii(text);
}

// Why a kind was not imported; empty for one that was.
std::u16string_view WhyNotImported(const TRunReport &report, const TImportReport &import)
{
    // Every result but NotImported returns from here; that one goes on to the reason its import
    // may have told.
    switch (import.Result) {
    case TImportResult::Imported:
        return u"";
    case TImportResult::NotSelected:
        return u"not selected";
    case TImportResult::NotRun:
        // The declined folder is a fact of the whole run, so it explains each ticked kind that was
        // not reached.
        return report.FolderDeclined ? u"folder not created" : u"not run";
    case TImportResult::Stopped:
        return u"stopped";
    case TImportResult::Failed:
        return u"failed";
    case TImportResult::NotImported:
        break;
    }
    // The reason is optional: without one the general text at the end is used.
    if (import.NotImportedReason) {
        switch (*import.NotImportedReason) {
        case TNotImportedReason::SourceMissing:
            return u"source missing";
        case TNotImportedReason::DestinationKept:
            return u"destination kept";
        case TNotImportedReason::DestinationNotCreated:
            return u"destination not created";
        }
    }
    return u"not imported";
}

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
    return u"";
}

// A JSON writer for the report: strings quoted, numbers and flags as they are.
// Each member of an object or element of an array goes on a line of its own,
// indented by two spaces a level, except inside a container opened on one line.
class TJson
{
public:
    std::string Text;

    // Must be followed by one value or an Open: the flag set here makes the next Item skip its
    // comma and line break. A second Name straight after would come out on the same line with no
    // value between.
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
    // A number of seconds, to the millisecond.
    TJson &Seconds(std::chrono::milliseconds value)
    {
        Item();
        // The system clock can be set back during a run, which makes the difference negative.
        // Without the clamp -1250 ms would print as "-1.-250", which is not a JSON number.
        const std::int64_t ms = value.count() < 0 ? 0 : value.count();
        char text[32];
        // The fraction is padded to three digits: 5 ms gives 0.005 and 1250 ms gives 1.250.
        std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                      static_cast<long long>(ms % 1000));
        Text += text;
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
        // Run before the new level is pushed, so the container counts as an item of its parent and
        // is placed at the parent's indentation.
        Item();
        Text += bracket;
        // A container inside a one-line container is on one line too, whatever its own argument
        // says.
        FLevels.push_back({oneLine || (!FLevels.empty() && FLevels.back().OneLine), true});
        return *this;
    }
    TJson &Close(char bracket)
    {
        // Needs a matching Open. The level is popped before the line break, so the bracket lines
        // up with the line that opened it; an empty container closes at once, as "[]".
        const TLevel level = FLevels.back();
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
        // True until the first item is written; it decides whether a comma is due.
        bool Empty;
    };

    void NewLine()
    {
        Text += '\n';
        Text.append(2 * FLevels.size(), ' ');
    }
    // Called before each name, value and opening bracket, to put the comma and line break that
    // belong in front of it. A value after its name needs neither, and the outermost value has no
    // level to separate it in.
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

std::string RunReportJson(const TRunReport &report)
{
    // Goes through the writer in pieces, so both forms give the same bytes.
    std::string text;
    WriteRunReportJson(report, [&text](std::string_view piece) { text += piece; });
    return text;
}

void WriteRunReportJson(const TRunReport &report, const std::function<void(std::string_view)> &write)
{
    // The text made so far goes to write once it is this long.
    constexpr std::size_t Piece = std::size_t(1) << 20;
    TJson json;
    const auto flush = [&] {
        // The view given to write is valid only during the call, as the text is cleared right
        // after. The open levels stay in the writer, so the next piece goes on with the right
        // commas and indentation.
        write(json.Text);
        json.Text.clear();
    };
    json.Open('{');
    json.Name("reportVersion").Number(RunReportVersion);
    json.Name("program").String(report.Program);
    json.Name("source").String(report.Source);
    json.Name("destination").String(report.Dest);
    json.Name("sourcePath").String(report.SourcePath);
    json.Name("destinationPath").String(report.DestPath);
    json.Name("dryRun").Flag(report.DryRun);
    json.Name("started").String(IsoTime(report.Started));
    json.Name("ended").String(IsoTime(report.Ended));
    json.Name("durationSeconds")
        .Seconds(std::chrono::duration_cast<std::chrono::milliseconds>(report.Ended - report.Started));
    json.Name("outcome").String(OutcomeName(report));
    json.Name("exitStatus");
    // The member is written even without a status, as null, so a reader finds it in each report.
    if (report.ExitStatus)
        json.Number(*report.ExitStatus);
    else
        json.Null();
    json.Name("error");
    // The message decides: with an empty one the context is not written either.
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
        json.Name("whyNotImported");
        // An empty reason means the kind was imported, and is written as null.
        if (const std::u16string_view why = WhyNotImported(report, import); why.empty())
            json.Null();
        else
            json.String(why);
        json.Name("message");
        if (import.Message.empty())
            json.Null();
        else
            json.String(LineBreaksToLf(import.Message));
        // The three counts are left out altogether when the source was not read, rather than given
        // as zeros.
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
            // One line per record, however many fields it has.
            json.Open('{', true);
            json.Name(record.InFile ? "file" : "table").String(record.Source);
            // A position of 0 means it is not known, and then the member is missing.
            if (record.Position > 0)
                json.Name(record.InFile ? "line" : "rowid").Number(record.Position);
            json.Name("reason").String(record.Reason);
            json.Name("detail").String(record.Detail);
            json.Name("wholeRecord").Flag(record.Record);
            json.Close('}');
            // Checked only after a whole record, so a piece may be somewhat longer than the limit
            // of 1,048,576 bytes. Cutting in the middle of the array does no harm, since the next
            // comma depends on the levels and not on the text held.
            if (json.Text.size() >= Piece)
                flush();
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
    json.Text += '\n';
    // Sends what is left since the last full piece; for a small report this is the only call to
    // write.
    flush();
}
