// Helpers of the Windows tests: text conversions, a scratch folder per test run
// (removed again, long paths included) and files written with given contents.
#pragma once

#include <windows.h>

#include <doctest/doctest.h>

#include <string>
#include <string_view>

namespace WinTest {

inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string Utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

inline std::string Utf8(std::u16string_view text)
{
    const std::wstring wide = Wide(text);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

inline std::u16string FromUtf8(std::string_view text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return Utf16(result);
}

// One argument of a command line, quoted so that CommandLineToArgvW gives it back
// as it is (backslashes before a quote, the closing one included, are doubled).
inline std::wstring QuotedArgument(std::u16string_view text)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += static_cast<wchar_t>(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// An absolute drive path in the form that has no length limit.
inline std::wstring Verbatim(std::u16string_view path) { return L"\\\\?\\" + Wide(path); }

inline bool IsRunningOnWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline void RemoveTree(const std::wstring &verbatimPath)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((verbatimPath + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = verbatimPath + L"\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(child);
            else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(child.c_str());
            else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(verbatimPath.c_str());
}

// A new, empty folder in the temporary folder, removed with its contents at the end.
class TScratchFolder
{
public:
    explicit TScratchFolder(std::u16string_view label)
    {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        REQUIRE(length > 0);
        static unsigned counter = 0;
        FPath = Utf16(std::wstring_view(temp, length)) + u"velmora-wintest-" + Utf16(std::to_wstring(GetCurrentProcessId()))
                + u"-" + Utf16(std::to_wstring(++counter)) + u"-" + std::u16string(label);
        RemoveTree(Verbatim(FPath));
        REQUIRE(CreateDirectoryW(Wide(FPath).c_str(), nullptr));
    }
    ~TScratchFolder() { RemoveTree(Verbatim(FPath)); }
    TScratchFolder(const TScratchFolder &) = delete;
    TScratchFolder &operator=(const TScratchFolder &) = delete;

    const std::u16string &Path() const { return FPath; }
    std::u16string operator/(std::u16string_view name) const { return FPath + u"\\" + std::u16string(name); }

private:
    std::u16string FPath;
};

// Writes a file at an absolute drive path of any length; false when it cannot.
inline bool WriteTextFile(std::u16string_view path, std::string_view contents)
{
    const HANDLE file = CreateFileW(Verbatim(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == contents.size();
}

// The contents of a file at an absolute drive path, or "<unreadable>".
inline std::string ReadTextFile(std::u16string_view path)
{
    const HANDLE file = CreateFileW(Verbatim(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<unreadable>";
    std::string contents;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        contents.append(buffer, read);
    CloseHandle(file);
    return contents;
}

} // namespace WinTest

namespace doctest {
template <> struct StringMaker<std::u16string>
{
    static String convert(const std::u16string &text) { return ("u\"" + WinTest::Utf8(text) + "\"").c_str(); }
};
} // namespace doctest
