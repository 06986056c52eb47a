/*
 * Stands in for the user, the settings store and the file system around an import, so that a test
 * can script a run and then compare what happened. The host's overrides append each call to lists,
 * mostly as UTF-8 text, and answer from fields that the test fills in beforehand; callbacks let it
 * act in the middle of a run. The folder, file and SQLite helpers build the input and read back
 * the result. Helpers that prepare something stop the test through REQUIRE, while several that
 * read return a marker such as "<cannot open>", which then shows up in the comparison.
 */
#include "TestSupport.h"

#include "tests/common/StrictJson.h"
#include "text/Error.h"
#include "host/Path.h"
#include "run/ReportJson.h"
#include "text/Unicode.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }
std::u16string U16(std::string_view utf8) { return Utf8ToUtf16(utf8); }

std::string ShowTexts(const std::vector<std::string> &texts)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string shown = "{";
    for (const std::string &text : texts) {
        // The opening brace is one character, so a size above 1 means an earlier text is already
        // there and a comma is due.
        shown += shown.size() > 1 ? ", \"" : "\"";
        for (const char c : text) {
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass for control
            // bytes and index hex out of range. Unsigned, they are copied unchanged, while 0x1B
            // gives digits 1 and B, shown as \x1B.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\r')
                shown += "\\r";
            else if (c == '\n')
                shown += "\\n";
            else if (c == '\t')
                shown += "\\t";
            else if (byte < 0x20 || byte == 0x7F)
                shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
            else
                shown += c;
        }
        shown += '"';
    }
    return shown + "}";
}

std::string ShowFiles(const std::map<std::string, std::string> &files)
{
    std::string shown = "{";
    for (const auto &[name, bytes] : files)
        shown += (shown.size() > 1 ? ", " : "") + name + ": " + std::to_string(bytes.size()) + " bytes";
    return shown + "}";
}

namespace {
fs::path FsPath(std::u16string_view path) { return fs::path(std::u16string(path)); }

std::u16string FromFsPath(const fs::path &path) { return path.u16string(); }
}

std::u16string TScriptedHost::GetSpecialFolderPath(TSpecialFolder folder)
{
    // A folder the test did not script yields the empty text.
    const auto found = SpecialFolders.find(folder);
    return found == SpecialFolders.end() ? std::u16string() : found->second;
}

std::u16string TScriptedHost::ReadSettingText(TSettingRoot root, std::u16string_view key,
                                              std::u16string_view valueName, std::u16string_view defaultValue)
{
    // The key is built exactly as a test must write it in Settings: key K and value V of the
    // current user become "user|K|V"; any other root gives "machine|K|V".
    const std::u16string name = (root == TSettingRoot::CurrentUser ? u"user|" : u"machine|") + std::u16string(key)
                                + u'|' + std::u16string(valueName);
    const auto found = Settings.find(name);
    if (found == Settings.end())
        return std::u16string(defaultValue);
    // A missing setting has already returned the default, so just stored values can raise this
    // error. A stored empty text is returned as it is, not replaced by the default.
    if (!found->second.empty() && found->second[0] == u'!')
        throw EError(u"Invalid data type for '" + std::u16string(valueName) + u"'");
    return found->second;
}

bool TScriptedHost::SelectFolder(std::u16string_view title, std::u16string &path)
{
    // Recorded before PickFolder runs, since that may overwrite path through its reference. With
    // no PickFolder set, path keeps its value.
    FolderTitles.push_back(U8(title));
    FolderPaths.push_back(U8(path));
    return PickFolder ? PickFolder(path) : false;
}

TAnswer TScriptedHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    // The box is stored before OnBox is called, so the callback finds it in Boxes and can still
    // add to Answers for this very question.
    Boxes.push_back({kind, std::u16string(text)});
    if (OnBox)
        OnBox(Boxes.back());
    // Just warnings and confirmations count as questions. Other kinds return OK and leave Answers
    // untouched, so a test queues no entry for them.
    if (kind != TMessageKind::Warning && kind != TMessageKind::Confirmation)
        return TAnswer::OK;
    if (Answers.empty())
        return TAnswer::No;
    // Copied out first, because pop_front destroys the element.
    const TAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TScriptedHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    Errors.push_back(U8(message));
    ErrorContexts.push_back(U8(context));
}

