// The command line's process on POSIX systems: its arguments as bytes, the
// signals that ask to stop, and the report file.
#include "host/Process.h"

#include "host/Path.h"
#include "host/Primitives.h"
#include "host/posix/Internal.h"
#include "text/Error.h"
#include "text/Unicode.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::vector<std::u16string> ProgramArguments(int argc, char **argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(DecodeUtf8Escaping(argv[i]));
    return arguments;
}

std::u16string_view SystemHelpArgument() { return u""; }

namespace {
void OnStopSignal(int signal)
{
    RecordStopSignal(signal);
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

void TOutputFile::OpenStandardOutput()
{
    std::fflush(stdout); // what the program wrote there before comes first
    FStandardOutput = true;
    FHandle = STDOUT_FILENO;
}

bool TOutputFile::IsOpen() const { return FHandle >= 0; }

bool TOutputFile::Close(std::u16string &reason)
{
    if (FStandardOutput) {
        FHandle = -1;
        return true;
    }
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
