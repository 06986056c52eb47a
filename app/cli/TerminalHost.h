// The host of the command line, on every platform: boxes become lines on
// standard error, the information box (the summary) goes to standard output.
// Questions are answered Yes when AssumeYes is set, asked as "[y/N]" when
// standard input is a terminal, and answered No otherwise (which is said once).
// A live line (the progress of an import) may be shown on standard error when it
// is a terminal. The system operations are the platform's (TSystemHost).
#pragma once

#include "host/SystemHost.h"
#include "host/Terminal.h"

#include <cstdio>

// How a question got its answer.
enum class TAnswerWay {
    YesOption,   // --yes
    Terminal,    // the operator answered on the terminal
    NotATerminal // standard input is not a terminal: No
};

class TTerminalHost : public TSystemHost
{
public:
    explicit TTerminalHost(bool assumeYes, std::FILE *out = stdout, std::FILE *err = stderr);

    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    // "Confirm: <text>" or "Warning: <text>", then the answer (see above).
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

    bool AssumeYes() const { return FAssumeYes; }
    bool InputIsTerminal() const;
    // How the last question got its answer.
    TAnswerWay LastAnswerWay() const { return FLastWay; }

private:
    // Answers a question shown; hint follows "answered No" when the answer is No
    // because standard input is not a terminal.
    TAnswer AskOnTerminal(std::u16string_view hint);
    void Write(std::FILE *stream, std::u16string_view text);

    bool FAssumeYes;
    std::FILE *FOut;
    std::FILE *FErr;
    bool FLiveLines;             // standard error is a terminal
    bool FEraseCode;             // it erases to the end of the line with "ESC [ K"; else spaces overwrite
    std::size_t FLiveLength = 0; // the characters of the live line shown; 0 when none is
    TAnswerWay FLastWay = TAnswerWay::NotATerminal;
    bool FToldNotATerminal = false;
};
