// The host of the command line, on every platform: boxes become lines on
// standard error, the information box (the summary) goes to standard output (to
// standard error when the report takes standard output). A question is answered
// Yes with --yes, asked as "[y/N]" when standard input is a terminal, and
// answered No otherwise; a question answered without asking shows its answer
// after it, and the first answered No for want of a terminal says how to answer
// Yes. A live line (the progress of an import) may be shown on standard error
// when it is a terminal. The system operations are the platform's (TSystemHost).
#pragma once

#include "host/SystemHost.h"
#include "host/Terminal.h"

#include <cstdio>

// What the options of the command line ask of its host.
struct TCliSettings
{
    bool AssumeYes = false;      // --yes: every question is answered Yes
    bool Quiet = false;          // --quiet: no count lines or progress, nor the questions --yes answers
    bool Verbose = false;        // --verbose: each record left out, as it is met
    bool DryRun = false;         // --dry-run: the summary is replaced by the dry-run lines
    bool Report = false;         // --report: the count lines need not point at it
    bool ReportToOutput = false; // --report -: what goes to standard output goes to standard error instead
};

// How a question got its answer.
enum class TAnswerWay {
    YesOption,   // --yes
    Terminal,     // the operator answered on the terminal
    NotATerminal, // standard input is not a terminal: No
    NotAsked      // a dry run on a terminal, without --yes: not asked, taken as No (the default)
};

class TTerminalHost : public TSystemHost
{
public:
    explicit TTerminalHost(const TCliSettings &settings);

    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    // The question's text with the answer after it, or the question and "[y/N] "
    // on the terminal; a question --yes answers is not shown with --quiet. A dry
    // run asks nothing: on a terminal without --yes it takes the default, No, and
    // says so.
    TAnswer Ask(const TQuestion &question) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;

    // Text to standard output or error, as it is; a live line is erased first.
    void Out(std::u16string_view text);
    void Err(std::u16string_view text);

    // True when standard error is a terminal, where a live line can be shown.
    bool CanShowLiveLine() const { return FLiveLines; }
    // Shows text as the live line: one line on standard error, rewritten in place
    // ("\r", the text cut to the terminal's width, the rest of the line erased).
    // Nothing when standard error is not a terminal.
    void ShowLiveLine(std::u16string_view text);
    // Writes a line of its own on standard error (without its "\n"), in place of
    // the live line when one is shown.
    void ReplaceLiveLine(std::u16string_view line);
    // Erases the live line, if one is shown.
    void ClearLiveLine();

    const TCliSettings &Settings() const { return FSettings; }
    bool InputIsTerminal() const;
    // How the last question got its answer.
    TAnswerWay LastAnswerWay() const { return FLastWay; }

private:
    // Shows a question (its box's prefix and text) and answers it; hint follows
    // "answered No" when the answer is No because standard input is not a
    // terminal.
    TAnswer AskQuestion(std::u16string_view question, std::u16string_view hint);
    // Reads the operator's answer on the terminal: Yes for "y" or "yes". The end
    // of the input (Ctrl-D) or a stop signal answers No and ends the line.
    TAnswer ReadAnswer();
    void Write(std::FILE *stream, std::u16string_view text);

    TCliSettings FSettings;
    std::FILE *FOut;
    std::FILE *FErr;
    bool FLiveLines;             // standard error is a terminal
    bool FEraseCode;             // it erases to the end of the line with "ESC [ K"; else spaces overwrite
    std::size_t FLiveLength = 0; // the characters of the live line shown; 0 when none is
    TAnswerWay FLastWay = TAnswerWay::NotATerminal;
    bool FToldNotATerminal = false;
};
