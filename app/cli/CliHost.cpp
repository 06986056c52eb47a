// What the command line tells during a run; see CliHost.h.
#include "app/cli/CliHost.h"

#include "host/FileSystem.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <cmath>
#include <cstdio>

namespace {
// "0:07", "12:34", "1:02:03".
std::u16string Duration(double seconds)
{
    // Rounding comes before the split into parts, so 59.6 seconds gives "1:00" and never "0:60".
    const long long total = std::llround(seconds);
    char text[32];
    // The hours appear only from 3600 seconds on: 3723 gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723
    // % 60 = 3, so "1:02:03".
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return Ascii(text);
}

// How a question was answered, and what it would be without --yes; a question
// the dry run did not ask, with what each answer would do.
std::u16string AnswerText(const TAnsweredQuestion &question, bool inputIsTerminal, std::u16string_view yesDoes,
                          std::u16string_view noDoes)
{
    // The way of answering picks the text. Only an answer typed on the terminal leaves the switch,
    // since only there does the text still depend on Yes or No.
    switch (question.Way) {
    case TAnswerWay::NotAsked:
        return u"the real run asks on the terminal: Yes " + std::u16string(yesDoes) + u", No (the default) "
               + std::u16string(noDoes);
    // What would happen without --yes depends on standard input: a terminal would be asked,
    // anything else would count as No.
    case TAnswerWay::YesOption:
        return inputIsTerminal ? u"Yes (--yes); without --yes: asked on the terminal"
                               : u"Yes (--yes); without --yes: No (standard input is not a terminal)";
    case TAnswerWay::NotATerminal:
        return u"No (standard input is not a terminal; --yes answers Yes)";
    case TAnswerWay::Terminal:
        break;
    }
    return question.Answer == TAnswer::Yes ? u"Yes (answered on the terminal)" : u"No (answered on the terminal)";
}
}

TCliHost::TCliHost(const TCliSettings &settings) : TTerminalHost(settings) {}

TAnswer TCliHost::Ask(const TQuestion &question)
{
    // The base class gets the answer; LastAnswerWay is read right after it, while it still tells
    // about this question.
    const TAnswer answer = TTerminalHost::Ask(question);
    switch (question.Kind) {
    case TQuestionKind::CreateDestFolder:
        FFolderQuestion = TAnsweredQuestion{answer, LastAnswerWay()};
        break;
    // The key is the question's Import, and DryRunLines looks it up by the report's Kind, so both
    // must hold the same text. A second question for the same import replaces the first answer.
    case TQuestionKind::ReplaceDestFile:
        FReplaceQuestions[question.Import] = TAnsweredQuestion{answer, LastAnswerWay()};
        break;
    }
    return answer;
}

void TCliHost::ShowSummary(std::u16string_view summary, std::u16string_view, const TReportToSave &)
{
    // A dry run imported nothing: its lines are written after the run instead.
    if (!Settings().DryRun)
        Out(LineBreaksToLf(summary));
}

void TCliHost::ReportSkipped(const TSkippedRecord &record)
{
    if (Settings().Verbose)
        ReplaceLiveLine(SkippedLine(record));
    // A record of another kind starts a new tally, so skips of an import that never came to
    // ReportCounts are not added to the next one's.
    if (record.Kind != FSkipKind) {
        FSkipKind = record.Kind;
        FSkips = {};
    }
    // Tallied with or without --verbose, because ReportCounts needs the reasons for its count
    // line.
    FSkips.Add(record);
}

void TCliHost::ReportCounts(const TImportName &import, const TImportCounts &counts)
{
    // Stays empty when the tally belongs to another import or there is none, as when this import
    // left nothing out.
    TSkipReasons reasons;
    if (import.Kind == FSkipKind)
        reasons = FSkips;
    // Reset before the early return below, so that a quiet or dry run also starts its next import
    // with an empty tally.
    FSkipKind.clear();
    FSkips = {};
    // A dry run tells its counts with the dry-run lines.
    if (Settings().Quiet || Settings().DryRun) {
        // No count line takes the place of the progress line here, so a dry run's last progress
        // has to be removed.
        ClearLiveLine();
        return;
    }
    std::u16string line = CountLine(import.Label, counts, reasons);
    if (!Settings().Report && LeftOutAnything(counts, reasons))
        line += u" (use --report FILE to list them)";
    ReplaceLiveLine(line);
}

void TCliHost::ReportProgress(const TImportProgress &progress)
{
    if (!Settings().Quiet)
        ShowLiveLine(ProgressLine(progress));
}

void TCliHost::ReportWarning(const TImportName &import, std::u16string_view text)
{
    // Never hidden by --quiet: it is about the data.
    Err(u"Warning: " + std::u16string(import.Label) + u": " + LineBreaksToLf(text) + u'\n');
}

std::u16string SkippedLine(const TSkippedRecord &record)
{
    std::u16string line = record.Import + (record.Record ? u": left out: " : u": part of a record left out: ")
                          + record.Source;
    // A position of 0 means there is none to tell, so the line names the source alone.
    if (record.Position > 0)
        line += (record.InFile ? u" line " : u" rowid ") + Ascii(std::to_string(record.Position));
    line += u": " + record.Reason;
    if (!record.Detail.empty())
        line += u" (" + record.Detail + u")";
    return line;
}

