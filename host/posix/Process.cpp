// The command line's process on POSIX systems: its arguments as bytes, the
// signals that ask to stop, and the report file.
#include "host/Process.h"

#include "host/FileSystem.h"
#include "host/Path.h"
#include "host/Primitives.h"
#include "host/posix/Internal.h"
#include "text/Error.h"
#include "text/Unicode.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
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

void TOutputFile::OpenStandardOutput()
{
    std::fflush(stdout); // what the program wrote there before comes first
    FStandardOutput = true;
    FHandle = STDOUT_FILENO;
}

bool TOutputFile::CloseDirect(std::u16string &reason)
{
    const int fd = int(FHandle);
    FHandle = -1;
    if (FStandardOutput || fd == -1)
        return true;
    if (::close(fd) == 0)
        return true;
    reason = LastSystemError();
    return false;
}

bool TOutputFile::WriteDirectly(std::string_view bytes, std::u16string &reason)
{
    return Posix::WriteAllBytes(int(FHandle), bytes, reason);
}

namespace {
// The names of what a process has open ("/dev/stdout", "/dev/fd/3",
// "/proc/self/fd/1"): links to a file that is already open, written where
// the process writes, never replaced.
bool NamesAnOpenFile(const std::string &path)
{
    for (const char *prefix : {"/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/"})
        if (path.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    return false;
}
}

TOutputKind OutputKindOf(std::u16string_view path, std::u16string &target, std::u16string &reason)
{
    target = path;
    const std::string native = NativePath(path);
    struct stat named {}, reached {};
    if (::lstat(native.c_str(), &named) != 0 || S_ISREG(named.st_mode))
        return TOutputKind::Replace; // the file written aside says why, where it cannot be made
    const bool reaches = ::stat(native.c_str(), &reached) == 0;
    if (reaches && S_ISDIR(reached.st_mode)) {
        errno = EISDIR;
        reason = LastSystemError();
        return TOutputKind::Refused;
    }
    if (reaches && (!S_ISREG(reached.st_mode) || NamesAnOpenFile(native)))
        return TOutputKind::Direct;
    reason = ResolveDestination(path, target);
    return reason.empty() ? TOutputKind::Replace : TOutputKind::Refused;
}

std::intptr_t OpenForAppending(std::u16string_view path, std::u16string &reason)
{
    const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        reason = LastSystemError();
    return fd;
}
