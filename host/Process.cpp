// The command line's process, the same on every system; see Process.h. Each
// side's Process.cpp has the rest.
#include "host/Process.h"

#include "host/Path.h"
#include "host/Primitives.h"

#include <atomic>

namespace {
std::atomic<int> Signal{0};
}

int StopSignal() { return Signal.load(); }

void RecordStopSignal(int signal) { Signal = signal; }

TOutputFile::~TOutputFile()
{
    std::u16string reason;
    if (IsOpen() && Close(reason) && !FStandardOutput)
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
    if (FStandardOutput)
        return written;
    if (written && RenameFile(FAside, FPath))
        return true;
    if (written)
        reason = LastSystemError();
    DeleteFileIfAny(FAside);
    return false;
}
