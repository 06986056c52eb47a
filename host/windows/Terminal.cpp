// The console on Windows, written as characters.
#include "host/Terminal.h"

#include "text/Unicode.h"

#include <io.h>
#include <windows.h>

namespace {
// Success of GetConsoleMode on a stream's system handle decides whether it counts as a console.
// WriteText then sends UTF-16 straight to the console, or UTF-8 bytes through the stream when
// output is redirected.
HANDLE ConsoleOf(std::FILE *stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }
}

// A console; the NUL device is a character device too, but nobody types there.
bool IsTerminal(std::FILE *stream)
{
    DWORD mode = 0;
    return GetConsoleMode(ConsoleOf(stream), &mode) != 0;
}

std::size_t TerminalWidth(std::FILE *stream)
{
    // This is the width of the screen buffer, which may exceed the visible window.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(ConsoleOf(stream), &info) && info.dwSize.X > 0)
        return std::size_t(info.dwSize.X);
    return 80;
}

bool TerminalTakesEraseCode() { return false; }

void WriteText(std::FILE *stream, std::u16string_view text)
{
    DWORD mode = 0;
    const HANDLE console = ConsoleOf(stream);
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
        // Bytes still buffered in the stream must go out first, or they would appear after this
        // text.
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(console, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
    const std::string bytes = Utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}