std::u16string ProgressLine(const TImportProgress &progress)
{
    std::u16string line = std::u16string(progress.Label) + u": ";
    // A negative fraction means the share is not known and no percentage is shown. Rounding down
    // keeps 0.999 at 99%, so 100% appears only at the end; a fraction above 1 is capped there.
    if (progress.Fraction >= 0)
        line += Ascii(std::to_string(int(std::floor(std::min(progress.Fraction, 1.0) * 100)))) + u"%, ";
    line += FormatCount(progress.Records) + (progress.Records == 1 ? u" record" : u" records");
    // A rate and a time left over a fraction of a second say nothing yet.
    if (progress.Seconds >= 0.5) {
        // The test above also keeps this division away from zero seconds.
        line += u", " + FormatCount(std::llround(double(progress.Records) / progress.Seconds)) + u" records/s";
        // Time left is the elapsed time scaled by what remains over what is done: 10 seconds at
        // 0.25 give 10 * 0.75 / 0.25 = 30, "0:30 left". The bounds keep out a division by zero and
        // a finished import; rounding up shows a last part of a second as "0:01".
        if (progress.Fraction > 0 && progress.Fraction < 1)
            line += u", " + Duration(std::ceil(progress.Seconds * (1 - progress.Fraction) / progress.Fraction)) + u" left";
    }
    return line;
}

// Joins the run's report with the answers the host kept in Ask, so it needs the very host the run
// used, after the run has ended.
std::u16string DryRunLines(const TRunResult &result, const TSelection &ticked, const TCliHost &host,
                           std::u16string_view destFolder, const TCliSettings &settings)
{
    const TRunReport &report = result.Report;
    const bool terminal = host.InputIsTerminal();
    std::u16string lines = u"Dry run: nothing was imported; the version 7 data folder is as it was.\n";
    // A check that would stop the real run before any import.
    bool stops = !result.WouldStop.empty();
    if (stops)
        lines += u"The real run would stop before any import: " + LineBreaksToLf(result.WouldStop) + u'\n';
    if (const auto &question = host.FolderQuestion()) {
        const bool declined = question->Answer != TAnswer::Yes;
        // Searching backwards from position 0 tests only whether the message begins with this
        // text. It relies on the exact wording of WouldStop: with another beginning, the folder
        // would be told as one that would be created.
        const bool notCreatable = !declined && result.WouldStop.rfind(u"Error creating folder path:", 0) == 0;
        // Must be settled before the loop below, which tells every import as not imported once the
        // run would stop. A folder that cannot be created needs nothing here, as its WouldStop
        // text has already set it.
        stops = stops || declined;
        lines += u"Version 7 data folder: " + std::u16string(destFolder) + u" does not exist: "
                 + (declined       ? u"it would NOT be created, and the run would stop before any import\n"
                    : notCreatable ? u"it could NOT be created, and the run would stop before any import\n"
                                   : u"it would be created\n");
        lines += u"  create it? "
                 + AnswerText(*question, terminal, u"creates it", u"stops the run before any import") + u'\n';
    }
    // The report and the selection are matched by index, so both must be in the order of a run.
    for (std::size_t i = 0; i < report.Imports.size() && i < ticked.size(); ++i) {
        const TImportReport &import = report.Imports[i];
        const TDryRunReport &found = import.DryRun;
        // Only the imports the run came to (it may have been stopped).
        if (!ticked[i] || found.SourcePath.empty())
            continue;
        // An import that would succeed by itself is still not imported when the whole run would
        // stop first.
        const bool imported = found.WouldImport && !stops;
        lines += import.Label + (imported ? u": would be imported\n" : u": would NOT be imported\n");
        lines += u"  source: " + found.SourcePath + (found.SourceFound ? u"\n" : u" (not found)\n");
        // Without this test, an import that never read its source would show counts of zero as if
        // it had found no records.
        if (import.Counted) {
            TSkipReasons reasons;
            // Tallied anew from the report, since the host drops its own tally at each
            // ReportCounts.
            for (const TSkippedRecord &record : import.Skipped)
                reasons.Add(record);
            std::u16string counts = CountText(import.Counts, reasons);
            if (!settings.Report && LeftOutAnything(import.Counts, reasons))
                counts += u" (use --report FILE to list them)";
            lines += u"  records: " + counts + u'\n';
        }
        // The frame looks at the destination only once it has found the source.
        const bool exists = found.SourceFound ? found.DestExists : FileExists(found.DestPath);
        lines += u"  destination: " + found.DestPath;
        if (!exists)
            lines += imported ? u" does not exist: it would be created\n" : u" does not exist\n";
        else
            lines += imported ? u" exists: it would be replaced\n" : u" exists: it would be kept\n";
        // No entry means the question never came up for this import, and then the line is left
        // out.
        const auto question = host.ReplaceQuestions().find(import.Kind);
        if (question != host.ReplaceQuestions().end())
            lines += u"  replace it? " + AnswerText(question->second, terminal, u"replaces it", u"keeps it") + u'\n';
        for (const std::u16string &warning : import.Warnings)
            lines += u"  warning: " + LineBreaksToLf(warning) + u'\n';
    }
    return lines;
}
