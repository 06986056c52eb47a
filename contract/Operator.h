// What the run and the imports ask of the operator and show them (TOperator):
// the boxes, the questions of the run (TQuestion), the folder picker, the error
// display and the summary, with the report it offers to save (TReportToSave).
// Each front end answers it its own way: a window with its boxes, the command
// line on its terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

enum class TMessageKind { Error, Warning, Confirmation, Information };
enum class TAnswer { OK, Yes, No, Cancel };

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
