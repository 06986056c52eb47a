// Paths on POSIX systems: bytes, which need not be UTF-8.
#include "host/Path.h"

#include "host/Primitives.h"
#include "host/posix/Internal.h"
#include "text/Unicode.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

const char16_t PathSeparator = u'/';

std::string NativePath(std::u16string_view path) { return EncodeUtf8Escaping(path); }

std::string SQLiteFileName(std::u16string_view path) { return NativePath(path); }

std::string SQLiteFileUri(std::u16string_view path, std::string_view parameters)
{
    // An empty authority ("file://"), then the absolute path: a path that starts
    // with "//" stays a path.
    return "file://" + UriPathBytes(NativePath(AbsolutePath(path))) + "?" + std::string(parameters);
}

std::u16string AbsolutePath(std::u16string_view path)
{
    if (!path.empty() && path[0] == u'/')
        return std::u16string(path);
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return std::u16string(path);
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return JoinPath(DecodeUtf8Escaping(folder), path);
}

std::u16string LastSystemError() { return Utf8ToUtf16(std::strerror(errno)); }

std::u16string_view WithoutTrailingSeparator(std::u16string_view path)
{
    return path.size() > 1 && path.back() == u'/' ? path.substr(0, path.size() - 1) : path;
}

// A trailing dot or space is a character of a name here.
std::u16string ResolvedFolder(std::u16string_view path) { return std::u16string(path); }

bool SameFolderText(std::u16string_view a, std::u16string_view b) { return a == b; }

