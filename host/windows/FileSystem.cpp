// The file-system operations on Windows, over the wide Win32 calls: long and
// non-ASCII paths, links followed, and the folder lock of the session.
#include "host/Primitives.h"
#include "host/FileSystem.h"

#include <windows.h>

#include <aclapi.h>

#include "host/Path.h"
#include "host/windows/Internal.h"
#include "text/Error.h"

#include <algorithm>
#include <cstring>
#include <vector>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

namespace Win32 {
namespace {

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
} // namespace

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
    // Each name as Win32 resolves the last one of a path, before ".." is taken
    // off: a level that reaches the "\\?\" form would otherwise be created with
    // its trailing dots and spaces, as a folder that Explorer cannot open.
    std::wstring wide;
    if (path.empty() || !ToWide(ResolvedFolder(path), wide))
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

} // namespace Win32

bool FileExists(std::u16string_view path) { return Win32::FileExists(path); }

// Windows has no pipes, devices or sockets among the names of a folder: a file
// is a regular file.
bool RegularFileExists(std::u16string_view path) { return Win32::FileExists(path); }

bool FolderExists(std::u16string_view path) { return Win32::FolderExists(path); }

bool CreateFolderPath(std::u16string_view path)
{
    if (path.empty())
        throw EError(u"Unable to create directory");
    return Win32::CreateFolderPath(path);
}

bool SameFolder(std::u16string_view a, std::u16string_view b) { return Win32::SameFolder(a, b); }

std::u16string ParentFolder(std::u16string_view path)
{
    const std::size_t separator = path.find_last_of(u"\\/");
    if (separator == path.npos)
        return u".";
    // A drive's root keeps its backslash: "C:\".
    const bool root = separator == 0 || (separator == 2 && path[1] == u':');
    return std::u16string(path.substr(0, root ? separator + 1 : separator));
}

std::u16string FileNameOf(std::u16string_view path)
{
    const std::size_t separator = path.find_last_of(u"\\/");
    return std::u16string(separator == path.npos ? path : path.substr(separator + 1));
}

// Wine, where the program is tested, has no links; a link on Windows is
// replaced by the new file itself (a move never goes through a link).
std::u16string ResolveDestination(std::u16string_view path, std::u16string &target)
{
    target = path;
    return {};
}

std::u16string GiveRights(TNewFile &file, std::u16string_view dest, std::u16string_view)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(file.Handle());
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring destPath = NativePath(dest);
    if (GetNamedSecurityInfoW(destPath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &descriptor)
        != ERROR_SUCCESS) {
        // A first import: the rights the folder passes on, as any file made
        // there has. (The list made with the file, for its user alone, gives way.)
        ACL empty{};
        InitializeAcl(&empty, sizeof empty, ACL_REVISION);
        std::wstring filePath = NativePath(file.Path());
        SetNamedSecurityInfoW(filePath.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &empty, nullptr);
        return {};
    }
    // The old file's access control list, inherited or its own, goes to the new
    // one; the owner stays the user who runs the import.
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    SetSecurityInfo(handle, SE_FILE_OBJECT,
                    DACL_SECURITY_INFORMATION
                        | ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                         : UNPROTECTED_DACL_SECURITY_INFORMATION),
                    nullptr, nullptr, acl, nullptr);
    LocalFree(descriptor);
    return {};
}

bool NameExists(std::u16string_view path)
{
    return GetFileAttributesW(NativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RenameFile(std::u16string_view from, std::u16string_view to)
{
    return MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool ReplaceFileDurably(std::u16string_view from, std::u16string_view to, std::u16string &reason)
{
    // The move is written through before the call returns.
    StopPoint("synced");
    if (Win32::ReplaceFile(from, to))
        return true;
    reason = LastSystemError();
    return false;
}

void DeleteFileIfAny(std::u16string_view path) { Win32::DeleteFileIfExists(path); }

std::u16string TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::u16string(WithoutTrailingSeparator(std::u16string(folder, folder + length)));
}

TFolderLock::~TFolderLock()
{
    if (FHandle != -1)
        delete reinterpret_cast<Win32::TFolderLock *>(FHandle);
}

bool TFolderLock::TryAcquire(std::u16string_view folder)
{
    if (FHandle != -1)
        return true;
    if (Win32::TFolderLock::MutexNameFor(folder).empty()) {
        FFailure = LastSystemError();
        return false;
    }
    auto *lock = new Win32::TFolderLock;
    if (!lock->TryAcquire(folder)) {
        delete lock;
        return false;
    }
    FHandle = reinterpret_cast<std::intptr_t>(lock);
    return true;
}

namespace {
// The path itself, or the nearest folder above it, that exists.
std::u16string NearestExisting(std::u16string_view path)
{
    std::u16string level(path);
    while (!level.empty() && !FolderExists(level) && !FileExists(level)) {
        const std::u16string parent = ParentFolder(level);
        if (parent == level || parent == u".")
            break;
        level = parent;
    }
    return level;
}

// True when this user may add files and folders to the folder, as its access
// control list grants them to the process's token; else the system's reason.
// Where the list cannot be read, the answer is yes: the real run then says why.
bool MayMakeNamesIn(std::u16string_view folder, std::u16string &reason)
{
    const std::wstring native = NativePath(folder);
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION
                                       | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(native.c_str(), parts, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size);
    HANDLE process = nullptr, token = nullptr;
    if (size == 0 || !GetFileSecurityW(native.c_str(), parts, descriptor.data(), size, &size)
        || !OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process))
        return true;
    bool may = true;
    if (DuplicateToken(process, SecurityImpersonation, &token)) {
        GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
        DWORD wanted = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY, granted = 0;
        BOOL allowed = FALSE;
        PRIVILEGE_SET privileges{};
        DWORD privilegesSize = sizeof privileges;
        MapGenericMask(&wanted, &mapping);
        if (AccessCheck(descriptor.data(), token, wanted, &mapping, &privileges, &privilegesSize, &granted, &allowed)
            && !allowed) {
            SetLastError(ERROR_ACCESS_DENIED);
            reason = LastSystemError();
            may = false;
        }
        CloseHandle(token);
    }
    CloseHandle(process);
    return may;
}
}

bool FolderCreatable(std::u16string_view path)
{
    const std::u16string level = NearestExisting(path);
    std::u16string reason;
    return FolderExists(level) && !FileExists(level) && MayMakeNamesIn(level, reason);
}

bool MayBuildBeside(std::u16string_view destPath, std::u16string &reason)
{
    return MayMakeNamesIn(ParentFolder(destPath), reason);
}

std::optional<std::uint64_t> FreeSpace(std::u16string_view path)
{
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(NativePath(NearestExisting(path)).c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return std::uint64_t(available.QuadPart);
}
