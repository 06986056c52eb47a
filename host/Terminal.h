// What the command line needs of its terminal (a console on Windows). Each
// side defines these in its Terminal.cpp.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// True when the stream is a terminal (a console), where someone may type.
bool IsTerminal(std::FILE *stream);
// The columns of the terminal (or console) of a stream; 80 when not known.
std::size_t TerminalWidth(std::FILE *stream);
// True when the terminal takes "ESC [ K" (erase to the end of the line). A
// Windows console is written as characters, without escape codes; a terminal
// that says it is "dumb" may show them as they are.
bool TerminalTakesEraseCode();
// Writes text to a stream: to a console as its characters (on Windows, where a
// console does not take UTF-8 as such), to anything else as UTF-8; then flushes.
void WriteText(std::FILE *stream, std::u16string_view text);
