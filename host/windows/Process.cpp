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

bool TOutputFile::IsOpen() const { return FHandle != -1; }

bool TOutputFile::Close(std::u16string &reason)
{
    const bool closed = CloseHandle(reinterpret_cast<HANDLE>(FHandle)) != 0;
    if (!closed)
        reason = LastSystemError();
    FHandle = -1;
    return closed;
}

bool TOutputFile::Write(std::string_view bytes, std::u16string &reason)
{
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
