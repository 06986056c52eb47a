// The command line's process on Windows: its arguments in UTF-16, the console's
// stop events, and the report file.
#include "host/Process.h"

#include "host/FileSystem.h"
#include "host/Path.h"
#include "host/Primitives.h"
#include "host/windows/Internal.h"
#include "text/Error.h"
#include "text/Unicode.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <windows.h>
#include <shellapi.h>

std::vector<std::u16string> ProgramArguments(int, char **)
{
    std::vector<std::u16string> arguments;
    int count = 0;
    wchar_t **values = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; values && i < count; ++i) {
        const std::wstring_view value(values[i]);
        arguments.emplace_back(value.begin(), value.end());
    }
    LocalFree(values);
    return arguments;
}

std::u16string_view SystemHelpArgument() { return u"/?"; }

namespace {
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        RecordStopSignal(SIGINT);
        break;
    case CTRL_BREAK_EVENT:
        RecordStopSignal(SIGBREAK);
        break;
    case CTRL_CLOSE_EVENT:
        RecordStopSignal(1); // as SIGHUP
        break;
    default:
        RecordStopSignal(SIGTERM);
        break;
    }
    RequestStop();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // The process ends when this returns: wait, and let the run drop what it
    // built and end the process itself.
    Sleep(INFINITE);
    return TRUE;
}
}

void CatchStopSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void TOutputFile::OpenStandardOutput()
{
    std::fflush(stdout); // what the program wrote there before comes first
    FStandardOutput = true;
    FHandle = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE));
}

namespace {
bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// Writes UTF-8 to a console as its characters; a character cut at the end of
// the bytes waits in pending for the rest.
bool WriteToConsole(HANDLE console, std::string_view bytes, std::string &pending)
{
    pending += bytes;
    std::size_t whole = ValidUtf8Length(pending);
    // The start of a sequence within the last three bytes may be completed by
    // the next piece; anything else that is not UTF-8 is written as it comes.
    if (whole + 4 <= pending.size() || bytes.empty())
        whole = pending.size();
    const std::u16string text = Utf8ToUtf16(std::string_view(pending).substr(0, whole));
    pending.erase(0, whole);
    bool written = true;
    for (std::size_t at = 0; written && at < text.size();) {
        DWORD done = 0;
        const DWORD part = DWORD(std::min<std::size_t>(text.size() - at, 8192));
        written = WriteConsoleW(console, text.data() + at, part, &done, nullptr) != 0 && done > 0;
        at += done;
    }
    return written;
}
}

bool TOutputFile::CloseDirect(std::u16string &reason)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(FHandle);
    FHandle = -1;
    if (FStandardOutput) {
        if (FPending.empty() || !IsConsole(handle))
            return true;
        if (WriteToConsole(handle, {}, FPending))
            return true;
        reason = LastSystemError();
        return false;
    }
    if (handle == reinterpret_cast<HANDLE>(-1) || CloseHandle(handle))
        return true;
    reason = LastSystemError();
    return false;
}

bool TOutputFile::WriteDirectly(std::string_view bytes, std::u16string &reason)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(FHandle);
    if (IsConsole(handle)) {
        if (WriteToConsole(handle, bytes, FPending))
            return true;
        reason = LastSystemError();
        return false;
    }
    return Win32::WriteAllBytes(handle, bytes, reason);
}

namespace {
// True when the name is one of the devices Windows finds in every folder (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$), whatever follows
// it after a "." or blanks ("NUL.json", "nul ").
bool IsDeviceName(std::u16string_view name)
{
    std::u16string base(name.substr(0, std::min(name.find(u'.'), name.size())));
    while (!base.empty() && (base.back() == u' ' || base.back() == u':'))
        base.pop_back();
    for (char16_t &c : base)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    for (const std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (base == device)
            return true;
    return base.size() == 4 && (base.compare(0, 3, u"COM") == 0 || base.compare(0, 3, u"LPT") == 0)
           && base[3] >= u'1' && base[3] <= u'9';
}
}

TOutputKind OutputKindOf(std::u16string_view path, std::u16string &target, std::u16string &reason)
{
    target = path;
    // A device: written where the system sends it.
    if (path.substr(0, 4) == u"\\\\.\\" || IsDeviceName(FileNameOf(path)))
        return TOutputKind::Direct;
    if (FolderExists(path) && !FileExists(path)) {
        reason = u"It is a folder";
        return TOutputKind::Refused;
    }
    return TOutputKind::Replace;
}

std::intptr_t OpenForAppending(std::u16string_view path, std::u16string &reason)
{
    const std::wstring native(path.begin(), path.end());
    const HANDLE handle = native.find(L'\0') != native.npos
                              ? INVALID_HANDLE_VALUE
                              : CreateFileW(native.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = LastSystemError();
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(handle);
}
