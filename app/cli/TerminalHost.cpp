// The host of the command line; see TerminalHost.h.
#include "app/cli/TerminalHost.h"

#include "host/Terminal.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TTerminalHost::TTerminalHost(const TCliSettings &settings)
    : FSettings(settings), FOut(settings.ReportToOutput ? stderr : stdout), FErr(stderr),
      FLiveLines(IsTerminal(stderr)), FEraseCode(TerminalTakesEraseCode())
{
}

bool TTerminalHost::SelectFolder(std::u16string_view, std::u16string &) { return false; }

namespace {
// A box's text as a line says it: after the box's word ("Error: "), unless the
// text begins by saying what it is ("Error creating database file:",
// "WARNING: ...").
std::u16string Prefixed(std::u16string_view word, std::u16string_view text)
{
    const std::u16string_view start = text.substr(0, word.size());
    return (SameTextIgnoringCase(start, word) ? u"" : std::u16string(word) + u": ") + LineBreaksToLf(text);
}
}

TAnswer TTerminalHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    switch (kind) {
    case TMessageKind::Error:
        Err(Prefixed(u"Error", text) + u'\n');
        return TAnswer::OK;
    case TMessageKind::Warning:
        return AskQuestion(Prefixed(u"Warning", text), u"");
    case TMessageKind::Confirmation:
        return AskQuestion(Prefixed(u"Confirm", text), u"");
    case TMessageKind::Information:
        Out(LineBreaksToLf(text));
        return TAnswer::OK;
    }
    return TAnswer::Cancel;
}

TAnswer TTerminalHost::Ask(const TQuestion &question)
{
    // A question reads as the question it is, with its answer after it.
    return AskQuestion(LineBreaksToLf(question.Text), question.Kind == TQuestionKind::CreateDestFolder
                                                          ? u"; use --yes to create it"
                                                          : u"; use --yes to replace");
}

bool TTerminalHost::InputIsTerminal() const { return IsTerminal(stdin); }

TAnswer TTerminalHost::AskQuestion(std::u16string_view question, std::u16string_view hint)
{
    // A log tells each question with its answer, on the question's last line.
    if (FSettings.AssumeYes) {
        FLastWay = TAnswerWay::YesOption;
        if (!FSettings.Quiet)
            Err(std::u16string(question) + u" Yes (--yes)\n");
        return TAnswer::Yes;
    }
    if (!InputIsTerminal()) {
        FLastWay = TAnswerWay::NotATerminal;
        Err(std::u16string(question) + u" No (standard input is not a terminal)\n");
        // Said once a run: a script that declines every file hears it once.
        if (!FToldNotATerminal) {
            FToldNotATerminal = true;
            Err(u"(standard input is not a terminal: answered No" + std::u16string(hint) + u")\n");
        }
        return TAnswer::No;
    }
    if (FSettings.DryRun) {
        FLastWay = TAnswerWay::NotAsked;
        Err(std::u16string(question) + u" No (dry run: not asked; the real run asks it here, and No is its default)\n");
        return TAnswer::No;
    }
    FLastWay = TAnswerWay::Terminal;
    Err(std::u16string(question) + u"\n[y/N] ");
    return ReadAnswer();
}

TAnswer TTerminalHost::ReadAnswer()
{
    std::string line;
    bool ended = false; // by its line break
    char part[256];
    while (!ended && std::fgets(part, sizeof part, stdin)) {
        const std::string_view read(part);
        ended = !read.empty() && read.back() == '\n';
        // The whole line is read, so that what is left of it does not answer the
        // next question; only its beginning can be an answer.
        if (line.size() < 16)
            line += read;
    }
    if (!ended) {
        // Ctrl-D, or a stop signal, while the operator had not ended the line:
        // the summary and whatever follows start on a line of their own. After
        // Ctrl-D the next question is asked anew.
        if (std::feof(stdin))
            std::clearerr(stdin);
        Err(u"\n");
    }
    std::string_view answer = TrimControls(std::string_view(line));
    return SameTextIgnoringCase(answer, std::string_view("y")) || SameTextIgnoringCase(answer, std::string_view("yes"))
               ? TAnswer::Yes
               : TAnswer::No;
}

void TTerminalHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    std::u16string text = Prefixed(u"Error", WithClosingPeriod(message)) + u'\n';
    if (!context.empty())
        text += LineBreaksToLf(context) + u'\n';
    Err(text);
}

void TTerminalHost::Write(std::FILE *stream, std::u16string_view text)
{
    ClearLiveLine();
    WriteText(stream, text);
}

void TTerminalHost::Out(std::u16string_view text) { Write(FOut, text); }

void TTerminalHost::Err(std::u16string_view text) { Write(FErr, text); }

void TTerminalHost::ShowLiveLine(std::u16string_view text)
{
    if (!FLiveLines)
        return;
    // A line as wide as the terminal would wrap, and "\r" would then go back to
    // its last row only.
    const std::size_t width = TerminalWidth(FErr);
    text = text.substr(0, width > 1 ? width - 1 : 0);
    std::u16string line = u"\r" + std::u16string(text);
    if (FEraseCode)
        line += u"\x1b[K";
    else if (FLiveLength > text.size())
        line.append(FLiveLength - text.size(), u' ');
    WriteText(FErr, line);
    FLiveLength = std::max(FEraseCode ? 0 : FLiveLength, text.size());
    if (FLiveLength == 0)
        FLiveLength = 1; // an empty live line is still one to end
}

void TTerminalHost::ReplaceLiveLine(std::u16string_view text)
{
    if (FLiveLength == 0) {
        WriteText(FErr, std::u16string(text) + u'\n');
        return;
    }
    std::u16string line = u"\r" + std::u16string(text);
    if (FEraseCode)
        line += u"\x1b[K";
    else if (FLiveLength > text.size())
        line.append(FLiveLength - text.size(), u' ');
    FLiveLength = 0;
    WriteText(FErr, line + u'\n');
}

void TTerminalHost::ClearLiveLine()
{
    if (FLiveLength == 0)
        return;
    WriteText(FErr, FEraseCode ? std::u16string(u"\r\x1b[K") : u"\r" + std::u16string(FLiveLength, u' ') + u"\r");
    FLiveLength = 0;
}
