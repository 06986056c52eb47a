// The report of a run; see RunReport.h.
#include "run/RunReport.h"

#include "text/Error.h"
#include "host/TempFile.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "text/XmlText.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// "2026-12-14T18:07:31.250Z": the time in UTC, to the millisecond.
std::u16string IsoTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date(day);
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
    switch (import.Result) {
    case TImportResult::Imported:
        return u"";
    case TImportResult::NotSelected:
        return u"not selected";
    case TImportResult::NotRun:
        return report.FolderDeclined ? u"folder not created" : u"not run";
    case TImportResult::Stopped:
        return u"stopped";
    case TImportResult::Failed:
        return u"failed";
    case TImportResult::NotImported:
        break;
    }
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
        const std::int64_t ms = value.count() < 0 ? 0 : value.count();
        char text[32];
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
        Item();
        Text += bracket;
        FLevels.push_back({oneLine || (!FLevels.empty() && FLevels.back().OneLine), true});
        return *this;
    }
    TJson &Close(char bracket)
    {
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
        bool Empty;
    };

    void NewLine()
    {
        Text += '\n';
        Text.append(2 * FLevels.size(), ' ');
    }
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

// The records of the file, one after the other: the position (8 bytes), a byte
// of flags (1: in a file, 2: a whole record), then the import, the source, the
// reason and the detail, each as its length in UTF-16 code units (8 bytes; all
// ones for "as in the record before") and the code units, in the byte order of
// the machine: the file is read by the process that writes it.
struct TSkippedRecords::TSpill
{
    TTempFile File;
    TSkippedRecord Last;  // the record written last
    bool HasLast = false;
    std::string Bytes;    // reused for each record
};

namespace {
constexpr std::uint64_t SameAsBefore = ~std::uint64_t(0);
constexpr unsigned char InFileFlag = 1;
constexpr unsigned char RecordFlag = 2;

template <typename Number>
void AppendNumber(std::string &bytes, Number number)
{
    char raw[sizeof number];
    std::memcpy(raw, &number, sizeof number);
    bytes.append(raw, sizeof number);
}

void AppendText(std::string &bytes, const std::u16string &text, const std::u16string *before)
{
    if (before && *before == text) {
        AppendNumber(bytes, SameAsBefore);
        return;
    }
    AppendNumber(bytes, std::uint64_t(text.size()));
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(char16_t));
}

std::size_t TextBytes(const TSkippedRecord &record)
{
    return (record.Import.size() + record.Source.size() + record.Reason.size() + record.Detail.size())
           * sizeof(char16_t);
}
}

void TSkippedRecords::push_back(const TSkippedRecord &record, bool mayHold)
{
    FReasons.Add(record);
    const std::size_t bytes = TextBytes(record);
    if (mayHold && FSpilled == 0 && FFirst.size() < InMemory && FFirstBytes + bytes <= InMemoryBytes) {
        FFirst.push_back(record);
        FFirstBytes += bytes;
        return;
    }
    TSpill &spill = OwnSpill();
    std::string &out = spill.Bytes;
    out.clear();
    AppendNumber(out, record.Position);
    AppendNumber(out, static_cast<unsigned char>((record.InFile ? InFileFlag : 0) | (record.Record ? RecordFlag : 0)));
    const TSkippedRecord *before = spill.HasLast ? &spill.Last : nullptr;
    AppendText(out, record.Import, before ? &before->Import : nullptr);
    AppendText(out, record.Source, before ? &before->Source : nullptr);
    AppendText(out, record.Reason, before ? &before->Reason : nullptr);
    AppendText(out, record.Detail, before ? &before->Detail : nullptr);
    spill.File.Append(out);
    ReleaseLargeBuffer(out);
    spill.Last = record;
    spill.HasLast = true;
    ++FSpilled;
    FSpilledBytes = spill.File.Size();
}

void TRunReport::AddSkipped(TImportReport &import, const TSkippedRecord &record)
{
    std::size_t held = 0;
    for (const TImportReport &each : Imports)
        held += each.Skipped.HeldInMemory();
    import.Skipped.push_back(record, held < TSkippedRecords::InMemory);
}

