// The four XML imports on arbitrary files, through the real frame into a real
// database. The first byte of the input picks the import, the rest is the file.
// Every stored JSON text must be valid and hold exactly the decoded texts of its
// record, as an independent reading of the file finds them (in UTF-16, with the
// UTF-16 forms of the operations the imports use in UTF-8); a file that cannot be
// read leaves the destination as it was. The file taken in pieces of a few bytes,
// so that every line comes in parts, gives the same.
#include "FuzzSupport.h"

#include "import/Imports.h"
#include "text/Error.h"
#include "host/Path.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "tests/common/Utf16Twins.h"
#include "text/LineReader.h"
#include "text/XmlLine.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Answers Yes to the overwrite question; nothing else is expected of it.
class TYesHost : public THost
{
public:
    TImportCounts Counts;
    int Reports = 0;

    bool IsVersion7Running() override { return false; }
    std::u16string GetSpecialFolderPath(TSpecialFolder) override { return {}; }
    std::u16string ReadSettingText(TSettingRoot, std::u16string_view, std::u16string_view,
                                   std::u16string_view fallback) override
    {
        return std::u16string(fallback);
    }
    bool SelectFolder(std::u16string_view, std::u16string &) override { return false; }
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view) override
    {
        FUZZ_CHECK(kind == TMessageKind::Warning);
        return TAnswer::Yes;
    }
    void ShowError(std::u16string_view, std::u16string_view) override { std::abort(); }
    void ReportCounts(const TImportName &, const TImportCounts &counts) override
    {
        Counts = counts;
        ++Reports;
    }
    // What was left out, and the warnings, as texts.
    std::vector<std::u16string> Told;
    void ReportSkipped(const TSkippedRecord &record) override
    {
        Told.push_back(record.Source + u'|' + Ascii(std::to_string(record.Position)) + u'|' + record.Reason + u'|'
                       + record.Detail + (record.Record ? u"|record" : u"|part"));
    }
    void ReportWarning(const TImportName &, std::u16string_view text) override { Told.emplace_back(text); }
};

using TLines = std::vector<std::u16string>;
using TRow = std::vector<std::string>;

// The text as it arrives in the database.
std::string Stored(std::u16string_view text) { return ReferenceUtf16ToUtf8(text); }

bool Contains(std::u16string_view line, std::u16string_view text) { return line.find(text) != line.npos; }

