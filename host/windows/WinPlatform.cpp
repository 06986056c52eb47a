// The Windows operating-system calls behind WinPlatform.h, made through the wide
// (UTF-16) Win32 functions. On Windows wchar_t is a UTF-16 unit, so text passes
// between std::u16string and the API unit by unit.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "WinPlatform.h"

#include "text/Path.h"

#include <algorithm>
#include <cstring>
#include <vector>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");
static_assert(WinPlatform::RegAccessAll == KEY_ALL_ACCESS);
static_assert(WinPlatform::RegAccessRead64 == (KEY_READ | KEY_WOW64_64KEY));
static_assert(WinPlatform::CsidlPersonal == CSIDL_PERSONAL && WinPlatform::CsidlAppData == CSIDL_APPDATA
              && WinPlatform::CsidlCommonDocuments == CSIDL_COMMON_DOCUMENTS);

namespace WinPlatform {
namespace {

// Text for a Win32 call: false for text the call could not be given (it holds a NUL,
// which would end it early).
bool ToWide(std::u16string_view text, std::wstring &wide)
{
    if (text.find(u'\0') != std::u16string_view::npos)
        return false;
    wide.assign(text.begin(), text.end());
    return true;
}

std::u16string FromWide(std::wstring_view wide) { return std::u16string(wide.begin(), wide.end()); }

class THandle
{
public:
    explicit THandle(HANDLE handle) : FHandle(handle) {}
    ~THandle()
    {
        if (IsValid())
            CloseHandle(FHandle);
    }
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;
    bool IsValid() const { return FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return FHandle; }

private:
    HANDLE FHandle;
};

// --- Paths -------------------------------------------------------------------------

const std::wstring VerbatimPrefix = L"\\\\?\\";
const std::wstring VerbatimUncPrefix = L"\\\\?\\UNC\\";

bool StartsWith(const std::wstring &text, const std::wstring &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::wstring FullPath(const std::wstring &path) { return FullWin32Path(path); }
std::wstring ApiPath(const std::wstring &full) { return Win32ApiPath(full); }

// The path as the Win32 calls take it; false for the empty path or one holding a NUL.
bool ToApiPath(std::u16string_view path, std::wstring &apiPath)
{
    std::wstring wide;
    if (path.empty() || !ToWide(path, wide))
        return false;
    apiPath = ApiPath(FullPath(wide));
    return true;
}

// The length of the part of a full path that is no folder of its own: "C:\",
// "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\", "\\?\Volume{...}\".
std::size_t RootLength(const std::wstring &path)
{
    const auto afterComponents = [&path](std::size_t start, int count) {
        std::size_t at = start;
        for (int i = 0; i < count; ++i) {
            const std::size_t separator = path.find(L'\\', at);
            if (separator == std::wstring::npos)
                return path.size();
            at = separator + 1;
        }
        return at;
    };
    if (StartsWith(path, VerbatimUncPrefix))
        return afterComponents(VerbatimUncPrefix.size(), 2);
    if (StartsWith(path, VerbatimPrefix) || StartsWith(path, L"\\\\.\\"))
        return afterComponents(4, 1);
    if (StartsWith(path, L"\\\\"))
        return afterComponents(2, 2);
    if (path.size() >= 2 && path[1] == L':')
        return path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
    return !path.empty() && path[0] == L'\\' ? 1 : 0;
}

// Errors that say the path names nothing, as opposed to something that cannot be
// examined (access refused, sharing violation, a network failure).
bool IsAbsence(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:          // a drive without its medium
    case ERROR_BAD_NETPATH:        // no such server
    case ERROR_BAD_NET_NAME:       // no such share
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:          // a file where a folder is expected on the way
    case ERROR_FILENAME_EXCED_RANGE:
        return true;
    default:
        return false;
    }
}

enum class TKind { Absent, Folder, File, Unknown };

HANDLE OpenForAttributes(const std::wstring &apiPath)
{
    return CreateFileW(apiPath.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What a path names, links (reparse points) followed.
TKind Examine(const std::wstring &apiPath)
{
    DWORD attributes = GetFileAttributesW(apiPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return IsAbsence(GetLastError()) ? TKind::Absent : TKind::Unknown;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const THandle target(OpenForAttributes(apiPath));
        if (!target.IsValid())
            return IsAbsence(GetLastError()) ? TKind::Absent : TKind::Unknown;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(target.Get(), &info))
            return TKind::Unknown;
        attributes = info.dwFileAttributes;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TKind::Folder : TKind::File;
}

bool IsFolderOrUnknown(const std::wstring &apiPath)
{
    const TKind kind = Examine(apiPath);
    return kind == TKind::Folder || kind == TKind::Unknown;
}

struct TFolderIdentity
{
    DWORD VolumeSerial = 0;
    DWORD IndexHigh = 0;
    DWORD IndexLow = 0;
};

bool IdentifyFolder(std::u16string_view path, TFolderIdentity &identity)
{
    std::wstring apiPath;
    if (!ToApiPath(path, apiPath))
        return false;
    const THandle folder(OpenForAttributes(apiPath));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder.IsValid() || !GetFileInformationByHandle(folder.Get(), &info)
        || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

void AppendHex(std::u16string &text, DWORD value)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += Digits[(value >> shift) & 0xF];
}

// --- Registry ----------------------------------------------------------------------

class TRegKey
{
public:
    TRegKey() = default;
    ~TRegKey()
    {
        if (FKey)
            RegCloseKey(FKey);
    }
    TRegKey(const TRegKey &) = delete;
    TRegKey &operator=(const TRegKey &) = delete;
    HKEY *Receive() { return &FKey; }
    HKEY Get() const { return FKey; }

private:
    HKEY FKey = nullptr;
};

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

} // namespace

bool MutexExists(std::u16string_view name)
{
    std::wstring wide;
    if (!ToWide(name, wide))
        return false;
    const HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, wide.c_str());
    if (mutex == nullptr)
        return false;
    CloseHandle(mutex);
    return true;
}

std::u16string SpecialFolderPath(int csidl)
{
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr)
        return {};
    wchar_t path[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
    return found ? FromWide(path) : std::u16string();
}

TRegRead ReadRegistryText(TRegRoot root, unsigned access, std::u16string_view key, std::u16string_view valueName)
{
    TRegRead result;
    std::wstring keyName, name;
    if (!ToWide(key, keyName) || !ToWide(valueName, name))
        return result;
    TRegKey opened;
    const HKEY rootKey = root == TRegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (RegOpenKeyExW(rootKey, keyName.c_str(), 0, static_cast<REGSAM>(access), opened.Receive()) != ERROR_SUCCESS)
        return result;

    DWORD type = REG_NONE, size = 0;
    LSTATUS status = RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    // The value may change between asking for its size and reading it; a few rounds
    // settle that.
    for (int round = 0; status == ERROR_SUCCESS && size > 0 && IsTextType(type); ++round) {
        if (round == 8)
            return result;
        // Room for a closing NUL that the stored data may lack.
        data.assign(size + sizeof(wchar_t), 0);
        DWORD read = static_cast<DWORD>(data.size());
        status = RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, data.data(), &read);
        if (status == ERROR_MORE_DATA) {
            size = read;
            status = ERROR_SUCCESS;
            continue;
        }
        size = std::min<DWORD>(read, static_cast<DWORD>(data.size()));
        break;
    }
    if (status != ERROR_SUCCESS)
        return result;
    if (size == 0) {
        result.Status = TRegStatus::Text;
        return result;
    }
    if (!IsTextType(type)) {
        result.Status = TRegStatus::WrongType;
        return result;
    }
    std::u16string text(size / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    result.Status = TRegStatus::Text;
    result.Text = std::move(text);
    return result;
}

std::u16string Win32Path(std::u16string_view path)
{
    std::wstring apiPath;
    return ToApiPath(path, apiPath) ? FromWide(apiPath) : std::u16string();
}

bool FolderExists(std::u16string_view path)
{
    std::wstring apiPath;
    return ToApiPath(path, apiPath) && IsFolderOrUnknown(apiPath);
}

bool FileExists(std::u16string_view path)
{
    std::wstring apiPath;
    return ToApiPath(path, apiPath) && Examine(apiPath) == TKind::File;
}

bool CreateFolderPath(std::u16string_view path)
{
    std::wstring wide;
    if (path.empty() || !ToWide(path, wide))
        return false;
    std::wstring full = FullPath(wide);
    const std::size_t root = RootLength(full);
    while (full.size() > root && (full.back() == L'\\' || full.back() == L'/'))
        full.pop_back();
    if (full.size() <= root)
        return IsFolderOrUnknown(ApiPath(full));
    const wchar_t *separators = StartsWith(full, VerbatimPrefix) ? L"\\" : L"\\/";
    std::size_t end = root;
    while (end < full.size()) {
        end = std::min(full.find_first_of(separators, end + 1), full.size());
        const std::wstring level = full.substr(0, end);
        if (level.size() <= root || level.back() == L'\\' || level.back() == L'/')
            continue;
        const std::wstring apiLevel = ApiPath(level);
        if (IsFolderOrUnknown(apiLevel))
            continue;
        if (!CreateDirectoryW(apiLevel.c_str(), nullptr)
            && !(GetLastError() == ERROR_ALREADY_EXISTS && Examine(apiLevel) == TKind::Folder))
            return false;
    }
    return true;
}

bool SameFolder(std::u16string_view a, std::u16string_view b)
{
    TFolderIdentity first, second;
    return IdentifyFolder(a, first) && IdentifyFolder(b, second) && first.VolumeSerial == second.VolumeSerial
           && first.IndexHigh == second.IndexHigh && first.IndexLow == second.IndexLow;
}

bool ReplaceFile(std::u16string_view from, std::u16string_view to)
{
    std::wstring source, target;
    return ToApiPath(from, source) && ToApiPath(to, target)
           && MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool DeleteFileIfExists(std::u16string_view path)
{
    std::wstring apiPath;
    if (!ToApiPath(path, apiPath))
        return false;
    if (DeleteFileW(apiPath.c_str()))
        return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The lock is the existence of the named mutex: whoever creates it holds the lock
// until its handle is closed. The mutex is also owned by the creating thread, for
// tools that wait on it, but ownership is not what refuses a second holder (a mutex
// may be taken again by the thread that owns it).
TFolderLock::~TFolderLock() { Release(); }

bool TFolderLock::TryAcquire(std::u16string_view folderPath)
{
    Release();
    std::wstring name;
    if (!ToWide(MutexNameFor(folderPath), name) || name.empty())
        return false;
    SetLastError(ERROR_SUCCESS);
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (mutex == nullptr)
        return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    FMutex = mutex;
    return true;
}

void TFolderLock::Release()
{
    if (FMutex == nullptr)
        return;
    ReleaseMutex(FMutex); // fails harmlessly when another thread releases the lock
    CloseHandle(FMutex);
    FMutex = nullptr;
}

std::u16string TFolderLock::MutexNameFor(std::u16string_view folderPath)
{
    TFolderIdentity identity;
    if (!IdentifyFolder(folderPath, identity))
        return {};
    std::u16string name = u"Local\\Velmora7Import-";
    AppendHex(name, identity.VolumeSerial);
    name += u'-';
    AppendHex(name, identity.IndexHigh);
    AppendHex(name, identity.IndexLow);
    return name;
}

} // namespace WinPlatform
