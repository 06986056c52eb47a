// The copy of a version-6 XML file on two threads; see FileCopy.h.
//
// The reading side fills batches: the bytes of the records' values, and in
// their order the stores and the events it tells (through the context, whose
// events it records while the copy lasts). A few batches wait at most, so the
// memory held does not grow with the file. A record too large for a batch is
// handed over as it lies in the reading side's memory, which waits until it is
// stored: its values are then held once, not twice.
#include "import/FileCopy.h"

#include "text/TextUtil.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// A batch is handed over once it holds this many bytes or entries.
constexpr std::size_t BatchBytes = std::size_t(256) << 10;
constexpr std::size_t BatchEntries = 4096;
// Batches waiting to be stored, at most.
constexpr std::size_t WaitingBatches = 4;
// A record whose values take more than this is stored from where it lies.
constexpr std::size_t LargeRecord = std::size_t(1) << 20;

// Raised on the reading side when the storing side has ended the copy.
struct TCopyEnded
{
};
}

class TRecordPipe : public TRunEvents
{
public:
    TRecordPipe() : FFilling(NewBatch()) {}

    // The reading side.
    void Store(std::int64_t position, std::string_view key, std::span<const std::string_view> values);
    void Finish(std::exception_ptr error);

    // What the context tells on the reading side, kept in its order.
    void ReportCounts(const TImportName &import, const TImportCounts &counts) override
    {
        Tell([=](TRunEvents &events) { events.ReportCounts(import, counts); });
    }
    void ReportProgress(const TImportProgress &progress) override
    {
        Tell([=](TRunEvents &events) { events.ReportProgress(progress); });
    }
    void ReportSkipped(const TSkippedRecord &record) override
    {
        Tell([=](TRunEvents &events) { events.ReportSkipped(record); });
    }
    void ReportDryRun(const TDryRunReport &report) override
    {
        Tell([=](TRunEvents &events) { events.ReportDryRun(report); });
    }
    void ReportWarning(const TImportName &import, std::u16string_view text) override
    {
        Tell([import, text = std::u16string(text)](TRunEvents &events) { events.ReportWarning(import, text); });
    }
    void ReportNotImported(const TImportName &import, TNotImportedReason reason, std::u16string_view message) override
    {
        Tell([import, reason, message = std::u16string(message)](TRunEvents &events) {
            events.ReportNotImported(import, reason, message);
        });
    }

    // The storing side: stores everything the reading side hands over, in its
    // order, and tells the events to events; calls keysOutOfOrder once when
    // the keys turn out to come in no particular order. Returns the reading
    // side's error, if any, once it has finished.
    std::exception_ptr StoreAll(TSQLite3Statement &insert, TImportContext &context, const TRecordsSource &source,
                                TRunEvents &events, TImportCounts &counts, const std::function<void()> &keysOutOfOrder);
    // Ends the copy from the storing side: the reading side stops at its next
    // record or event.
    void End();

private:
    struct TEntry
    {
        std::int64_t Position = 0;
        std::size_t Key = 0;     // the span of the key
        std::size_t Values = 0;  // the first span of the values
        std::size_t Count = 0;   // the number of values
        std::function<void(TRunEvents &)> Tell; // an event, in place of a store
    };
    struct TBatch
    {
        std::string Bytes;
        // Where each key and value lies: in Bytes, or (a large record) in the
        // reading side's memory.
        std::vector<std::pair<std::size_t, std::size_t>> Spans;
        std::vector<std::string_view> Views;
        std::vector<TEntry> Entries;
        bool Large = false; // its one store's values are Views
        bool Last = false;
        std::exception_ptr Error;

        std::string_view Span(std::size_t span) const
        {
            return Large ? Views[span] : std::string_view(Bytes).substr(Spans[span].first, Spans[span].second);
        }
    };

    std::unique_ptr<TBatch> NewBatch();
    void Tell(std::function<void(TRunEvents &)> tell);
    // Hands the batch being filled over, waiting while too many wait.
    void HandOver();

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TBatch>> FWaiting;
    std::vector<std::unique_ptr<TBatch>> FSpare;
    std::unique_ptr<TBatch> FFilling;   // the reading side's
    bool FEnded = false;                // the storing side ended the copy
    std::uint64_t FLargeHandedOver = 0; // large records handed over, and stored
    std::uint64_t FLargeStored = 0;
};

std::unique_ptr<TRecordPipe::TBatch> TRecordPipe::NewBatch()
{
    std::unique_ptr<TBatch> batch;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (!FSpare.empty()) {
            batch = std::move(FSpare.back());
            FSpare.pop_back();
        }
    }
    return batch ? std::move(batch) : std::make_unique<TBatch>();
}

void TRecordPipe::HandOver()
{
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return FEnded || FWaiting.size() < WaitingBatches; });
    if (FEnded)
        throw TCopyEnded();
    FWaiting.push_back(std::move(FFilling));
    FChanged.notify_all();
    lock.unlock();
    FFilling = NewBatch();
}

void TRecordPipe::Tell(std::function<void(TRunEvents &)> tell)
{
    FFilling->Entries.push_back({0, 0, 0, 0, std::move(tell)});
    if (FFilling->Entries.size() >= BatchEntries)
        HandOver();
}

