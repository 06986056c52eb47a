// What an import is to the frame (TImportFrame, TBuildSettings) and what its
// copy step tells while it works (TImportContext): the records read, stored and
// left out, the progress and the warnings.
#pragma once

#include "contract/RunEvents.h"
#include "host/FileSystem.h"
#include "import/SQLite3Wrap.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// SQLite's own page cache, in KiB.
inline constexpr int DefaultCacheKiB = 2000;

// How an import's new database is built, chosen for its kind by measurement
// (bench/run, whose README gives the figures): the size of its pages, which the
// file keeps and every SQLite reads, and the page cache of the connection that
// builds it, which nothing keeps. Neither changes a row: only how fast they are
// stored. Pages of 16 or 64 KiB take fewer writes than SQLite's 4 KiB. The
// cache is for a key index filled in no order, which wants a large one once
// it outgrows it (64 MiB stored ten million rows up to half again as fast as 16
// MiB, and stays well within the memory an import may take); keys that come in
// their order only add to the end of the index, and SQLite's own cache serves
// them best (UseCacheForKeys). A table filled in its rowid order, with large
// rows, is fastest with SQLite's own in any case.
struct TBuildSettings
{
    int PageSize = 4096; // SQLite's default
    int CacheKiB = DefaultCacheKiB;
};

// What one import gives the frame that all eight share.
struct TImportFrame
{
    // The kind of data: its key, by which the run, its report and the command
    // line know it ("ring").
    std::u16string Kind;
    std::u16string SourceFile;
    // Shown, followed by the source path, when the source file is missing; empty
    // for the imports that say nothing then.
    std::u16string MissingSourceMessage;
    std::u16string DestFile;
    // Executed after the Meta table statements, in this order.
    std::vector<std::u16string> CreationStatements;
    // The kind of data, as the counts and the errors name it.
    std::u16string Label;
    TBuildSettings Build;

    TImportName Name() const { return {Kind, Label}; }
};

// While set, every import builds its database with these settings instead of
// its own: the benchmarks measure other settings so, to choose each kind's.
void MeasureWithBuildSettings(std::optional<TBuildSettings> settings);
// The settings an import's database is built with: its kind's, or those a
// benchmark measures.
TBuildSettings BuildSettingsOf(const TImportFrame &frame);

// What a copy step tells while it works: the records it reads, stores and leaves
// out (each with where it stood and why), how far it has come, and warnings. The
// frame gives every copy step one.
class TImportContext
{
public:
    TImportContext(TRunEvents &events, const TImportFrame &frame, TCopyPlace copyPlace = {});

    TImportCounts Counts;
    // Where a copy step may make a private copy of its version-6 file
    // (TSourceDatabase), in a private folder of its own.
    const TCopyPlace &CopyPlace() const { return FCopyPlace; }
    TRunEvents &Events() const { return *FEvents; }
    // Sends what the context tells to events in place of the run's, and gives
    // back those it told before: while a copy reads its file on a thread of its
    // own, that thread's record of them (FileCopy.h).
    TRunEvents *DivertEvents(TRunEvents *events) { return std::exchange(FEvents, events); }
    const std::u16string &Label() const { return FFrame.Label; }
    const std::u16string &SourceFile() const { return FFrame.SourceFile; }

    // The size of the source in the units that Advance counts (rows, bytes).
    void SetTotal(std::int64_t total) { FTotal = total; }
    std::int64_t Total() const { return FTotal; }
    // Tells the host that the copy begins.
    void Start() { Report(0); }
    // How much of the source is read; the host hears of it a few times a second.
    void Advance(std::int64_t done);
    // Tells the host once more that the copy is complete.
    void Finish();

    // Records a record (or only an element of one) that is not stored.
    void Skip(std::u16string_view source, bool inFile, std::int64_t position, std::u16string_view reason,
              std::string_view detail, bool record = true);
    // The settings the new database is built with: its kind's, or those a
    // benchmark measures.
    TBuildSettings Build() const;

    // What Skip tells of it, without counting it.
    TSkippedRecord Skipped(std::u16string_view source, bool inFile, std::int64_t position, std::u16string_view reason,
                           std::string_view detail, bool record = true) const;
    void Warn(std::u16string_view text);

private:
    void Report(double fraction);

    TRunEvents *FEvents;
    const TImportFrame &FFrame;
    TCopyPlace FCopyPlace;
    std::int64_t FTotal = 0;
    std::uint32_t FAdvanced = 0;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastReport;
};

// TSQLite3Statement::NextRow, counting the row read. Raises TStopRequested when
// the run was asked to stop.
bool NextRow(TSQLite3Statement &query, TImportContext &context);

// Gives the destination's connection the page cache for the keys it is about
// to store: the import's own (TBuildSettings) for keys in no order, SQLite's own
// for keys that come in their order. Where the number of rows is known, the
// import's cache is taken only as far as their key index needs
// (CacheForRows): a cache larger than the index costs the memory it fills and
// saves nothing.
void UseCacheForKeys(TSQLite3Database &dest, const TImportContext &context, bool keysInOrder,
                     std::int64_t rows = 0);

// The page cache, in KiB, for a key index of that many rows filled in no order,
// at most cacheKiB: about 64 bytes a row (a key index of names takes 20 to 30;
// the rest is room for longer keys and for the table's pages written beside
// it), and no less than 16 MiB.
int CacheForRows(std::int64_t rows, int cacheKiB);
