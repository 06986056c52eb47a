// The command line's process on Windows: its arguments in UTF-16, the console's
// stop events, and the report file.
#include "host/Process.h"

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

bool TOutputFile::Open(std::u16string_view path, std::u16string &reason)
{
    FPath = path;
    FAside = FPath + u".writing";
    const std::wstring native = NativePath(FAside);
    const HANDLE handle = native.empty() || NativePath(path).empty()
                              ? INVALID_HANDLE_VALUE
                              : CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = LastSystemError();
        return false;
    }
    FHandle = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

void TOutputFile::OpenStandardOutput()
{
    std::fflush(stdout); // what the program wrote there before comes first
    FStandardOutput = true;
    FHandle = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool TOutputFile::IsOpen() const { return FHandle != -1; }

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

bool TOutputFile::Close(std::u16string &reason)
{
    if (FStandardOutput) {
        const HANDLE handle = reinterpret_cast<HANDLE>(FHandle);
        FHandle = -1;
        if (FPending.empty() || !IsConsole(handle))
            return true;
        if (WriteToConsole(handle, {}, FPending))
            return true;
        reason = LastSystemError();
        return false;
    }
    const bool closed = CloseHandle(reinterpret_cast<HANDLE>(FHandle)) != 0;
    if (!closed)
        reason = LastSystemError();
    FHandle = -1;
    return closed;
}

bool TOutputFile::Write(std::string_view bytes, std::u16string &reason)
{
    if (FStandardOutput && IsConsole(reinterpret_cast<HANDLE>(FHandle))) {
        if (WriteToConsole(reinterpret_cast<HANDLE>(FHandle), bytes, FPending))
            return true;
        reason = LastSystemError();
        return false;
    }
    bool written = true;
    while (written && !bytes.empty()) {
        DWORD done = 0;
        const DWORD part = DWORD(std::min<std::size_t>(bytes.size(), 1u << 20));
        written = WriteFile(reinterpret_cast<HANDLE>(FHandle), bytes.data(), part, &done, nullptr) != 0 && done > 0;
        bytes.remove_prefix(done);
    }
    if (!written)
        reason = LastSystemError();
    return written;
}
