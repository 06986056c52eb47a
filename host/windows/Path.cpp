// Paths on Windows: wide characters, full paths, and the "\\?\" form for the
// long ones.
#include "host/Path.h"

#include "host/Primitives.h"
#include "host/windows/Internal.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <windows.h>

const char16_t PathSeparator = u'\\';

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

std::wstring NativePath(std::u16string_view path)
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
    return "file:///" + UriPathBytes(Utf16ToUtf8(slashes)) + "?" + std::string(parameters);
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

