// The ANSI code page of this system, in which version-6 XML files without a
// byte-order mark are read: on Windows the system's (by the system's own
// conversion, unless it is Windows-1252), elsewhere Windows-1252. Each side
// defines it in its AnsiCodePage.cpp.
#pragma once

#include "text/Unicode.h"

const TAnsiCodePage &SystemAnsiCodePage();

// Appends the UTF-8 form of bytes in the system's ANSI code page.
inline void AppendAnsiAsUtf8(std::string &out, std::string_view bytes)
{
    SystemAnsiCodePage().AppendAsUtf8(out, bytes);
}
