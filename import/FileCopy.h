// The copy of a version-6 file's records into a version-7 table on two
// threads: one reads the file (the lines of an XML file, or the rows of a
// table) and builds the records, the copy's own stores them, so that reading
// and storing go on at once. Everything the reading side tells (its progress,
// the records and elements it leaves out, its warnings) is told from the
// storing side in its place among the stores, so the rows, the events and
// their order, and the counts are those of a copy on one thread.
#pragma once

#include "host/InputFile.h"
#include "import/ImportFrame.h"
#include "text/LineReader.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class TRecordPipe;

// Where the reading side hands over the records it finishes.
class TRecordSink
{
public:
    TRecordSink(TRecordPipe &pipe, TImportCounts &counts) : FPipe(pipe), FCounts(counts) {}
    TRecordSink(const TRecordSink &) = delete;
    TRecordSink &operator=(const TRecordSink &) = delete;

    // Counts a record as read and stores its values, bound to the insert's
    // parameters in their order (UTF-8 bytes, copied here). position tells
    // where it stood (the line of its opening tag, or its rowid), and key names
    // it when a repeated key leaves it out.
    void Store(std::int64_t position, std::string_view key, std::span<const std::string_view> values);
    void Store(std::int64_t position, std::string_view key, std::initializer_list<std::string_view> values)
    {
        Store(position, key, std::span<const std::string_view>(values.begin(), values.size()));
    }

private:
    TRecordPipe &FPipe;
    TImportCounts &FCounts; // the reading side's
};

// Where the records come from, as a record that a repeated key leaves out is
// reported: the file, by its line, or the table, by its rowid.
struct TRecordsSource
{
    std::u16string Name;
    bool InFile = true;
};

// Runs read(sink) on a thread of its own, which reads the records of source and
// stores them through the sink, and stores them here in one transaction of the
// destination through insertSql; the context tells the run what the reading
// side tells, in its order. An error raised on either side (a stop request
// among them) ends both, and is raised here once the reading side has
// finished; the transaction is then still open, for the frame to roll back.
// Commits once everything is stored.
void CopyRecords(TSQLite3Database &dest, std::u16string_view insertSql, TImportContext &context,
                 const TRecordsSource &source, const std::function<void(TRecordSink &)> &read);

// Copies the records of a version-6 XML file: the file is opened, then each
// line, in file order, goes to onLine, which stores the records it finishes
// through the sink (CopyRecords). The progress follows the bytes read.
// onLine takes either the whole line, onLine(line, lineNumber, sink), or the
// reader positioned at the line, onLine(lines, sink), and reads its parts
// itself (NextPart): a line of any length then costs only what onLine keeps
// of it. onLine runs on the reading thread: it may use the context, but none of
// the destination's objects.
template <typename OnLine>
void CopyFileLines(TSQLite3Database &dest, std::u16string_view sourcePath, std::u16string_view insertSql,
                   TImportContext &context, OnLine onLine)
{
    std::optional<TTextLineReader> lines(FileLines(sourcePath));
    context.SetTotal(lines->Size());
    CopyRecords(dest, insertSql, context, {context.SourceFile(), true}, [&](TRecordSink &sink) {
        if constexpr (std::is_invocable_v<OnLine &, TTextLineReader &, TRecordSink &>) {
            while (lines->NextLine()) {
                onLine(*lines, sink);
                context.Advance(lines->BytesRead());
            }
        } else {
            std::string_view line;
            while (lines->Next(line)) {
                onLine(line, lines->LineNumber(), sink);
                context.Advance(lines->BytesRead());
            }
        }
        if (lines->Size() > 0 && context.Counts.Read == 0)
            context.Warn(u"The file " + context.SourceFile() + u" is not empty, but holds no record.");
        if (lines->ReadAsAnsiButLooksLikeUtf8())
            context.Warn(u"The file " + context.SourceFile()
                         + u" has no byte-order mark and holds characters beyond ASCII that would be valid UTF-8; it "
                           u"was read in the ANSI code page (" + lines->AnsiName() + u"), as version 6 read such files.");
        // The file is let go before the commit, as soon as it is read: the
        // commit of a large table takes a while, and on Windows the open file
        // keeps others from writing it.
        lines.reset();
    });
}
