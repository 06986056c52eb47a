// The text operations in the UTF-16 text model, for the tests: the program
// works on UTF-8 throughout, and the tests state many of their cases, and check
// the UTF-8 operations against these, in UTF-16.
#pragma once

#include "host/InputFile.h"
#include "text/Unicode.h"
#include "text/XmlText.h"

#include <string>
#include <string_view>
#include <vector>

// Reads a whole file as a list of lines (see TTextLineReader), in UTF-16.
inline std::vector<std::u16string> ReadTextLines(std::u16string_view path)
{
    TTextLineReader reader = FileLines(path);
    std::vector<std::u16string> lines;
    std::string_view line;
    while (reader.Next(line))
        lines.push_back(Utf8ToUtf16(line));
    return lines;
}

// The text as a JSON string literal (see AppendJsonQuoted); a lone surrogate
// becomes U+FFFD.
inline std::u16string JsonQuote(std::u16string_view text)
{
    std::string quoted;
    AppendJsonQuoted(quoted, Utf16ToUtf8(text));
    return Utf8ToUtf16(quoted);
}
