// What the command line needs of its process on each platform: its arguments as
// texts, and the signals that ask a run to stop.
#pragma once

#include <string>
#include <vector>

// The arguments the program was started with, the program itself first. On Linux
// the bytes of an argument need not be UTF-8: those that are not are kept apart
// (see DecodeUtf8Escaping). On Windows they are read as UTF-16 from the system.
std::vector<std::u16string> ProgramArguments(int argc, char **argv);

// Makes SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl-C, Ctrl-Break and the
// closing of the console) ask the run to stop at its next row (RequestStop). A
// question waiting for its answer is then answered No.
void CatchStopSignals();

// The number of the signal that asked the run to stop (SIGINT is 2), or 0.
int StopSignal();