void TScriptedHost::ReportCounts(const TImportName &import, const TImportCounts &counts)
{
    Counts.push_back(U8(import.Label) + ": " + std::to_string(counts.Read) + " read, " + std::to_string(counts.Stored)
                     + " stored, " + std::to_string(counts.Skipped) + " skipped");
    if (OnCounts)
        OnCounts(import.Label);
}

void TScriptedHost::ReportSkipped(const TSkippedRecord &record)
{
    Skipped.push_back(U8(record.Import) + "|" + U8(record.Source) + "|" + (record.InFile ? "line" : "row") + "|"
                      + std::to_string(record.Position) + "|" + U8(record.Reason) + "|" + U8(record.Detail) + "|"
                      + (record.Record ? "record" : "element"));
}

void TScriptedHost::ReportWarning(const TImportName &import, std::u16string_view text)
{
    Warnings.push_back(U8(import.Label) + ": " + U8(text));
}

std::vector<std::string> TScriptedHost::BoxLines() const
{
    // Indexed by the numeric value of TMessageKind, so the names must keep that order, and a new
    // kind needs a name here.
    static const char *const names[] = {"Error", "Warning", "Confirm", "Information"};
    std::vector<std::string> lines;
    for (const TBox &box : Boxes)
        lines.push_back(std::string(names[int(box.Kind)]) + ": " + U8(box.Text));
    return lines;
}

