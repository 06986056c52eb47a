// The file-system operations on Windows, over the wide Win32 calls of WinPlatform.
#include "host/FilePrimitives.h"
#include "host/FileSystem.h"

#include <windows.h>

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
    if (WinPlatform::ReplaceFile(from, to))
        return true;
    reason = LastSystemError();
    return false;
}

void DeleteFileIfAny(std::u16string_view path) { WinPlatform::DeleteFileIfExists(path); }

TFolderLock::~TFolderLock() { delete static_cast<WinPlatform::TFolderLock *>(FHandle); }

bool TFolderLock::TryAcquire(std::u16string_view folder)
{
    if (FHandle)
        return true;
    auto *lock = new WinPlatform::TFolderLock;
    if (!lock->TryAcquire(folder)) {
        delete lock;
        return false;
    }
    FHandle = lock;
    return true;
}