TSkippedRecords::TSpill &TSkippedRecords::OwnSpill()
{
    if (FSpill && FSpill.use_count() == 1 && FSpill->File.Size() == FSpilledBytes)
        return *FSpill;
    auto own = std::make_shared<TSpill>();
    // This list's records of the file it shares.
    std::string piece;
    for (std::uint64_t at = 0; at < FSpilledBytes;) {
        piece.resize(std::size_t(std::min<std::uint64_t>(FSpilledBytes - at, std::uint64_t(1) << 20)));
        FSpill->File.Read(at, piece.data(), piece.size());
        own->File.Append(piece);
        at += piece.size();
    }
    FSpill = std::move(own);
    return *FSpill;
}

TSkippedRecords::const_iterator::const_iterator(const TSkippedRecords *list, std::size_t index)
    : FList(list), FIndex(index)
{
    if (FIndex >= FList->FFirst.size() && FIndex < FList->size())
        Load();
}

const TSkippedRecord &TSkippedRecords::const_iterator::operator*() const
{
    return FIndex < FList->FFirst.size() ? FList->FFirst[FIndex] : FRecord;
}

TSkippedRecords::const_iterator &TSkippedRecords::const_iterator::operator++()
{
    ++FIndex;
    if (FIndex >= FList->FFirst.size() && FIndex < FList->size())
        Load();
    return *this;
}

std::string_view TSkippedRecords::const_iterator::Take(std::size_t size)
{
    constexpr std::size_t Piece = std::size_t(64) << 10;
    if (FOffset < FBufferAt || FOffset + size > FBufferAt + FBuffer.size()) {
        FBufferAt = FOffset;
        FBuffer.resize(std::max(size, Piece));
        FBuffer.resize(FList->FSpill->File.Read(FOffset, FBuffer.data(), FBuffer.size()));
        if (FBuffer.size() < size)
            throw EError(u"The records left out could not be read back from their temporary file.");
    }
    const std::string_view bytes = std::string_view(FBuffer).substr(std::size_t(FOffset - FBufferAt), size);
    FOffset += size;
    return bytes;
}

void TSkippedRecords::const_iterator::Load()
{
    const auto number = [this](auto &value) { std::memcpy(&value, Take(sizeof value).data(), sizeof value); };
    const auto text = [&](std::u16string &value) {
        std::uint64_t length = 0;
        number(length);
        if (length == SameAsBefore)
            return;
        const std::string_view units = Take(std::size_t(length) * sizeof(char16_t));
        value.resize(std::size_t(length));
        std::memcpy(value.data(), units.data(), units.size());
    };
    number(FRecord.Position);
    unsigned char flags = 0;
    number(flags);
    FRecord.InFile = (flags & InFileFlag) != 0;
    FRecord.Record = (flags & RecordFlag) != 0;
    text(FRecord.Import);
    text(FRecord.Source);
    text(FRecord.Reason);
    text(FRecord.Detail);
    if (FBuffer.size() > (std::size_t(1) << 20) && FOffset >= FBufferAt + FBuffer.size())
        ReleaseLargeBuffer(FBuffer), FBufferAt = FOffset; // a long detail's bytes
}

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

std::string RunReportJson(const TRunReport &report)
{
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
    if (report.ExitStatus)
        json.Number(*report.ExitStatus);
    else
        json.Null();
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
        json.Name("whyNotImported");
        if (const std::u16string_view why = WhyNotImported(report, import); why.empty())
            json.Null();
        else
            json.String(why);
        json.Name("message");
        if (import.Message.empty())
            json.Null();
        else
            json.String(LineBreaksToLf(import.Message));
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
            json.Open('{', true);
            json.Name(record.InFile ? "file" : "table").String(record.Source);
            if (record.Position > 0)
                json.Name(record.InFile ? "line" : "rowid").Number(record.Position);
            json.Name("reason").String(record.Reason);
            json.Name("detail").String(record.Detail);
            json.Name("wholeRecord").Flag(record.Record);
            json.Close('}');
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
    flush();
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
        // Those of the records beyond the first ones are only counted: they are
        // not read back from their file.
        std::size_t shown = 0;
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