std::vector<TRow> Rows(const std::u16string &path, const char *sql)
{
    std::vector<TRow> rows;
    sqlite3 *db = nullptr;
    FUZZ_CHECK(sqlite3_open_v2(SQLiteFileName(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        TRow row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            FUZZ_CHECK(sqlite3_column_type(statement, i) == SQLITE_TEXT);
            row.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                             std::size_t(sqlite3_column_bytes(statement, i)));
            FUZZ_CHECK(ReferenceIsUtf8(row.back()));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

using TMembers = std::vector<std::pair<std::string, std::string>>;

TMembers ParseObject(const std::string &text)
{
    TMembers members;
    FUZZ_CHECK(ReadJsonObject(text, members));
    return members;
}

// The counts the import reported: every record read, each stored or skipped (as
// a repeated key, or as one cut off by the end of the file).
void CheckCounts(const TYesHost &host, std::size_t records, std::size_t rows, bool cutOff)
{
    FUZZ_CHECK(host.Reports == 1);
    FUZZ_CHECK(host.Counts.Read == std::int64_t(records + cutOff));
    FUZZ_CHECK(host.Counts.Stored == std::int64_t(rows));
    FUZZ_CHECK(host.Counts.Skipped == std::int64_t(records + cutOff - rows));
}

struct TRecord
{
    std::u16string Key;
    std::vector<std::pair<std::u16string, std::u16string>> Members; // element names and decoded texts
};

// The records of a ring game or tournament file, read independently of the
// import: inside a record every trimmed line but the closing one is an element.
// cutOff tells whether a record was still open at the end.
std::vector<TRecord> Records(const TLines &lines, std::u16string_view open, std::u16string_view close, bool &cutOff)
{
    std::vector<TRecord> records;
    bool inside = false;
    TRecord record;
    for (const std::u16string &line : lines) {
        const std::u16string_view trimmed = TrimControls(std::u16string_view(line));
        if (!inside) {
            if (Contains(trimmed, open)) {
                inside = true;
                record = TRecord();
            }
        } else if (Contains(trimmed, close)) {
            inside = false;
            records.push_back(record);
        } else {
            const TElementLine<char16_t> element = ParseElementLine(trimmed);
            const std::u16string text = XmlDecodeEntities(element.Raw);
            if (element.Name == u"GameID")
                record.Key = text;
            record.Members.emplace_back(element.Name, text);
        }
    }
    cutOff = inside;
    return records;
}

// The first record of each key, as the primary key keeps them.
std::vector<TRecord> FirstOfEachKey(const std::vector<TRecord> &records)
{
    std::vector<TRecord> kept;
    std::set<std::string> keys;
    for (const TRecord &record : records)
        if (keys.insert(Stored(record.Key)).second)
            kept.push_back(record);
    return kept;
}

void CheckRingGames(const TLines &lines, const std::u16string &database, const TYesHost &host)
{
    bool cutOff = false;
    const std::vector<TRecord> records = Records(lines, u"<RingGame>", u"</RingGame>", cutOff);
    const std::vector<TRecord> expected = FirstOfEachKey(records);
    const auto rows = Rows(database, "SELECT GameID, Settings FROM Games ORDER BY rowid");
    FUZZ_CHECK(rows.size() == expected.size());
    CheckCounts(host, records.size(), rows.size(), cutOff);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        FUZZ_CHECK(rows[r][0] == Stored(expected[r].Key));
        // Every element of the record, in file order, repeated names included.
        const TMembers members = ParseObject(rows[r][1]);
        FUZZ_CHECK(members.size() == expected[r].Members.size());
        for (std::size_t m = 0; m < members.size(); ++m) {
            FUZZ_CHECK(members[m].first == Stored(expected[r].Members[m].first));
            FUZZ_CHECK(members[m].second == Stored(expected[r].Members[m].second));
        }
    }
}

void CheckTournaments(const TLines &lines, const std::u16string &database, const TYesHost &host)
{
    bool cutOff = false;
    const std::vector<TRecord> records = Records(lines, u"<Tournament>", u"</Tournament>", cutOff);
    const std::vector<TRecord> expected = FirstOfEachKey(records);
    const auto rows = Rows(database, "SELECT GameID, Settings FROM Games ORDER BY rowid");
    FUZZ_CHECK(rows.size() == expected.size());
    CheckCounts(host, records.size(), rows.size(), cutOff);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        FUZZ_CHECK(rows[r][0] == Stored(expected[r].Key));
        // The entrant limit is seats times tables, from the last element of each
        // (9 seats and 1 table when it is missing or not a number). It takes the
        // place of the first member of its name in any letter case.
        std::int32_t seats = 9, tables = 1;
        for (const auto &[name, text] : expected[r].Members) {
            if (name == u"Seats" && !TryReadInteger(std::u16string_view(text), seats))
                seats = 9;
            if (name == u"Tables" && !TryReadInteger(std::u16string_view(text), tables))
                tables = 1;
        }
        const TMembers members = ParseObject(rows[r][1]);
        bool found = false;
        for (const auto &[name, value] : members) {
            if (SameTextIgnoringCase(std::string_view(name), std::string_view("MaxEntrants"))) {
                FUZZ_CHECK(name == "MaxEntrants");
                FUZZ_CHECK(value == std::to_string(std::int64_t(seats) * tables));
                found = true;
                break;
            }
        }
        FUZZ_CHECK(found);
    }
}

void CheckBuddyLists(const TLines &lines, const std::u16string &database, const TYesHost &host)
{
    // The lists of the file, first of each name, read independently.
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> expected;
    std::set<std::string> names;
    std::size_t lists = 0;
    bool open = false; // a name or buddy line since the last end of a list
    std::u16string name;
    std::vector<std::u16string> buddies;
    const auto between = [](std::u16string_view line, std::u16string_view open, std::u16string_view close) {
        const std::size_t a = line.find(open);
        const std::size_t b = line.find(close);
        return b != line.npos && b > a ? XmlDecodeEntities(line.substr(a + open.size(), b - a - open.size()))
                                       : std::u16string();
    };
    for (const std::u16string &line : lines) {
        if (Contains(line, u"<Name>")) {
            name = between(line, u"<Name>", u"</Name>");
            buddies.clear();
            open = true;
        } else if (Contains(line, u"<Buddy>")) {
            buddies.push_back(between(line, u"<Buddy>", u"</Buddy>"));
            open = true;
        } else if (Contains(line, u"</List>")) {
            ++lists;
            open = false;
            if (names.insert(Stored(name)).second)
                expected.emplace_back(name, buddies);
            name.clear();
            buddies.clear();
        }
    }
    const auto rows = Rows(database, "SELECT Name, List FROM Emails ORDER BY rowid");
    FUZZ_CHECK(rows.size() == expected.size());
    CheckCounts(host, lists, rows.size(), open);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        FUZZ_CHECK(rows[r][0] == Stored(expected[r].first));
        std::vector<std::string> items;
        FUZZ_CHECK(ReadJsonArray(rows[r][1], items));
        FUZZ_CHECK(items.size() == expected[r].second.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            FUZZ_CHECK(items[i] == Stored(expected[r].second[i]));
    }
}

void CheckBlacklist(const TLines &lines, const std::u16string &database, const TYesHost &host)
{
    // Each line sets the first field whose opening tag it holds to its raw text;
    // any other line with the closing tag of an entry stores the six fields.
    static constexpr std::u16string_view Fields[][2] = {
        {u"<Date>", u"</Date>"}, {u"<Player>", u"</Player>"}, {u"<IP>", u"</IP>"},
        {u"<PC>", u"</PC>"},     {u"<Match>", u"</Match>"},   {u"<Note>", u"</Note>"},
    };
    std::vector<TRow> expected;
    TRow values(6);
    bool open = false; // a field line since the last end of an entry
    for (const std::u16string &line : lines) {
        bool field = false;
        for (std::size_t i = 0; i < 6 && !field; ++i) {
            const std::size_t a = line.find(Fields[i][0]);
            if (a == line.npos)
                continue;
            field = open = true;
            const std::size_t from = a + Fields[i][0].size();
            const std::size_t b = line.find(Fields[i][1]);
            values[i] = b != line.npos && b > from ? Stored(std::u16string_view(line).substr(from, b - from)) : "";
        }
        if (!field && Contains(line, u"</Blacklist>")) {
            expected.push_back(values);
            values.assign(6, "");
            open = false;
        }
    }
    const auto rows = Rows(database, "SELECT Date, Player, IP, PC, Match, Note FROM Blacklist ORDER BY rowid");
    FUZZ_CHECK(rows == expected);
    CheckCounts(host, expected.size(), rows.size(), open);
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return files;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fs::path root = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path())
                                 / ("velmora-fuzz-" + std::to_string(::getpid()));
    static const ImportFolders folders = [] {
        fs::create_directories(root / "v6");
        fs::create_directories(root / "v7");
        return ImportFolders{(root / "v6").u16string(), (root / "v7").u16string()};
    }();
    // The folder goes when the fuzzer ends normally.
    static const struct TRemoveAtExit
    {
        ~TRemoveAtExit()
        {
            std::error_code error;
            fs::remove_all(root, error);
        }
    } removeAtExit;
    if (size == 0)
        return 0;

    struct TKind
    {
        const TImportFrame &Frame;
        bool (*Import)(const ImportFolders &, const THostParts &);
        void (*Check)(const TLines &, const std::u16string &, const TYesHost &);
    };
    static const TKind kinds[] = {
        {*RingGamesKind.Frame, ImportRingGames, CheckRingGames},
        {*TournamentsKind.Frame, ImportTournaments, CheckTournaments},
        {*BuddyListsKind.Frame, ImportBuddyLists, CheckBuddyLists},
        {*BlacklistKind.Frame, ImportBlacklist, CheckBlacklist},
    };
    const TKind &kind = kinds[data[0] % 4];
    const std::u16string source = JoinPath(folders.Source, kind.Frame.SourceFile);
    const std::u16string dest = JoinPath(folders.Dest, kind.Frame.DestFile);
    {
        std::ofstream file(fs::path(source), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(data + 1), std::streamsize(size - 1));
        FUZZ_CHECK(file.good());
    }

    TYesHost host;
    TLines lines;
    try {
        lines = ReadTextLines(source);
    } catch (const EError &reading) {
        // Only a file marked as UTF-8 that is not may fail; the import says so, with
        // where it happened, and leaves the destination as it was.
        const auto before = Snapshot(fs::path(folders.Dest));
        try {
            kind.Import(folders, host);
            FUZZ_CHECK(false);
        } catch (const EError &error) {
            FUZZ_CHECK(error.Message() == reading.Message());
            FUZZ_CHECK(error.Context() == u"While importing " + kind.Frame.Label + u" from:\r" + source);
        }
        FUZZ_CHECK(Snapshot(fs::path(folders.Dest)) == before);
        FUZZ_CHECK(host.Reports == 0);
        return 0;
    }
    FUZZ_CHECK(kind.Import(folders, host));
    kind.Check(lines, dest, host);

    // The file taken in pieces of a few bytes, so that its lines come in parts
    // as long lines do: the same rows, counts, records left out and warnings.
    static const char *const tables[] = {"Games", "Games", "Emails", "Blacklist"};
    const std::string everything = std::string("SELECT * FROM ") + tables[data[0] % 4] + " ORDER BY rowid";
    const std::vector<TRow> whole = Rows(dest, everything.c_str());
    const struct TSmallPieces
    {
        explicit TSmallPieces(std::size_t size) { TTextLineReader::SetPieceSize(size); }
        ~TSmallPieces() { TTextLineReader::SetPieceSize(std::size_t(1) << 20); }
    } smallPieces(1 + data[0] / 4 % 7);
    TYesHost again;
    FUZZ_CHECK(kind.Import(folders, again));
    FUZZ_CHECK(Rows(dest, everything.c_str()) == whole);
    FUZZ_CHECK(again.Reports == 1);
    FUZZ_CHECK(again.Counts.Read == host.Counts.Read && again.Counts.Stored == host.Counts.Stored
               && again.Counts.Skipped == host.Counts.Skipped);
    FUZZ_CHECK(again.Told == host.Told);
    return 0;
}
