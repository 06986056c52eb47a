// What the command line needs of its process on each platform: its arguments as
// texts, the signals that ask a run to stop, and the file of its report.
#pragma once

#include "host/NewFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The arguments the program was started with, the program itself first. On Linux
// the bytes of an argument need not be UTF-8: those that are not are kept apart
// (see DecodeUtf8Escaping). On Windows they are read as UTF-16 from the system.
std::vector<std::u16string> ProgramArguments(int argc, char **argv);

// The argument that asks a program for its help in the system's own way ("/?"
// on Windows), or the empty text where the system has none.
std::u16string_view SystemHelpArgument();

// Makes SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl-C, Ctrl-Break and the
// closing of the console) ask the run to stop at its next row (RequestStop). A
// question waiting for its answer is then answered No.
void CatchStopSignals();

// The number of the signal that asked the run to stop (SIGINT is 2), or 0.
int StopSignal();

// The file a report is written to (by the command line, or from a window's
// summary): opened before the run, so that a path that cannot be written is
// known at once; written once, at the end.
class TOutputFile
{
public:
    TOutputFile() = default;
    ~TOutputFile();
    TOutputFile(const TOutputFile &) = delete;
    TOutputFile &operator=(const TOutputFile &) = delete;

    // Opens the path for the report (OutputKindOf):
    // - a path that names nothing or a regular file: the report is written aside,
    //   in a new file of the same folder made as NewFile.h makes every file
    //   ("<name>.writing-<random>", the running user's alone), which takes the
    //   path's place once complete, so that whatever is at the path stays as it
    //   is until then; a link to a regular file, where the link may lead there
    //   (ResolveDestination), has the file it leads to replaced so;
    // - a device or a pipe ("/dev/null", "/dev/stdout"; "NUL", "CON" on
    //   Windows), or a link to one: written to directly, never replaced;
    // - a folder or a dangling link: refused.
    // False, with the reason, when the path cannot be written.
    bool Open(std::u16string_view path, std::u16string &reason);
    // Takes standard output for the file: written there as it is, byte for byte
    // (no line end changed; to a console as the characters of its UTF-8), and
    // neither closed nor put anywhere at the end.
    void OpenStandardOutput();
    bool IsOpen() const { return FAside.IsOpen() || FHandle != -1; }
    // Writes the bytes, closes the file and puts it in the path's place; false,
    // with the reason, when that fails (the file written aside is then gone). A
    // file never written goes with this object.
    bool WriteAndClose(std::string_view bytes, std::u16string &reason);
    // The same for a file written in pieces: write gets a function that writes
    // one piece (a piece after a failed one is not written).
    bool WriteAndClose(const std::function<void(const std::function<void(std::string_view)> &)> &write,
                       std::u16string &reason);

private:
    // Writes the bytes; false, with the reason, when that fails.
    bool Write(std::string_view bytes, std::u16string &reason);
    // Closes the file and puts it in place, or removes it when written is false.
    bool Finish(bool written, std::u16string &reason);
    // Writes to the device, the pipe or standard output of FHandle; closes it.
    bool WriteDirectly(std::string_view bytes, std::u16string &reason);
    bool CloseDirect(std::u16string &reason);

    TNewFile FAside;
    std::u16string FPath; // the file the one written aside replaces
    bool FStandardOutput = false;
    bool FFlushed = false; // the program's own streams, before the first direct write
    // Standard output on a console: the first bytes of a character whose last
    // ones are still to come.
    std::string FPending;
    // A device, a pipe or standard output: a file descriptor on POSIX systems, a
    // HANDLE on Windows; -1 when none.
    std::intptr_t FHandle = -1;
};

// How a file named for output is written (TOutputFile::Open): replaced by a
// file written aside (target says which file: the path, or the file a link to
// it leads to), written directly (a device or a pipe: target is the path), or
// refused (with the reason).
enum class TOutputKind { Replace, Direct, Refused };
TOutputKind OutputKindOf(std::u16string_view path, std::u16string &target, std::u16string &reason);
// Opens an existing device, pipe or file for writing at its end, creating
// nothing; -1, with the reason, when it cannot.
std::intptr_t OpenForAppending(std::u16string_view path, std::u16string &reason);
