// What the run and the imports ask of the world, in three parts by who answers:
// - the system (TSystemQueries): a running server, the well-known folders, the
//   settings store;
// - the operator (TOperator): the boxes, the questions of the run (TQuestion),
//   the folder picker, the error display and the summary;
// - whoever follows the run (TRunEvents): counts, progress, the records left
//   out, warnings, what a dry run found.
// A front end provides all three in one object (THost); the run and the imports
// are given the three parts (THostParts), so that a layer that changes one part
// (the run's report listens to the events; a window's worker thread sends the
// operator's part to the window's thread) replaces that part alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

enum class TMessageKind { Error, Warning, Confirmation, Information };
enum class TAnswer { OK, Yes, No, Cancel };
enum class TSpecialFolder { Personal, AppData, CommonDocuments };
// The two places of the settings store: the operator's own, and the machine's.
enum class TSettingRoot { CurrentUser, LocalMachine };
// Where the two versions keep their data folder in the settings store: the
// version-6 key under the operator's own place, the version-7 key under the
// machine's, each with the value DataFolder.
inline constexpr std::u16string_view Version6SettingsKey = u"Software\\Dravenholt\\Velmora 6";
inline constexpr std::u16string_view Version7SettingsKey = u"Software\\Dravenholt\\Velmora 7";
inline constexpr std::u16string_view DataFolderValueName = u"DataFolder";

// Which import an event is about: the kind of data (the run table's key, the
// import's identity) and its label (the text that names it to people).
struct TImportName
{
    std::u16string_view Kind;
    std::u16string_view Label;
};

// What one import did with its records: read from the source, stored, and left
// out (each with its reason, TSkippedRecord). Read = stored + skipped.
struct TImportCounts
{
    std::int64_t Read = 0;
    std::int64_t Stored = 0;
    std::int64_t Skipped = 0;
};

// A record (or an element of one) that an import read and did not store: where
// it stood in the source, and why.
struct TSkippedRecord
{
    std::u16string Kind;       // the kind of data
    std::u16string Import;     // the import's label
    std::u16string Source;     // the table ("Settings") or the file ("RingGames.xml")
    bool InFile = false;       // Position is a line of the file, not a rowid of the table
    std::int64_t Position = 0; // the rowid, or the line of the record's opening tag; 0 when not known
    std::u16string Reason;     // "duplicate key", "not used by version 7", ...
    std::u16string Detail;     // the key, or the property; may be empty
    bool Record = true;        // a whole record (counted as skipped), or only an element of one
};

// How far an import has come.
struct TImportProgress
{
    std::u16string_view Kind;
    std::u16string_view Label;
    double Fraction = -1;      // from 0 to 1; below 0 while not known
    std::int64_t Records = 0;  // read so far
    double Seconds = 0;        // since the import began its copy
};

// What a dry run found for one import.
struct TDryRunReport
{
    std::u16string Kind;
    std::u16string Label;
    std::u16string SourcePath;
    bool SourceFound = false;
    TImportCounts Counts;      // what the import would read, store and leave out
    std::u16string DestPath;
    bool DestExists = false;
    bool WouldImport = false;  // false when the source is missing or the destination is kept
};

// The report of a run as the summary box offers to save it: its JSON, and why
// a path chosen for it may not take it (a file of the version-6 folder, a
// version-7 database file or one beside it, either folder itself), which is
// the empty text where it may.
struct TReportToSave
{
    TReportToSave() = default;
    template <typename TJson, typename = std::enable_if_t<std::is_invocable_r_v<std::string, TJson>>>
    TReportToSave(TJson json) : Json(std::move(json))
    {
    }
    std::function<std::string()> Json;
    // The same JSON in pieces, each given to write in turn, where the report
    // can be made so: a report of millions of records is then never held whole.
    std::function<void(const std::function<void(std::string_view)> &write)> JsonInPieces;
    std::function<std::u16string(std::u16string_view path)> Refusal;
    explicit operator bool() const { return static_cast<bool>(Json); }
    std::u16string RefusalOf(std::u16string_view path) const { return Refusal ? Refusal(path) : std::u16string(); }
    // Gives the JSON to write, in pieces where it can.
    void WriteJson(const std::function<void(std::string_view)> &write) const
    {
        if (JsonInPieces)
            JsonInPieces(write);
        else
            write(Json());
    }
};

// Why an import stored nothing, where the import itself knows it.
enum class TNotImportedReason {
    SourceMissing,        // its version-6 file is not there
    DestinationKept,      // the operator would not have its version-7 file replaced
    DestinationNotCreated // its new version-7 file could not be made
};

