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

namespace {
// The bytes of a path in a URI: "%", "?" and "#" would end or change it.
std::string UriPath(std::string_view bytes)
{
    // Every byte but the unreserved ones and "/" is percent-encoded, so that no
    // part of a file name can read as a query, a fragment or an authority.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 0xF];
        }
    }
    return uri;
}
}

#ifdef _WIN32

namespace {
const std::wstring VerbatimPrefix = L"\\\\?\\";
const std::wstring VerbatimUncPrefix = L"\\\\?\\UNC\\";

// Win32 refuses a folder path of MAX_PATH - 12 characters or more (room is kept for
// an 8.3 file name) unless it is in the "\\?\" form.
constexpr std::size_t LongPathLength = MAX_PATH - 12;

bool StartsWith(const std::wstring &text, const std::wstring &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
}

std::wstring FullWin32Path(const std::wstring &path)
{
    if (path.empty() || StartsWith(path, VerbatimPrefix))
        return path;
    // A drive alone, as the run leaves "C:\" when it takes off the last
    // backslash, is the root of that drive: the imports join file names to it
    // with a backslash. (Windows itself would take it for the drive's current
    // folder.)
    if (path.size() == 2 && path[1] == L':')
        return path + L'\\';
    std::wstring full(path.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

std::wstring Win32ApiPath(const std::wstring &full)
{
    if (full.size() < LongPathLength || StartsWith(full, VerbatimPrefix))
        return full;
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\')
        return VerbatimPrefix + full;
    if (StartsWith(full, L"\\\\") && !StartsWith(full, L"\\\\.\\"))
        return VerbatimUncPrefix + full.substr(2);
    return full;
}

TNativePath NativePath(std::u16string_view path)
{
    if (path.find(u'\0') != path.npos)
        return {};
    return Win32ApiPath(FullWin32Path(std::wstring(path.begin(), path.end())));
}

std::string SQLiteFileName(std::u16string_view path)
{
    const std::wstring native = NativePath(path);
    return Utf16ToUtf8(std::u16string(native.begin(), native.end()));
}

std::string SQLiteFileUri(std::u16string_view path, std::string_view parameters)
{
    const std::u16string full = AbsolutePath(path);
    if (full.size() < 3 || full[1] != u':' || full[2] != u'\\')
        return {};
    std::u16string slashes = full;
    for (char16_t &c : slashes)
        if (c == u'\\')
            c = u'/';
    return "file:///" + UriPath(Utf16ToUtf8(slashes)) + "?" + std::string(parameters);
}

std::u16string AbsolutePath(std::u16string_view path)
{
    const std::wstring full = FullWin32Path(std::wstring(path.begin(), path.end()));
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

std::string SQLiteFileUri(std::u16string_view path, std::string_view parameters)
{
    // An empty authority ("file://"), then the absolute path: a path that starts
    // with "//" stays a path.
    return "file://" + UriPath(NativePath(AbsolutePath(path))) + "?" + std::string(parameters);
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

bool SameFolderText(std::u16string_view a, std::u16string_view b) { return a == b; }

#endif
