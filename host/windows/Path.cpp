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

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The length of the root of a path text, which names no folder of its own: a
// drive ("C:"), a share ("\\server\share"), and in the "\\?\" and "\\.\" forms
// the drive, volume or share after the prefix; 0 for a path from the current
// folder or the current drive's root.
std::size_t RootOfText(std::u16string_view path)
{
    // Where the next "count" names from "at" end, each name after its separators.
    const auto afterNames = [path](std::size_t at, int count) {
        for (; count > 0; --count) {
            while (at < path.size() && IsSeparator(path[at]))
                ++at;
            while (at < path.size() && !IsSeparator(path[at]))
                ++at;
        }
        return at;
    };
    if (path.size() < 2)
        return 0;
    if (IsSeparator(path[0]) && IsSeparator(path[1])) {
        if (path.size() >= 4 && (path[2] == u'?' || path[2] == u'.') && IsSeparator(path[3])) {
            const std::size_t device = afterNames(4, 1);
            return SameTextIgnoringCase(path.substr(4, device - 4), std::u16string_view(u"UNC"))
                       ? afterNames(device, 2)
                       : device;
        }
        return afterNames(2, 2);
    }
    return path[1] == u':' ? 2 : 0;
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

std::u16string ResolvedFolder(std::u16string_view path)
{
    const std::size_t root = RootOfText(path);
    std::u16string resolved(path.substr(0, root));
    for (std::size_t at = root; at < path.size();) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::u16string_view name = path.substr(at, end - at);
        if (!name.empty() && name != u"." && name != u"..") {
            const std::size_t last = name.find_last_not_of(u". ");
            name = last == name.npos ? std::u16string_view(u".") : name.substr(0, last + 1);
        }
        resolved += name;
        if (end < path.size())
            resolved += path[end++];
        at = end;
    }
    return resolved;
}

bool SameFolderText(std::u16string_view a, std::u16string_view b) { return SameTextIgnoringCase(a, b); }

