// The file-system operations on Windows, over the wide Win32 calls of WinPlatform.
#include "host/FilePrimitives.h"
#include "host/FileSystem.h"

#include <windows.h>

#include <aclapi.h>

#include "host/windows/WinPlatform.h"
#include "text/Error.h"
#include "text/Path.h"

bool FileExists(std::u16string_view path) { return WinPlatform::FileExists(path); }

// Windows has no pipes, devices or sockets among the names of a folder: a file
// is a regular file.
bool RegularFileExists(std::u16string_view path) { return WinPlatform::FileExists(path); }

bool FolderExists(std::u16string_view path) { return WinPlatform::FolderExists(path); }

bool CreateFolderPath(std::u16string_view path)
{
    if (path.empty())
        throw EError(u"Unable to create directory");
    return WinPlatform::CreateFolderPath(path);
}

bool SameFolder(std::u16string_view a, std::u16string_view b) { return WinPlatform::SameFolder(a, b); }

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

bool CreateEmptyFile(std::u16string_view path, std::u16string &reason)
{
    const HANDLE file = CreateFileW(NativePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = LastSystemError();
        return false;
    }
    CloseHandle(file);
    return true;
}

// Wine, where the program is tested, has no links; a link on Windows is
// replaced by the new file, as before.
std::u16string LinkTarget(std::u16string_view path) { return std::u16string(path); }

std::u16string TakeRightsOf(std::u16string_view file, std::u16string_view model)
{
    // The old file's access control list, inherited or its own, goes to the new
    // one; the owner stays the user who runs the import.
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring modelPath = NativePath(model);
    if (GetNamedSecurityInfoW(modelPath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return {};
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    std::wstring filePath = NativePath(file);
    SetNamedSecurityInfoW(filePath.data(), SE_FILE_OBJECT,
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
    // The new file's content is on the disk before its name takes the old one's,
    // and the move is written through before the call returns.
    const HANDLE file = CreateFileW(NativePath(from).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file)) {
        reason = LastSystemError();
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return false;
    }
    CloseHandle(file);
    StopPoint("synced");
    if (WinPlatform::ReplaceFile(from, to))
        return true;
    reason = LastSystemError();
    return false;
}

void DeleteFileIfAny(std::u16string_view path) { WinPlatform::DeleteFileIfExists(path); }

bool CreatePrivateFolder(std::u16string_view path, std::u16string &reason)
{
    if (CreateDirectoryW(NativePath(path).c_str(), nullptr))
        return true;
    reason = LastSystemError();
    return false;
}

void RemoveEmptyFolder(std::u16string_view path) { RemoveDirectoryW(NativePath(path).c_str()); }

bool CopyFileBytes(std::u16string_view from, std::u16string_view to, std::u16string &reason)
{
    // Read as the imports read version-6 files: others may read it meanwhile, not
    // write it. CopyFileW is not used: it would copy a read-only attribute too.
    const HANDLE source = CreateFileW(NativePath(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        reason = LastSystemError();
        return false;
    }
    const HANDLE target = CreateFileW(NativePath(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    bool copied = target != INVALID_HANDLE_VALUE;
    static thread_local char buffer[1 << 16];
    while (copied) {
        DWORD read = 0;
        copied = ReadFile(source, buffer, sizeof buffer, &read, nullptr);
        if (!copied || read == 0)
            break;
        DWORD written = 0;
        copied = WriteFile(target, buffer, read, &written, nullptr) && written == read;
    }
    if (!copied)
        reason = LastSystemError();
    if (target != INVALID_HANDLE_VALUE && !CloseHandle(target) && copied) {
        reason = LastSystemError();
        copied = false;
    }
    CloseHandle(source);
    return copied;
}

std::u16string TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::u16string(WithoutTrailingSeparator(std::u16string(folder, folder + length)));
}

unsigned long CurrentProcessNumber() { return GetCurrentProcessId(); }

TFolderLock::~TFolderLock() { delete static_cast<WinPlatform::TFolderLock *>(FHandle); }

bool TFolderLock::TryAcquire(std::u16string_view folder)
{
    if (FHandle)
        return true;
    if (WinPlatform::TFolderLock::MutexNameFor(folder).empty()) {
        FFailure = LastSystemError();
        return false;
    }
    auto *lock = new WinPlatform::TFolderLock;
    if (!lock->TryAcquire(folder)) {
        delete lock;
        return false;
    }
    FHandle = lock;
    return true;
}
