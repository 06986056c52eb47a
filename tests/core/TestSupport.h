// What the core tests share: a host whose boxes are recorded and whose
// questions get scripted answers, folders of their own, and SQL on database
// files. The standard library, SQLite and doctest only, so that the core tests
// run natively on Linux and as Windows programs under Wine.
#pragma once

#include "host/Host.h"
#include "import/ImportFrame.h"
#include "run/RunReport.h"

#include <doctest/doctest.h>

#include "text/Unicode.h"

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Texts as UTF-8, for comparisons that doctest can print.
std::string U8(std::u16string_view text);
std::u16string U16(std::string_view utf8);

// A list of texts as doctest prints it: each text quoted, with line breaks and
// other control bytes written as \r, \n, \t or \xNN.
std::string ShowTexts(const std::vector<std::string> &texts);
// The files of a Snapshot as doctest prints them: each name with its size.
std::string ShowFiles(const std::map<std::string, std::string> &files);

namespace doctest {
template <>
struct StringMaker<std::u16string>
{
    static String convert(const std::u16string &text) { return ("u\"" + U8(text) + "\"").c_str(); }
};
template <>
struct StringMaker<std::vector<std::string>>
{
    static String convert(const std::vector<std::string> &texts) { return ShowTexts(texts).c_str(); }
};
template <>
struct StringMaker<std::map<std::string, std::string>>
{
    static String convert(const std::map<std::string, std::string> &files) { return ShowFiles(files).c_str(); }
};
}

// A host whose boxes are recorded and whose questions get scripted answers. The
// settings store and the well-known folders are scripted too.
class TScriptedHost : public THost
{
public:
    struct TBox
    {
        TMessageKind Kind;
        std::u16string Text;
    };

    std::vector<TBox> Boxes;
    std::vector<std::string> Errors;        // messages of the general error display
    std::vector<std::string> ErrorContexts; // and where each happened
    std::deque<TAnswer> Answers;            // answers to questions, in order; No when none is left
    bool Running = false;                   // what IsVersion7Running answers
    std::map<TSpecialFolder, std::u16string> SpecialFolders;
    // The settings store: "<root>|<key>|<name>" to a value; a value that starts
    // with "!" is one of the wrong type.
    std::map<std::u16string, std::u16string> Settings;
    std::vector<std::string> FolderTitles;  // titles the folder picker was opened with
    std::vector<std::string> FolderPaths;   // paths the folder picker was opened at
    std::function<bool(std::u16string &)> PickFolder; // the picker's answer; false when unset
    std::vector<std::string> Counts;        // "label: R read, S stored, K skipped" per import
    std::vector<std::string> Warnings;      // "label: text"
    // "label|source|line or row|position|reason|detail|record or element", in order
    std::vector<std::string> Skipped;
    // Called after a box is recorded, before its answer is given, and after the
    // counts of an import are recorded: where a test acts in the middle of a run
    // (asks it to stop, for example).
    std::function<void(const TBox &)> OnBox;
    std::function<void(std::u16string_view label)> OnCounts;

    bool IsVersion7Running() override { return Running; }
    std::u16string GetSpecialFolderPath(TSpecialFolder folder) override;
    std::u16string ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                   std::u16string_view defaultValue) override;
    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;
    void ReportCounts(const TImportName &import, const TImportCounts &counts) override;
    void ReportSkipped(const TSkippedRecord &record) override;
    void ReportWarning(const TImportName &import, std::u16string_view text) override;

    // The boxes as "Kind: text" lines in UTF-8, for compact comparisons.
    std::vector<std::string> BoxLines() const;
};

// A folder of its own under the system's temporary folder, removed with all it
// holds when the object goes.
class TTempFolder
{
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder &) = delete;
    TTempFolder &operator=(const TTempFolder &) = delete;

    const std::u16string &Path() const { return FPath; }
    // A name in the folder.
    std::u16string Path(std::string_view relative) const;

private:
    std::u16string FPath;
};

// Creates a folder (and its parents); fails the test when it cannot.
void MakeFolder(std::u16string_view path);
bool Exists(std::u16string_view path);

// Runs SQL on a database file (created when missing); fails the test on error.
void ExecSql(std::u16string_view path, std::string_view sql);
// Runs a query and returns its rows, each as its column values joined by "|";
// NULL shows as "<null>"; an error as one row "<error: message>".
std::vector<std::string> QueryRows(std::u16string_view path, std::string_view sql);
// A file's bytes; empty when it cannot be read.
std::string ReadAll(std::u16string_view path);
void WriteAll(std::u16string_view path, std::string_view bytes);
// The names of everything in a folder, hidden files included, sorted, in UTF-8.
std::vector<std::string> FolderEntries(std::u16string_view folder);
// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(std::u16string_view folder);

// A version-6 and a version-7 folder in a temporary folder of their own, and a
// scripted host, for running one import through the real frame.
struct TImportFixture
{
    TTempFolder Dir;
    ImportFolders Folders;
    TScriptedHost Host;

    TImportFixture();
    std::u16string SourcePath(std::string_view name) const;
    std::u16string DestPath(std::string_view name) const;
};

// Runs a database import on a version-6 file made by the SQL. Returns the message
// of an error that escaped, "<false>" when the import returned false, or the
// empty text; "<source changed>" is appended when the version-6 file changed.
// Writes the report's JSON into the folder whose reports the test
// test_report_schema checks against the report's schema, after the tests that
// fill it.
void KeepReportForSchemaCheck(const TRunReport &report);

std::string RunDatabaseImport(bool (*import)(const ImportFolders &, const THostParts &), const ImportFolders &folders,
                              THost &host, std::u16string_view sourcePath, std::string_view sourceSql);

// The system's temporary folder is the folder given while this lives, so that a
// test sees the temporary files made there.
class TTemporaryFolderAt
{
public:
    explicit TTemporaryFolderAt(const std::u16string &folder)
    {
#ifdef _WIN32
        if (const wchar_t *old = _wgetenv(L"TMP"))
            FOld = std::wstring(old), FHadOld = true;
        _wputenv_s(L"TMP", std::wstring(folder.begin(), folder.end()).c_str());
#else
        if (const char *old = std::getenv("TMPDIR"))
            FOld = old, FHadOld = true;
        setenv("TMPDIR", Utf16ToUtf8(folder).c_str(), 1);
#endif
    }
    ~TTemporaryFolderAt()
    {
#ifdef _WIN32
        _wputenv_s(L"TMP", FHadOld ? FOld.c_str() : L"");
#else
        if (FHadOld)
            setenv("TMPDIR", FOld.c_str(), 1);
        else
            unsetenv("TMPDIR");
#endif
    }
    TTemporaryFolderAt(const TTemporaryFolderAt &) = delete;
    TTemporaryFolderAt &operator=(const TTemporaryFolderAt &) = delete;

private:
#ifdef _WIN32
    std::wstring FOld;
#else
    std::string FOld;
#endif
    bool FHadOld = false;
};

// The message of the EError that the call raises, or "<no error>".
std::string ErrorOf(const std::function<void()> &call);

// The rows of a Games table as "GameID|Settings", in insertion order; fails the
// test when a Settings text is not a JSON object of string values.
std::vector<std::string> GamesRows(std::u16string_view path);
