// One value of an INI settings file, read as Qt's QSettings (IniFormat) reads it.
//
// The POSIX side's settings store reads its files with it (host/posix/SystemHost.cpp).
// Written by hand: the files are QSettings' own format, written by QSettings or
// by an operator who edits them, and a general INI library parses its quoting,
// its backslash escapes, its "@Type(...)" values, its lists, its
// percent-encoded key names and its comments differently. Every rule here is
// QSettings', as Qt 6 reads such a file on Linux (tests/linux/test_qtparity
// holds the two readers to each other).
#pragma once

#include <string>
#include <string_view>

enum class TIniValueKind
{
    Missing, // no line of the general section sets the key
    Text,    // one text
    NotText, // anything else: a list, @ByteArray(...), @Invalid(), a @Variant(...) of another type...
};

struct TIniValue
{
    TIniValueKind Kind = TIniValueKind::Missing;
    // The text of a Text value, as QSettings reads it (a NUL included).
    std::u16string Text;
};

// The value of key in the general section of the INI file whose bytes are
// content: the keys before any section and those under [General] (in any case).
// The last line that sets the key counts. A key name may be percent-encoded in
// the file ("Data%46older"), as QSettings writes names with characters it does
// not keep as they are; names are compared exactly, case included.
TIniValue ReadIniGeneralValue(std::string_view content, std::u16string_view key);
