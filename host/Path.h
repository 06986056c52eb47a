// Paths on each platform. Paths are UTF-16 texts everywhere in the program;
// only in the host do they meet the system: as bytes on POSIX systems (see
// posix/Internal.h), as wide characters on Windows (see windows/Internal.h).
// Each side defines these in its Path.cpp; JoinPath is the same on both.
#pragma once

#include <string>
#include <string_view>

// The character that joins a file name to a folder: "\" on Windows, "/"
// elsewhere.
extern const char16_t PathSeparator;

// The path as SQLite takes it: UTF-8 on every system (on Linux, the bytes of the
// name itself).
std::string SQLiteFileName(std::u16string_view path);

// The database file as an SQLite URI ("file:...") with the query parameters
// given ("mode=ro", "immutable=1": read as it stands, no lock, no journal, no
// log, nothing created beside it); empty where the path has no such form (a
// Windows path of the "\\?\" form or a share).
std::string SQLiteFileUri(std::u16string_view path, std::string_view parameters);

// A file name joined to a folder with one separator.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view fileName);

// The full form of a path that may be relative to the current folder.
std::u16string AbsolutePath(std::u16string_view path);

// The system's text for its last error (errno, or GetLastError on Windows).
std::u16string LastSystemError();

// The path without one trailing separator: on Windows a last backslash is
// removed ("C:\" becomes "C:"); elsewhere a last "/" unless it is the whole path.
std::u16string_view WithoutTrailingSeparator(std::u16string_view path);

// A data folder as the operator typed it: without the characters U+0000 to
// U+0020 at either end, and without one trailing separator.
std::u16string_view FolderOfText(std::u16string_view text);

// A path with its names as the system resolves them, before anything is read or
// written through it. On Windows every name but "." and ".." loses its trailing
// dots and spaces ("C:\data.\v7..", "C:\data\v7. ." are "C:\data\v7"), as Win32
// does to the last name of a path alone: it keeps them on the other names, and
// on every name of a path in the "\\?\" form, where a folder could be created
// that Explorer cannot open. A name of dots and spaces alone becomes "." (the
// folder it is in). The root is kept as it is: a drive ("C:"), a share
// ("\\server\share"), and in the "\\?\" and "\\.\" forms the drive, volume or
// share after the prefix. Elsewhere the path as it is: a trailing dot is a
// character of the name.
std::u16string ResolvedFolder(std::u16string_view path);

// True when two folder texts are the same text: on Windows with the letters A to
// Z compared without regard to case, elsewhere exactly.
bool SameFolderText(std::u16string_view a, std::u16string_view b);