void TRecordPipe::Store(std::int64_t position, std::string_view key, std::span<const std::string_view> values)
{
    std::size_t size = key.size();
    for (const std::string_view value : values)
        size += value.size();
    if (size > LargeRecord) {
        // On its own, as it lies; the values stay where they are until stored.
        if (!FFilling->Entries.empty())
            HandOver();
        FFilling->Large = true;
        FFilling->Views.assign(1, key);
        FFilling->Views.insert(FFilling->Views.end(), values.begin(), values.end());
        FFilling->Entries.push_back({position, 0, 1, values.size(), {}});
        HandOver();
        std::unique_lock<std::mutex> lock(FMutex);
        const std::uint64_t ticket = ++FLargeHandedOver;
        FChanged.wait(lock, [&] { return FEnded || FLargeStored >= ticket; });
        if (FEnded)
            throw TCopyEnded();
        return;
    }
    TBatch &batch = *FFilling;
    const auto add = [&batch](std::string_view text) {
        batch.Spans.emplace_back(batch.Bytes.size(), text.size());
        batch.Bytes.append(text);
    };
    TEntry entry{position, batch.Spans.size(), batch.Spans.size() + 1, values.size(), {}};
    add(key);
    for (const std::string_view value : values)
        add(value);
    batch.Entries.push_back(std::move(entry));
    if (batch.Bytes.size() >= BatchBytes || batch.Entries.size() >= BatchEntries)
        HandOver();
}

void TRecordPipe::Finish(std::exception_ptr error)
{
    try {
        FFilling->Last = true;
        FFilling->Error = error;
        HandOver();
    } catch (const TCopyEnded &) {
        // The storing side has ended the copy: nothing more is wanted.
    }
}

void TRecordPipe::End()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FEnded = true;
    FChanged.notify_all();
}

std::exception_ptr TRecordPipe::StoreAll(TSQLite3Statement &insert, TImportContext &context,
                                         const TRecordsSource &source, TRunEvents &events, TImportCounts &counts,
                                         const std::function<void()> &keysOutOfOrder)
{
    // The keys are in no particular order once one in KeysOutOfOrder or more
    // comes before the key stored before it.
    constexpr std::int64_t KeysSeen = 256;
    constexpr std::int64_t KeysOutOfOrder = 16;
    std::int64_t keys = 0;
    std::int64_t outOfOrder = 0;
    bool ordered = true;
    std::string previousKey;
    for (;;) {
        std::unique_ptr<TBatch> batch;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FChanged.wait(lock, [this] { return !FWaiting.empty(); });
            batch = std::move(FWaiting.front());
            FWaiting.pop_front();
            FChanged.notify_all();
        }
        for (const TEntry &entry : batch->Entries) {
            if (entry.Tell) {
                entry.Tell(events);
                continue;
            }
            const std::string_view key = batch->Span(entry.Key);
            if (ordered) {
                outOfOrder += key < std::string_view(previousKey) ? 1 : 0;
                previousKey.assign(key);
                if (++keys >= KeysSeen && outOfOrder * KeysOutOfOrder > keys) {
                    ordered = false;
                    keysOutOfOrder();
                }
            }
            for (std::size_t i = 0; i < entry.Count; ++i)
                insert.BindUtf8Unowned(int(i) + 1, batch->Span(entry.Values + i));
            if (insert.StoreRow()) {
                ++counts.Stored;
            } else {
                ++counts.Skipped;
                events.ReportSkipped(
                    context.Skipped(source.Name, source.InFile, entry.Position, u"duplicate key", key));
            }
        }
        if (batch->Large) {
            const std::lock_guard<std::mutex> lock(FMutex);
            ++FLargeStored;
            FChanged.notify_all();
        }
        if (batch->Last)
            return batch->Error;
        batch->Bytes.clear();
        batch->Spans.clear();
        batch->Views.clear();
        batch->Entries.clear();
        batch->Large = false;
        ReleaseLargeBuffer(batch->Bytes);
        const std::lock_guard<std::mutex> lock(FMutex);
        FSpare.push_back(std::move(batch));
    }
}

void TRecordSink::Store(std::int64_t position, std::string_view key, std::span<const std::string_view> values)
{
    ++FCounts.Read;
    FPipe.Store(position, key, values);
}

void CopyRecords(TSQLite3Database &dest, std::u16string_view insertSql, TImportContext &context,
                 const TRecordsSource &source, const std::function<void(TRecordSink &)> &read)
{
    auto insert = dest.Prepare(insertSql);
    // SQLite's own page cache while the keys come in their order, the import's
    // once they do not.
    UseCacheForKeys(dest, context, true);
    dest.BeginTransaction();
    TRecordPipe pipe;
    TRecordSink sink(pipe, context.Counts);
    // The context's events go to the pipe while the reading side tells them;
    // its counts are the reading side's own until it has finished.
    struct TDiversion
    {
        TImportContext &Context;
        TRunEvents &Events;
        ~TDiversion() { Context.DivertEvents(&Events); }
    } diversion{context, *context.DivertEvents(&pipe)};
    TImportCounts stored;
    std::exception_ptr error;
    std::thread reading([&] {
        std::exception_ptr raised;
        try {
            read(sink);
        } catch (const TCopyEnded &) {
        } catch (...) {
            raised = std::current_exception();
        }
        pipe.Finish(raised);
    });
    try {
        error = pipe.StoreAll(*insert, context, source, diversion.Events, stored,
                              [&] { UseCacheForKeys(dest, context, false); });
    } catch (...) {
        error = std::current_exception();
        pipe.End();
    }
    reading.join();
    context.Counts.Stored += stored.Stored;
    context.Counts.Skipped += stored.Skipped;
    if (error)
        std::rethrow_exception(error);
    insert.reset();
    dest.Commit();
}
