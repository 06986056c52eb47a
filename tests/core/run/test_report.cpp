// The report of a run and the records left out that it keeps: the first ones in
// memory, the others in a temporary file, which the report is written from as if
// they had all been held, and which goes with the report.
#include "TestSupport.h"
#include "text/TextTestSupport.h"

#include "run/ReportJson.h"
#include "run/RunReport.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <numeric>
#include <string>
#include <vector>

namespace {
// Records of every shape: in a file or a table, whole or a part, with and
// without a place, texts of any kind, a detail of megabytes now and then.
TSkippedRecord Record(std::size_t i)
{
    TSkippedRecord record;
    record.Import = i % 500 == 499 ? u"Player notes" : u"Ring games";
    record.Source = i % 3 ? u"RingGames.xml" : u"Notes";
    record.InFile = i % 3 != 0;
    record.Position = std::int64_t(i % 7 ? i + 1 : 0);
    record.Reason = i % 5 ? u"duplicate key" : u"text beside <RingGame> on its line, not read";
    record.Detail = i % 4 ? u"key " + Ascii(std::to_string(i)) + u" \u00e9\"/\\\r\n\U0001F0A1" : u"";
    if (i % 1000 == 998)
        record.Detail = std::u16string(std::size_t(3) << 20, u'd');
    record.Record = i % 11 != 0;
    return record;
}

bool Same(const TSkippedRecord &a, const TSkippedRecord &b)
{
    return a.Import == b.Import && a.Source == b.Source && a.InFile == b.InFile && a.Position == b.Position
           && a.Reason == b.Reason && a.Detail == b.Detail && a.Record == b.Record;
}

// The JSON line of a record, as the report writes it of a record held in memory.
std::string JsonLine(const TSkippedRecord &record)
{
    TRunReport report;
    report.Imports.emplace_back().Skipped.push_back(record);
    const std::string json = RunReportJson(report);
    const std::size_t from = json.find("\"skippedRecords\": [\n") + 20;
    return json.substr(from, json.find('\n', from) - from);
}
}

TEST_CASE("records beyond the first ones come back from their file")
{
    TTempFolder dir;
    const std::u16string folder = dir.Path("temporary");
    MakeFolder(folder);
    TTemporaryFolderAt temporary(folder);
    constexpr std::size_t Count = 2500;
    {
        TSkippedRecords records;
        TSkipReasons reasons;
        for (std::size_t i = 0; i < Count; ++i) {
            records.push_back(Record(i));
            reasons.Add(Record(i));
        }
        CHECK(records.size() == Count);
        CHECK(records.Reasons().Records == reasons.Records);
        CHECK(records.Reasons().Parts == reasons.Parts);
        std::size_t i = 0;
        for (const TSkippedRecord &record : records) {
            if (!Same(record, Record(i))) {
                CAPTURE(i);
                CHECK(Same(record, Record(i)));
                break;
            }
            ++i;
        }
        CHECK(i == Count);

        // A copy shares the file; each then goes on on its own.
        TSkippedRecords copy = records;
        records.push_back(Record(Count));
        copy.push_back(Record(Count + 1));
        copy.push_back(Record(Count + 2));
        CHECK(records.size() == Count + 1);
        CHECK(copy.size() == Count + 2);
        std::vector<std::size_t> expected(Count);
        std::iota(expected.begin(), expected.end(), std::size_t(0));
        const auto check = [&](const TSkippedRecords &list, std::vector<std::size_t> indexes) {
            std::size_t at = 0;
            for (const TSkippedRecord &record : list) {
                REQUIRE(at < indexes.size());
                if (!Same(record, Record(indexes[at]))) {
                    CAPTURE(indexes[at]);
                    CHECK(Same(record, Record(indexes[at])));
                    break;
                }
                ++at;
            }
            CHECK(at == indexes.size());
        };
        expected.push_back(Count);
        check(records, expected);
        expected.back() = Count + 1;
        expected.push_back(Count + 2);
        check(copy, expected);
    }
    // The file went with the records.
    CHECK(FolderEntries(folder).empty());
}

TEST_CASE("the report and its details are the same, wherever the records are kept")
{
    constexpr std::size_t Count = 2500;
    TRunReport report;
    report.Program = u"velmora7-import-cli 7.01";
    report.Outcome = TRunOutcome::Completed;
    for (const char16_t *label : {u"Ring games", u"Buddy lists"}) {
        TImportReport &import = report.Imports.emplace_back();
        import.Label = label;
        import.Result = TImportResult::Imported;
        import.Counted = true;
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < Count; ++i) {
        TImportReport &import = report.Imports[i < 600 ? 0 : 1];
        report.AddSkipped(import, Record(i));
        import.Counts.Skipped += Record(i).Record;
        lines.push_back(JsonLine(Record(i)));
    }
    // The report holds the run's first thousand records in memory, over both
    // imports.
    CHECK(report.Imports[0].Skipped.HeldInMemory() == 600);
    CHECK(report.Imports[1].Skipped.HeldInMemory() == 400);

    // Every record on its line, as one held in memory is written, and the same
    // document in pieces.
    const std::string json = RunReportJson(report);
    std::size_t at = json.find("\"skippedRecords\": [\n");
    for (std::size_t i = 0; i < Count; ++i) {
        if (i == 600)
            at = json.find("\"skippedRecords\": [\n", at + 1);
        REQUIRE(at != json.npos);
        at = json.find('\n', at) + 1;
        std::size_t end = json.find('\n', at);
        const std::size_t next = end;
        if (json[end - 1] == ',') // not the last of its list
            --end;
        if (json.compare(at, end - at, lines[i]) != 0) {
            CAPTURE(i);
            CHECK(json.substr(at, std::min<std::size_t>(end - at, 200)) == lines[i].substr(0, 200));
            break;
        }
        at = next;
    }
    std::string pieces;
    std::size_t count = 0;
    WriteRunReportJson(report, [&](std::string_view piece) {
        pieces += piece;
        ++count;
    });
    CHECK(pieces == json);
    CHECK(count > 1);

    // The details list the run's first records, a screenful, then how many
    // more; the count line of each import shows all the same.
    const std::u16string details = RunReportDetails(report);
    std::size_t listed = 0;
    for (std::size_t line = 0; (line = details.find(u"\r\n  ", line)) != details.npos; line += 4)
        if (details.compare(line + 4, 9, u"Warning: ") != 0)
            ++listed;
    CHECK(listed == DetailRecords);
    const std::string more = "\u2026 and " + U8(FormatCount(std::int64_t(Count - DetailRecords)))
                             + " more: Save report... lists them all\r\n";
    CHECK(U8(details).substr(U8(details).size() - more.size()) == more);
    CHECK(details.find(u"\r\nBuddy lists: ") != details.npos);
    const TSkippedRecord last = Record(DetailRecords - 1);
    const std::u16string first = WhereText(last) + u": " + last.Reason + u": " + last.Detail;
    CHECK(details.find(first) != details.npos);
}
