// The host of the command line; see TerminalHost.h.
#include "host/TerminalHost.h"

#include "text/TextUtil.h"
#include "text/Unicode.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
bool IsTerminal(std::FILE *stream)
{
#ifdef _WIN32
    // A console; the NUL device is a character device too, but nobody types there.
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
#else
    return ::isatty(::fileno(stream)) != 0;
#endif
}
}

void WriteText(std::FILE *stream, std::u16string_view text)
{
#ifdef _WIN32
    DWORD mode = 0;
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
        // WriteConsoleW bypasses the stream's buffer, so what was buffered earlier must go out
        // first or it would appear after this text.
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(console, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
#endif
    // Reached on Windows too when the stream is redirected to a file or pipe, which then receives
    // UTF-8.
    const std::string bytes = Utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

TTerminalHost::TTerminalHost(bool assumeYes, std::FILE *out, std::FILE *err)
    : FAssumeYes(assumeYes), FOut(out), FErr(err)
{
}

// A terminal has no folder dialog: the answer is false at once and the caller's path is left
// untouched.
bool TTerminalHost::SelectFolder(std::u16string_view, std::u16string &) { return false; }

TAnswer TTerminalHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    // Errors and questions go to FErr and information to FOut, so redirecting the output does not
    // hide a question. Information is written without a label or an added line feed; only warnings
    // and confirmations wait for an answer.
    switch (kind) {
    case TMessageKind::Error:
        WriteText(FErr, u"Error: " + LineBreaksToLf(text) + u'\n');
        return TAnswer::OK;
    case TMessageKind::Warning:
        WriteText(FErr, u"Warning: " + LineBreaksToLf(text) + u'\n');
        return Ask();
    case TMessageKind::Confirmation:
        WriteText(FErr, u"Confirm: " + LineBreaksToLf(text) + u'\n');
        return Ask();
    case TMessageKind::Information:
        WriteText(FOut, LineBreaksToLf(text));
        return TAnswer::OK;
    }
    return TAnswer::Cancel;
}

TAnswer TTerminalHost::Ask()
{
    // Tested before the terminal, so that a run with assumeYes and redirected input gets Yes;
    // without assumeYes such input gives No and is not read.
    if (FAssumeYes)
        return TAnswer::Yes;
    if (!IsTerminal(stdin))
        return TAnswer::No;
    WriteText(FErr, u"[y/N] ");
    char line[64];
    // End of input or a read error gives Cancel, unlike an empty line, which gives No.
    if (!std::fgets(line, sizeof line, stdin))
        return TAnswer::Cancel;
    // fgets keeps the line feed, which has to be trimmed before comparing: " YES\n" becomes "YES"
    // and is accepted, while "yep" is No.
    std::string_view answer = TrimControls(std::string_view(line));
    return SameTextIgnoringCase(answer, std::string_view("y")) || SameTextIgnoringCase(answer, std::string_view("yes"))
               ? TAnswer::Yes
               : TAnswer::No;
}

void TTerminalHost::ReportCounts(std::u16string_view label, const TImportCounts &counts)
{
    // Counts of 10, 8 and 2 give "<label>: 10 read, 8 stored, 2 skipped (duplicate key)". The
    // numbers are shown as passed, with no check that they add up.
    WriteText(FErr, std::u16string(label) + u": " + FormatCount(counts.Read) + u" read, " + FormatCount(counts.Stored)
                        + u" stored, " + FormatCount(counts.Skipped) + u" skipped (duplicate key)\n");
}

void TTerminalHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    // Message and context are joined first and written in one call; an empty context adds no blank
    // line.
    std::u16string text = u"Error: " + WithClosingPeriod(message) + u'\n';
    if (!context.empty())
        text += LineBreaksToLf(context) + u'\n';
    WriteText(FErr, text);
}
