// The terminal on POSIX systems.
#include "host/Terminal.h"

#include "text/Unicode.h"

#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

// Tells whether a stream is a terminal and how wide, and writes UTF-16 text out as UTF-8.
bool IsTerminal(std::FILE *stream) { return ::isatty(::fileno(stream)) != 0; }

std::size_t TerminalWidth(std::FILE *stream)
{
    struct winsize size {};
    // Fails for a pipe or file; a terminal may also report 0 columns.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool TerminalTakesEraseCode()
{
    const char *term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void WriteText(std::FILE *stream, std::u16string_view text)
{
    const std::string bytes = Utf16ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    // Shows text without a newline, such as a prompt, at once.
    std::fflush(stream);
}
