#include "text/Path.h"

#include "text/TextUtil.h"
#include "text/Unicode.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

std::u16string JoinPath(std::u16string_view folder, std::u16string_view fileName)
{
    std::u16string path(folder);
    path += PathSeparator;
    path += fileName;
    return path;
}

#ifdef _WIN32

TNativePath NativePath(std::u16string_view path)
{
    std::wstring wide(path.begin(), path.end());
    // Paths beyond MAX_PATH need the prefix that turns off the parsing of the
    // plain form; it applies to full paths of a drive or a share only.
    if (wide.size() >= 248 && wide.rfind(L"\\\\?\\", 0) != 0) {
        std::wstring full(wide);
        if (const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr)) {
            full.resize(length);
            full.resize(GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
        }
        if (full.size() > 2 && full[1] == L':')
            return L"\\\\?\\" + full;
        if (full.rfind(L"\\\\", 0) == 0)
            return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return wide;
}

std::string SQLiteFileName(std::u16string_view path)
{
    const std::wstring native = NativePath(path);
    return Utf16ToUtf8(std::u16string(native.begin(), native.end()));
}

std::u16string AbsolutePath(std::u16string_view path)
{
    const std::wstring wide(path.begin(), path.end());
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return std::u16string(path);
    std::wstring full(length, L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
    return std::u16string(full.begin(), full.end());
}

std::u16string LastSystemError()
{
    const DWORD code = GetLastError();
    wchar_t *text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::u16string message(text, text + length);
    LocalFree(text);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' '))
        message.pop_back();
    if (message.empty())
        message = u"System error " + Ascii(std::to_string(code)) + u".";
    return message;
}

std::u16string_view WithoutTrailingSeparator(std::u16string_view path)
{
    return !path.empty() && path.back() == u'\\' ? path.substr(0, path.size() - 1) : path;
}

bool SameFolderText(std::u16string_view a, std::u16string_view b) { return SameTextIgnoringCase(a, b); }

#else

TNativePath NativePath(std::u16string_view path) { return EncodeUtf8Escaping(path); }

std::string SQLiteFileName(std::u16string_view path) { return NativePath(path); }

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

bool SameFolderText(std::u16string_view a, std::u16string_view b) { return a == b; }

#endif