// A question the run asks the operator. Each is built in one place from what
// it is about (the run: the folder to create; the import frame: the file to
// replace), and a front end tells questions apart by Kind, never by their box.
enum class TQuestionKind {
    CreateDestFolder, // the version-7 data folder does not exist: create it?
    ReplaceDestFile   // an import's version-7 file exists: overwrite it?
};
struct TQuestion
{
    TQuestionKind Kind;
    std::u16string Text;
    std::u16string Import; // ReplaceDestFile: the kind of data whose file it is

    // The box a window shows it in: a confirmation (create) or a warning (replace).
    TMessageKind Box() const
    {
        return Kind == TQuestionKind::CreateDestFolder ? TMessageKind::Confirmation : TMessageKind::Warning;
    }
};

// What the system answers; no user interface.
class TSystemQueries
{
public:
    virtual ~TSystemQueries() = default;

    // True while the version-7 server runs.
    virtual bool IsVersion7Running() = 0;
    // The path of a well-known folder, or the empty text when it cannot be located.
    virtual std::u16string GetSpecialFolderPath(TSpecialFolder folder) = 0;
    // One text value of the settings store, under a key such as
    // "Software\Dravenholt\Velmora 6": the default when the key or the value is
    // missing, the empty text for empty data, the text up to its first NUL for a
    // text value; raises EError "Invalid data type for '<name>'" for any other.
    virtual std::u16string ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                           std::u16string_view defaultValue) = 0;
};

// What the operator answers and is shown.
class TOperator
{
public:
    virtual ~TOperator() = default;

    // The folder picker; path goes in and, when the operator confirms a folder, out.
    virtual bool SelectFolder(std::u16string_view title, std::u16string &path) = 0;
    // A modal box; "\r" in the text starts a new line. Error and information boxes
    // answer OK; warning and confirmation boxes Yes, No or Cancel.
    virtual TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) = 0;
    // A question of the run: Yes, No or Cancel. A window shows it in its box.
    virtual TAnswer Ask(const TQuestion &question) { return ShowMessageBox(question.Box(), question.Text); }
    // The general error display: shows the message of an error that ended an
    // action and, after it, where it happened (empty when that is not known).
    virtual void ShowError(std::u16string_view message, std::u16string_view context) = 0;
    // The summary box at the end of a run: an information box with the summary;
    // a window may offer the details (the count lines and the records left out)
    // and the report, as JSON, to save.
    virtual void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report)
    {
        (void)details;
        (void)report;
        ShowMessageBox(TMessageKind::Information, summary);
    }
};

// What the run tells while it goes. A layer that passes the events on
// implements every one of them.
class TRunEvents
{
public:
    virtual ~TRunEvents() = default;

    // Told after each import that stored its data.
    virtual void ReportCounts(const TImportName &import, const TImportCounts &counts) = 0;
    // Told while an import copies, a few times a second at most.
    virtual void ReportProgress(const TImportProgress &progress) = 0;
    // Told of every record an import reads and leaves out.
    virtual void ReportSkipped(const TSkippedRecord &record) = 0;
    // Told what a dry run found for each import.
    virtual void ReportDryRun(const TDryRunReport &report) = 0;
    // Told of input that is probably not what the operator thinks; it changes
    // nothing of what is imported.
    virtual void ReportWarning(const TImportName &import, std::u16string_view text) = 0;
    // Told when an import ends without storing anything, and why: the reason,
    // and the text of the box that told the operator (empty when none did).
    virtual void ReportNotImported(const TImportName &import, TNotImportedReason reason,
                                   std::u16string_view message) = 0;
};

// Run events that nobody follows: each one let go.
class TIgnoredRunEvents : public TRunEvents
{
public:
    void ReportCounts(const TImportName &, const TImportCounts &) override {}
    void ReportProgress(const TImportProgress &) override {}
    void ReportSkipped(const TSkippedRecord &) override {}
    void ReportDryRun(const TDryRunReport &) override {}
    void ReportWarning(const TImportName &, std::u16string_view) override {}
    void ReportNotImported(const TImportName &, TNotImportedReason, std::u16string_view) override {}
};

// A front end's host: the three parts in one object. The events it does not
// follow are let go.
class THost : public TSystemQueries, public TOperator, public TIgnoredRunEvents
{
};

// The three parts as the run and the imports are given them: those of one host,
// or each part from its own object.
struct THostParts
{
    THostParts(THost &host) : System(host), Operator(host), Events(host) {}
    THostParts(TSystemQueries &system, TOperator &op, TRunEvents &events) : System(system), Operator(op), Events(events)
    {
    }

    TSystemQueries &System;
    TOperator &Operator;
    TRunEvents &Events;
};
