// The host of the command line; see TerminalHost.h.
#include "app/cli/TerminalHost.h"

#include "host/Terminal.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

TTerminalHost::TTerminalHost(bool assumeYes, std::FILE *out, std::FILE *err)
    : FAssumeYes(assumeYes), FOut(out), FErr(err), FLiveLines(IsTerminal(err)), FEraseCode(TerminalTakesEraseCode())
{
}

bool TTerminalHost::SelectFolder(std::u16string_view, std::u16string &) { return false; }

TAnswer TTerminalHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    switch (kind) {
    case TMessageKind::Error:
        Err(u"Error: " + LineBreaksToLf(text) + u'\n');
        return TAnswer::OK;
    case TMessageKind::Warning:
        Err(u"Warning: " + LineBreaksToLf(text) + u'\n');
        return AskOnTerminal(u"");
    case TMessageKind::Confirmation:
        Err(u"Confirm: " + LineBreaksToLf(text) + u'\n');
        return AskOnTerminal(u"");
    case TMessageKind::Information:
        Out(LineBreaksToLf(text));
        return TAnswer::OK;
    }
    return TAnswer::Cancel;
}

TAnswer TTerminalHost::Ask(const TQuestion &question)
{
    Err((question.Box() == TMessageKind::Confirmation ? u"Confirm: " : u"Warning: ") + LineBreaksToLf(question.Text)
        + u'\n');
    return AskOnTerminal(question.Kind == TQuestionKind::CreateDestFolder ? u"; use --yes to create it"
                                                                          : u"; use --yes to replace");
}

bool TTerminalHost::InputIsTerminal() const { return IsTerminal(stdin); }

TAnswer TTerminalHost::AskOnTerminal(std::u16string_view hint)
{
    if (FAssumeYes) {
        FLastWay = TAnswerWay::YesOption;
        return TAnswer::Yes;
    }
    if (!InputIsTerminal()) {
        FLastWay = TAnswerWay::NotATerminal;
        // Said once a run: a script that declines every file hears it once.
        if (!FToldNotATerminal) {
            FToldNotATerminal = true;
            Err(u"(standard input is not a terminal: answered No" + std::u16string(hint) + u")\n");
        }
        return TAnswer::No;
    }
    FLastWay = TAnswerWay::Terminal;
    Err(u"[y/N] ");
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return TAnswer::Cancel;
    std::string_view answer = TrimControls(std::string_view(line));
    return SameTextIgnoringCase(answer, std::string_view("y")) || SameTextIgnoringCase(answer, std::string_view("yes"))
               ? TAnswer::Yes
               : TAnswer::No;
}

void TTerminalHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    std::u16string text = u"Error: " + WithClosingPeriod(message) + u'\n';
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
