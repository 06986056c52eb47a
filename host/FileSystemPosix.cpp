// The file-system operations on POSIX systems.
#include "host/FilePrimitives.h"
#include "host/FileSystem.h"

#include "text/Error.h"
#include "text/Path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool Stat(std::u16string_view path, struct stat &info)
{
    // Links are followed, so a link whose target is missing fails here. An empty path is refused
    // without a system call.
    return !path.empty() && ::stat(NativePath(path).c_str(), &info) == 0;
}

// Purely textual: "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives ".", so the result can
// always be opened as a folder name.
std::u16string ParentFolder(std::u16string_view path)
{
    const std::size_t slash = path.find_last_of(u'/');
    if (slash == path.npos)
        return u".";
    return slash == 0 ? u"/" : std::u16string(path.substr(0, slash));
}
}

bool FileExists(std::u16string_view path)
{
    struct stat info {};
    // Anything but a folder counts, pipes and devices included; RegularFileExists is the stricter
    // test.
    return Stat(path, info) && !S_ISDIR(info.st_mode);
}

bool RegularFileExists(std::u16string_view path)
{
    struct stat info {};
    return Stat(path, info) && S_ISREG(info.st_mode);
}

bool FolderExists(std::u16string_view path)
{
    if (path.empty())
        return false;
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Only a missing name or a non-folder on the way proves absence. Any other failure, such as
    // EACCES on a parent, counts as existing, so CreateFolderPath passes over that level.
    return errno != ENOENT && errno != ENOTDIR;
}

bool CreateFolderPath(std::u16string_view path)
{
    if (path.empty())
        throw EError(u"Unable to create directory");
    if (FolderExists(path))
        return true;
    // Each level from the outermost one; a level that exists is passed over.
    for (std::size_t at = path.find(u'/', 1);; at = path.find(u'/', at + 1)) {
        const std::u16string_view level = path.substr(0, at);
        // For "a/b" the levels are "a", then "a/b". EEXIST is tolerated because another process
        // may create the level between the check and mkdir.
        if (!level.empty() && !FolderExists(level) && ::mkdir(NativePath(level).c_str(), 0777) != 0
            && errno != EEXIST)
            return false;
        if (at == path.npos)
            break;
    }
    // EEXIST also arises when a file holds the name, so the end result is checked again.
    return FolderExists(path);
}

bool SameFolder(std::u16string_view a, std::u16string_view b)
{
    struct stat first {}, second {};
    // Inode numbers are unique only within one device, so both must match.
    return Stat(a, first) && Stat(b, second) && S_ISDIR(first.st_mode) && S_ISDIR(second.st_mode)
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool NameExists(std::u16string_view path)
{
    struct stat info {};
    // lstat does not follow links: a dangling link still occupies its name, though FileExists
    // denies it.
    return ::lstat(NativePath(path).c_str(), &info) == 0;
}

bool RenameFile(std::u16string_view from, std::u16string_view to)
{
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool ReplaceFileDurably(std::u16string_view from, std::u16string_view to, std::u16string &reason)
{
    // The new file's content is on the disk before its name takes the old one's.
    const int file = ::open(NativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0 || ::fsync(file) != 0) {
        // Taken before close, which may overwrite errno.
        reason = LastSystemError();
        if (file >= 0)
            ::close(file);
        return false;
    }
    ::close(file);
    if (!RenameFile(from, to)) {
        reason = LastSystemError();
        return false;
    }
    // The rename lives in the folder: synced, it survives a power cut. Some file
    // systems cannot sync a folder; the rename stands all the same.
    const int folder = ::open(NativePath(ParentFolder(to)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void DeleteFileIfAny(std::u16string_view path) { ::unlink(NativePath(path).c_str()); }

TFolderLock::~TFolderLock()
{
    if (FHandle >= 0)
        ::close(FHandle); // closing drops the lock
}

bool TFolderLock::TryAcquire(std::u16string_view folder)
{
    // A lock already held is kept, whatever folder is passed.
    if (FHandle >= 0)
        return true;
    const int fd = ::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes a folder locked elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Stored only once locked, so the destructor closes nothing after a failed attempt.
    FHandle = fd;
    return true;
}