TTempFolder::TTempFolder()
{
    static std::atomic<int> counter{0};
    // The counter separates folders within one process; the random seed mixed with the clock
    // separates test programs that run at the same time.
    std::mt19937_64 random(std::random_device{}() ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (;;) {
        const std::string name = "velmora-test-" + std::to_string(random() % 1000000000) + "-" + std::to_string(++counter);
        const fs::path path = fs::temp_directory_path() / name;
        std::error_code error;
        // A name already taken returns false without setting error, and the loop tries another; a
        // real failure sets error and ends the test below.
        if (fs::create_directory(path, error)) {
            // The full, plain form, as an operator would type it.
            FPath = FromFsPath(fs::canonical(path));
            return;
        }
        REQUIRE_MESSAGE(!error, "cannot create a temporary folder: " << error.message());
    }
}

TTempFolder::~TTempFolder()
{
    std::error_code error;
    // A test may have taken rights away from the folder, and without them its contents could not
    // be removed. Both calls take an error code so that nothing is thrown from the destructor.
    fs::permissions(FsPath(FPath), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(FsPath(FPath), error);
}

std::u16string TTempFolder::Path(std::string_view relative) const
{
    std::u16string path = FPath;
    // Adds one part per round, so the separator is JoinPath's choice: "a/b.db" adds "a", then
    // "b.db", whose missing slash empties part and ends the loop. An empty relative gives the
    // folder itself.
    for (std::u16string part = U16(relative); !part.empty();) {
        const std::size_t slash = part.find(u'/');
        path = JoinPath(path, part.substr(0, slash));
        part = slash == part.npos ? u"" : part.substr(slash + 1);
    }
    return path;
}

void MakeFolder(std::u16string_view path)
{
    std::error_code error;
    // Returns false for a folder that already exists, so error is checked rather than the result.
    fs::create_directories(FsPath(path), error);
    REQUIRE_MESSAGE(!error, "cannot create " << U8(path) << ": " << error.message());
}

bool Exists(std::u16string_view path)
{
    std::error_code error;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing.
    return fs::exists(fs::symlink_status(FsPath(path), error));
}

namespace {
// The caller owns the handle and must close it. Null means failure, which is merely logged here:
// ExecSql then stops the test, QueryRows returns a marker row.
sqlite3 *OpenDatabase(std::u16string_view path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(SQLiteFileName(path).c_str(), &db) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails; it holds the message and
        // still has to be closed.
        MESSAGE("cannot open " << U8(path) << ": " << sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}
}

void ExecSql(std::u16string_view path, std::string_view sql)
{
    sqlite3 *db = OpenDatabase(path);
    REQUIRE(db);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &error);
    // The message is copied and everything released before the check, because a failing REQUIRE
    // leaves the function by an exception and would keep the database open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    REQUIRE_MESSAGE(rc == SQLITE_OK, message);
}

std::vector<std::string> QueryRows(std::u16string_view path, std::string_view sql)
{
    std::vector<std::string> rows;
    sqlite3 *db = OpenDatabase(path);
    if (!db)
        return {"<cannot open>"};
    sqlite3_stmt *stmt = nullptr;
    // Compiles the first statement of the text; with no tail pointer requested, anything after it
    // is ignored.
    if (sqlite3_prepare_v2(db, std::string(sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("<error: ") + sqlite3_errmsg(db) + ">");
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i > 0)
                    row += '|';
                // Tested before the text is fetched, since SQLite returns a null pointer for NULL.
                // An empty text adds nothing, so the two stay distinct.
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    row += "<null>";
                else
                    row.append(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                               std::size_t(sqlite3_column_bytes(stmt, i)));
            }
            rows.push_back(row);
        }
    }
    // After a failed prepare stmt is null, which sqlite3_finalize accepts.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::string ReadAll(std::u16string_view path)
{
    // Binary mode keeps line breaks byte for byte on Windows. A stream that did not open yields no
    // characters, hence the empty result.
    std::ifstream file(FsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(std::u16string_view path, std::string_view bytes)
{
    std::ofstream file(FsPath(path), std::ios::binary | std::ios::trunc);
    REQUIRE_MESSAGE(file.good(), "cannot write " << U8(path));
    file.write(bytes.data(), std::streamsize(bytes.size()));
    REQUIRE(file.good());
}

std::vector<std::string> FolderEntries(std::u16string_view folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error code, a folder that cannot be opened gives an end iterator and so an empty
    // list.
    for (const fs::directory_entry &entry : fs::directory_iterator(FsPath(folder), error))
        names.push_back(U8(entry.path().filename().u16string()));
    // Directory iteration has no defined order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> Snapshot(std::u16string_view folder)
{
    std::map<std::string, std::string> files;
    for (const std::string &name : FolderEntries(folder))
        files[name] = ReadAll(JoinPath(folder, U16(name)));
    return files;
}

TImportFixture::TImportFixture()
{
    Folders = {Dir.Path("v6"), Dir.Path("v7")};
    MakeFolder(Folders.Source);
    MakeFolder(Folders.Dest);
}

std::u16string TImportFixture::SourcePath(std::string_view name) const { return JoinPath(Folders.Source, U16(name)); }

std::u16string TImportFixture::DestPath(std::string_view name) const { return JoinPath(Folders.Dest, U16(name)); }

std::string RunDatabaseImport(bool (*import)(const ImportFolders &, const THostParts &), const ImportFolders &folders,
                              THost &host, std::u16string_view sourcePath, std::string_view sourceSql)
{
    ExecSql(sourcePath, sourceSql);
    // Taken after ExecSql has closed its connection, so the later comparison covers just what
    // happens from the import on.
    const std::string before = ReadAll(sourcePath);
    std::string error;
    try {
        if (!import(folders, host))
            error = "<false>";
    } catch (const EError &e) {
        error = U8(e.Message());
    }
    // Checked after a caught error too, so both findings can appear together, as in
    // "<false><source changed>". An empty result means the import returned true and left the bytes
    // alone.
    if (ReadAll(sourcePath) != before)
        error += "<source changed>";
    return error;
}

std::string ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EError &error) {
        return U8(error.Message());
    }
    return "<no error>";
}

std::vector<std::string> GamesRows(std::u16string_view path)
{
    const std::vector<std::string> rows = QueryRows(path, "SELECT GameID, Settings FROM Games ORDER BY rowid");
    for (const std::string &row : rows) {
        // Splits at the first bar, so bars inside Settings survive. A marker row without a bar
        // gives npos + 1, which wraps to 0, and is parsed whole.
        const std::string settings = row.substr(row.find('|') + 1);
        std::vector<std::pair<std::string, std::string>> members;
        if (!ReadJsonObject(settings, members)) {
            MESSAGE("not a JSON object of strings: " << settings);
            return {"<invalid JSON>"};
        }
    }
    return rows;
}

void KeepReportForSchemaCheck(const TRunReport &report)
{
    // One file a report, numbered in the order written; the same names again
    // on the next run of the tests.
    static int written = 0;
    char name[32];
    std::snprintf(name, sizeof name, "/run-%04d.json", ++written);
    // The first report goes to "/run-0001.json" below the reports folder. That folder must already
    // exist, as opening a stream creates no folders.
    std::ofstream file(std::string(VELMORA_TEST_REPORTS) + name, std::ios::binary | std::ios::trunc);
    file << RunReportJson(report);
    REQUIRE(file.good());
}
