// The command line's process, the same on every system; see Process.h. Each
// side's Process.cpp has the rest.
#include "host/Process.h"

#include "host/Path.h"
#include "host/FileSystem.h"
#include "host/Primitives.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<int> Signal{0};
}

int StopSignal() { return Signal.load(); }

void RecordStopSignal(int signal) { Signal = signal; }

TOutputFile::~TOutputFile()
{
    if (FAside.IsOpen()) {
        FAside.Close();
        DeleteFileIfAny(FAside.Path());
    } else if (FHandle != -1 && !FStandardOutput) {
        std::u16string ignored;
        CloseDirect(ignored);
    }
}

bool TOutputFile::Open(std::u16string_view path, std::u16string &reason)
{
    std::u16string target;
    switch (OutputKindOf(path, target, reason)) {
    case TOutputKind::Refused:
        return false;
    case TOutputKind::Direct:
        FHandle = OpenForAppending(target, reason);
        return FHandle != -1;
    case TOutputKind::Replace:
        break;
    }
    // What a run that was killed while writing there left goes first.
    const std::u16string prefix = FileNameOf(target) + u".writing-";
    RemoveLeftFiles(ParentFolder(target), prefix, {u""});
    FPath = target;
    return FAside.Create(ParentFolder(target), prefix, reason);
}

bool TOutputFile::Write(std::string_view bytes, std::u16string &reason)
{
    if (FAside.IsOpen())
        return FAside.Write(bytes, reason);
    // A device or pipe may be where the program's own output goes
    // ("/dev/stdout"): what the program wrote before comes first.
    if (!FFlushed) {
        std::fflush(nullptr);
        FFlushed = true;
    }
    return WriteDirectly(bytes, reason);
}

bool TOutputFile::WriteAndClose(std::string_view bytes, std::u16string &reason)
{
    return Finish(Write(bytes, reason), reason);
}

bool TOutputFile::WriteAndClose(const std::function<void(const std::function<void(std::string_view)> &)> &write,
                                std::u16string &reason)
{
    bool written = true;
    write([&](std::string_view piece) { written = written && Write(piece, reason); });
    return Finish(written, reason);
}

bool TOutputFile::Finish(bool written, std::u16string &reason)
{
    if (!FAside.IsOpen())
        return CloseDirect(reason) && written;
    // Only the file this run made and wrote takes the path's place.
    if (written && !FAside.StillAtPath()) {
        reason = u"The file written aside, \"" + FAside.Path() + u"\", was replaced by another one meanwhile";
        written = false;
    }
    written = FAside.Close(reason) && written;
    if (written && RenameFile(FAside.Path(), FPath))
        return true;
    if (written)
        reason = LastSystemError();
    DeleteFileIfAny(FAside.Path());
    return false;
}
