// The command line's process on each platform; see Process.h.
#include "host/Process.h"

#include "host/FilePrimitives.h"

#include "text/Error.h"
#include "text/Path.h"
#include "text/Unicode.h"

#include <algorithm>
#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
std::atomic<int> Signal{0};
}

int StopSignal() { return Signal.load(); }

TOutputFile::~TOutputFile()
{
    std::u16string reason;
    if (IsOpen() && Close(reason))
        DeleteFileIfAny(FAside);
}

bool TOutputFile::WriteAndClose(std::string_view bytes, std::u16string &reason)
{
    const bool written = Write(bytes, reason);
    return Finish(Close(reason) && written, reason);
}

bool TOutputFile::WriteAndClose(const std::function<void(const std::function<void(std::string_view)> &)> &write,
                                std::u16string &reason)
{
    bool written = true;
    write([&](std::string_view piece) { written = written && Write(piece, reason); });
    return Finish(Close(reason) && written, reason);
}

bool TOutputFile::Finish(bool written, std::u16string &reason)
{
    if (written && RenameFile(FAside, FPath))
        return true;
    if (written)
        reason = LastSystemError();
    DeleteFileIfAny(FAside);
    return false;
}

#ifdef _WIN32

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

namespace {
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        Signal = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        Signal = SIGBREAK;
        break;
    case CTRL_CLOSE_EVENT:
        Signal = 1; // as SIGHUP
        break;
    default:
        Signal = SIGTERM;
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
    FHandle = handle;
    return true;
}

bool TOutputFile::IsOpen() const { return FHandle != nullptr; }

bool TOutputFile::Close(std::u16string &reason)
{
    const bool closed = CloseHandle(FHandle) != 0;
    if (!closed)
        reason = LastSystemError();
    FHandle = nullptr;
    return closed;
}

bool TOutputFile::Write(std::string_view bytes, std::u16string &reason)
{
    bool written = true;
    while (written && !bytes.empty()) {
        DWORD done = 0;
        const DWORD part = DWORD(std::min<std::size_t>(bytes.size(), 1u << 20));
        written = WriteFile(FHandle, bytes.data(), part, &done, nullptr) != 0 && done > 0;
        bytes.remove_prefix(done);
    }
    if (!written)
        reason = LastSystemError();
    return written;
}

#else

std::vector<std::u16string> ProgramArguments(int argc, char **argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(DecodeUtf8Escaping(argv[i]));
    return arguments;
}

namespace {
void OnStopSignal(int signal)
{
    Signal = signal;
    RequestStop();
}
}

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a read waiting for an answer returns
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool TOutputFile::Open(std::u16string_view path, std::u16string &reason)
{
    FPath = path;
    FAside = FPath + u".writing";
    FHandle = ::open(NativePath(FAside).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0)
        reason = LastSystemError();
    return FHandle >= 0;
}

bool TOutputFile::IsOpen() const { return FHandle >= 0; }

bool TOutputFile::Close(std::u16string &reason)
{
    const bool closed = ::close(FHandle) == 0;
    if (!closed)
        reason = LastSystemError();
    FHandle = -1;
    return closed;
}

bool TOutputFile::Write(std::string_view bytes, std::u16string &reason)
{
    bool written = true;
    while (written && !bytes.empty()) {
        const ssize_t done = ::write(FHandle, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR)
            continue;
        written = done > 0;
        if (written)
            bytes.remove_prefix(std::size_t(done));
    }
    if (!written)
        reason = LastSystemError();
    return written;
}

#endif
