// The list of records left out: held in memory, then written to its file and
// read back from it in order.
#include "run/SkippedRecords.h"

#include "host/TempFile.h"
#include "text/Error.h"
#include "text/TextUtil.h"

#include <cstring>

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
