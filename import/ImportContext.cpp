// The import context: the counts, progress and records left out of one copy
// step, and the build settings of its kind.
#include "import/ImportContext.h"

#include "text/Unicode.h"

#include <algorithm>

namespace {
// The settings a benchmark measures in place of the imports' own.
std::optional<TBuildSettings> MeasuredBuild;

// The host hears of the progress at most this often.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
}

void MeasureWithBuildSettings(std::optional<TBuildSettings> settings) { MeasuredBuild = settings; }

// A measured setting replaces the frame's page size and cache together, so the two sources are
// never mixed.
TBuildSettings BuildSettingsOf(const TImportFrame &frame) { return MeasuredBuild.value_or(frame.Build); }

// The frame is held by reference and must outlive the context. The last report starts at the start
// time, so an Advance within the first 100 ms reports nothing.
TImportContext::TImportContext(TRunEvents &events, const TImportFrame &frame, TCopyPlace copyPlace)
    : FEvents(&events), FFrame(frame), FCopyPlace(std::move(copyPlace)), FStart(std::chrono::steady_clock::now()),
      FLastReport(FStart)
{
}

void TImportContext::Report(double fraction)
{
    const auto now = std::chrono::steady_clock::now();
    FLastReport = now;
    FEvents->ReportProgress({FFrame.Kind, FFrame.Label, fraction, Counts.Read, std::chrono::duration<double>(now - FStart).count()});
}

// The mask lets calls 1, 1025, 2049 and so on through to the clock, and the wrap of the unsigned
// counter keeps that spacing.
void TImportContext::Advance(std::int64_t done)
{
    // The clock is read for one call in a thousand: a row takes microseconds.
    if ((++FAdvanced & 1023) != 1 || std::chrono::steady_clock::now() - FLastReport < ProgressInterval)
        return;
    // Without a positive total the fraction is -1; otherwise it is capped at 1, even if done runs
    // past the total.
    Report(FTotal > 0 ? std::min(1.0, double(done) / double(FTotal)) : -1);
}

// Goes round the throttle in Advance, so the last count is reported however recent the previous
// report was.
void TImportContext::Finish() { Report(1); }

void TImportContext::Skip(std::u16string_view source, bool inFile, std::int64_t position, std::u16string_view reason,
                          std::string_view detail, bool record)
{
    // With record false only an element was dropped: it is reported, but the count of skipped
    // records stays.
    if (record)
        ++Counts.Skipped;
    FEvents->ReportSkipped(Skipped(source, inFile, position, reason, detail, record));
}

TSkippedRecord TImportContext::Skipped(std::u16string_view source, bool inFile, std::int64_t position,
                                       std::u16string_view reason, std::string_view detail, bool record) const
{
    TSkippedRecord skipped;
    skipped.Kind = FFrame.Kind;
    skipped.Import = FFrame.Label;
    skipped.Source = source;
    skipped.InFile = inFile;
    skipped.Position = position;
    skipped.Reason = reason;
    skipped.Detail = Utf8ToUtf16(detail);
    skipped.Record = record;
    return skipped;
}

TBuildSettings TImportContext::Build() const { return BuildSettingsOf(FFrame); }

int CacheForRows(std::int64_t rows, int cacheKiB)
{
    constexpr std::int64_t BytesPerRow = 64;
    constexpr std::int64_t SmallestKiB = 16384;
    // Dividing by 1024 first turns bytes into KiB: 1,000,000 rows give 976 * 64 = 62464, while
    // 100,000 give 6208, raised to 16384.
    const std::int64_t wanted = std::max(SmallestKiB, rows / 1024 * BytesPerRow);
    // The cap comes last, so a cacheKiB below 16384 wins over the minimum.
    return int(std::min<std::int64_t>(cacheKiB, wanted));
}

void UseCacheForKeys(TSQLite3Database &dest, const TImportContext &context, bool keysInOrder, std::int64_t rows)
{
    const int own = context.Build().CacheKiB;
    // A row count of 0 stands for unknown and takes the import's full cache.
    const int cache = keysInOrder ? DefaultCacheKiB : rows > 0 ? CacheForRows(rows, own) : own;
    // SQLite reads a negative cache_size as KiB and a positive one as pages, so the minus keeps
    // the size independent of the page size.
    dest.Execute(u"PRAGMA cache_size = -" + Ascii(std::to_string(cache)));
}

void TImportContext::Warn(std::u16string_view text) { FEvents->ReportWarning(FFrame.Name(), text); }

bool NextRow(TSQLite3Statement &query, TImportContext &context)
{
    // Checked before the step, so a stopped run counts no row it did not fetch.
    ThrowIfStopRequested();
    if (!query.NextRow())
        return false;
    ++context.Counts.Read;
    return true;
}
