// Reading a version-6 file or a small file whole, the same on every system;
// each side's InputFile.cpp opens and reads it.
#include "host/InputFile.h"

#include "host/AnsiCodePage.h"
#include "host/Primitives.h"
#include "text/Error.h"
#include "text/Unicode.h"

#include <memory>

void RaiseFileError(const char *what, const std::u16string &fullPath, const std::u16string &reason)
{
    throw EError(Ascii(what) + u" \"" + fullPath + u"\". " + reason);
}

TTextLineReader FileLines(std::u16string_view path)
{
    return TTextLineReader(std::make_unique<TInputFile>(path), SystemAnsiCodePage());
}

std::optional<std::string> ReadWholeFile(std::u16string_view path)
{
    try {
        TInputFile file(path);
        std::string content;
        char buffer[16384];
        while (const std::size_t read = file.Read(buffer, sizeof buffer))
            content.append(buffer, read);
        return content;
    } catch (const EError &) {
        return std::nullopt;
    }
}
