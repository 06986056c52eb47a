// The records an import left out and their reasons: the first ones in memory,
// the rest in a temporary file, gone through in the order they were met.
#pragma once

#include "contract/RunEvents.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The reasons of the records an import left out, each with its count, in the
// order they were first met, and the parts of records left out (elements of a
// record that was stored all the same).
struct TSkipReasons
{
    std::vector<std::pair<std::u16string, std::int64_t>> Records;
    std::int64_t Parts = 0;

    void Add(const TSkippedRecord &record);
};

class TTempFile;

// The records an import left out, in the order met. The first ones, at most as
// many as the window's details list (RunReportDetails), are held in memory; the
// others wait in a temporary file (TTempFile), from which the report is written,
// so that an import that leaves out millions of records holds a thousand of
// them at most. Copies share the file until one of them adds to it. Not for two
// threads at once.
class TSkippedRecords
{
public:
    // The records held in memory at most, and the size of their texts in bytes.
    static constexpr std::size_t InMemory = 1000;
    static constexpr std::size_t InMemoryBytes = std::size_t(8) << 20;

    // Adds a record: in memory while the list holds fewer than InMemory and
    // mayHold (the run's report holds its first InMemory records over all its
    // imports), else in the file.
    void push_back(const TSkippedRecord &record, bool mayHold = true);
    // The records held in memory: the first ones.
    std::size_t HeldInMemory() const { return FFirst.size(); }
    std::size_t size() const { return FFirst.size() + FSpilled; }
    bool empty() const { return size() == 0; }
    // The reasons of the records, counted as they came.
    const TSkipReasons &Reasons() const { return FReasons; }

    // Goes through the records in order, reading those of the file as it comes
    // to them. Raises EError when the file cannot be read.
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TSkippedRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const TSkippedRecord *;
        using reference = const TSkippedRecord &;

        const TSkippedRecord &operator*() const;
        const TSkippedRecord *operator->() const { return &**this; }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return FIndex == other.FIndex; }
        bool operator!=(const const_iterator &other) const { return FIndex != other.FIndex; }

    private:
        friend class TSkippedRecords;
        const_iterator(const TSkippedRecords *list, std::size_t index);
        // Reads the record at FOffset of the file.
        void Load();
        // The next size bytes of the file, from FOffset.
        std::string_view Take(std::size_t size);

        const TSkippedRecords *FList = nullptr;
        std::size_t FIndex = 0;
        TSkippedRecord FRecord;     // the record of the file at FIndex
        std::uint64_t FOffset = 0;  // where the next record of the file starts
        std::string FBuffer;        // bytes of the file from FBufferAt
        std::uint64_t FBufferAt = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    struct TSpill;
    // The file, made for this list alone when it is shared or holds records of
    // another copy after this list's.
    TSpill &OwnSpill();

    std::vector<TSkippedRecord> FFirst;
    std::size_t FFirstBytes = 0;
    std::shared_ptr<TSpill> FSpill;
    std::size_t FSpilled = 0;           // the records of the file that are this list's
    std::uint64_t FSpilledBytes = 0;    // and their bytes, from the file's start
    TSkipReasons FReasons;
};
