// Paths on each platform. Paths are UTF-16 texts everywhere in the program;
// only here, in the input file and in the host's file operations do they meet
// the system: as bytes on Linux, as wide characters on Windows.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
// The character that joins a file name to a folder.
constexpr char16_t PathSeparator = u'\\';
using TNativePath = std::wstring;
#else
constexpr char16_t PathSeparator = u'/';
using TNativePath = std::string;
#endif

// The path in the system's form: on Linux its UTF-8 bytes (with the bytes that
// DecodeUtf8Escaping kept apart restored), on Windows its full form in wide
// characters (Win32ApiPath of FullWin32Path; empty for a path holding a NUL).
TNativePath NativePath(std::u16string_view path);

// The path as SQLite takes it: UTF-8 on every system (on Linux, the bytes of the
// name itself).
std::string SQLiteFileName(std::u16string_view path);

#ifdef _WIN32
// The absolute, normalised form of a Windows path: "." and ".." resolved, "/"
// turned into "\", a relative path taken from the current folder, a drive alone
// ("C:") taken for its root. A "\\?\" path is kept as it is; the path itself
// when it cannot be normalised.
std::wstring FullWin32Path(const std::wstring &path);
// A full path as the Win32 calls take it: drive and UNC paths of MAX_PATH - 12
// characters or more (Win32 refuses a folder path that long in the plain form)
// in the "\\?\" form, which is taken verbatim.
std::wstring Win32ApiPath(const std::wstring &full);
#endif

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

// True when two folder texts are the same text: on Windows with the letters A to
// Z compared without regard to case, elsewhere exactly.
bool SameFolderText(std::u16string_view a, std::u16string_view b);
