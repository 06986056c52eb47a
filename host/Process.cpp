// The command line's process on each platform; see Process.h.
#include "host/Process.h"

#include "text/Error.h"
#include "text/Unicode.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {
std::atomic<int> Signal{0};
}

int StopSignal() { return Signal.load(); }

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

#endif
