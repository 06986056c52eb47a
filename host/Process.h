// What the command line needs of its process on each platform: its arguments as
// texts, the signals that ask a run to stop, and the file of its report.
#pragma once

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

// The file the command line writes its report to: created (or emptied) when
// opened, before the run, so that a path that cannot be written is known at once;
// written once, at the end.
class TOutputFile
{
public:
    TOutputFile() = default;
    ~TOutputFile();
    TOutputFile(const TOutputFile &) = delete;
    TOutputFile &operator=(const TOutputFile &) = delete;

    // Creates the file that will take the path's place: written aside, under the
    // path's name with ".writing" added, so that whatever is at the path stays
    // as it is until the file is complete. False, with the system's reason in
    // reason, when it cannot be created.
    bool Open(std::u16string_view path, std::u16string &reason);
    // Takes standard output for the file: written there as it is, byte for byte
    // (no line end changed; to a console as the characters of its UTF-8), and
    // neither closed nor put anywhere at the end.
    void OpenStandardOutput();
    bool IsOpen() const;
    // Writes the bytes, closes the file and puts it in the path's place; false,
    // with the reason, when that fails (the file written aside is then gone). A
    // file never written goes with this object.
    bool WriteAndClose(std::string_view bytes, std::u16string &reason);
    // The same for a file written in pieces: write gets a function that writes
    // one piece (a piece after a failed one is not written).
    bool WriteAndClose(const std::function<void(const std::function<void(std::string_view)> &)> &write,
                       std::u16string &reason);

private:
    // Closes the file; false, with the reason, when that fails.
    bool Close(std::u16string &reason);
    // Writes the bytes; false, with the reason, when that fails.
    bool Write(std::string_view bytes, std::u16string &reason);
    // After a write: puts the file in place, or removes it when written is false.
    bool Finish(bool written, std::u16string &reason);

    std::u16string FPath;
    std::u16string FAside;
    bool FStandardOutput = false;
    // Standard output on a console: the first bytes of a character whose last
    // ones are still to come.
    std::string FPending;
    // A file descriptor on POSIX systems, a HANDLE (or an object of its own) on
    // Windows; -1 when none.
    std::intptr_t FHandle = -1;
};
