// The file-system operations on POSIX systems.
#include "host/Primitives.h"
#include "host/FileSystem.h"

#include "text/Error.h"
#include "host/Path.h"
#include "host/posix/Internal.h"
#include "text/Unicode.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool Stat(std::u16string_view path, struct stat &info)
{
    return !path.empty() && ::stat(NativePath(path).c_str(), &info) == 0;
}
}

bool FileExists(std::u16string_view path)
{
    struct stat info {};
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
        if (!level.empty() && !FolderExists(level) && ::mkdir(NativePath(level).c_str(), 0777) != 0
            && errno != EEXIST)
            return false;
        if (at == path.npos)
            break;
    }
    return FolderExists(path);
}

bool SameFolder(std::u16string_view a, std::u16string_view b)
{
    struct stat first {}, second {};
    return Stat(a, first) && Stat(b, second) && S_ISDIR(first.st_mode) && S_ISDIR(second.st_mode)
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::u16string ParentFolder(std::u16string_view path)
{
    const std::size_t slash = path.find_last_of(u'/');
    if (slash == path.npos)
        return u".";
    return slash == 0 ? u"/" : std::u16string(path.substr(0, slash));
}

std::u16string FileNameOf(std::u16string_view path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return std::u16string(slash == path.npos ? path : path.substr(slash + 1));
}

bool CreateEmptyFile(std::u16string_view path, std::u16string &reason)
{
    // The rights SQLite gives the files it creates.
    const int file = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        reason = LastSystemError();
        return false;
    }
    ::close(file);
    return true;
}

std::u16string LinkTarget(std::u16string_view path)
{
    struct stat info {};
    if (::lstat(NativePath(path).c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::u16string(path);
    char *resolved = ::realpath(NativePath(path).c_str(), nullptr);
    if (!resolved)
        return std::u16string(path);
    std::u16string target = DecodeUtf8Escaping(resolved);
    std::free(resolved);
    return target;
}

namespace {
// A user's name, or its number where it has none.
std::u16string UserName(uid_t user)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return DecodeUtf8Escaping(found->pw_name);
    const std::string number = std::to_string(user);
    return std::u16string(number.begin(), number.end());
}
}

std::u16string TakeRightsOf(std::u16string_view file, std::u16string_view model)
{
    struct stat old {};
    if (::stat(NativePath(model).c_str(), &old) != 0)
        return {};
    const std::string native = NativePath(file);
    // The owner first: giving a file away may clear its set-id bits.
    struct stat made {};
    const bool owned = ::stat(native.c_str(), &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    const bool given = owned || ::chown(native.c_str(), old.st_uid, old.st_gid) == 0;
    if (!given)
        (void)!::chown(native.c_str(), uid_t(-1), old.st_gid); // the group, where it may be given
    ::chmod(native.c_str(), old.st_mode & 07777);
    if (given)
        return {};
    return u"The version 7 file " + FileNameOf(model) + u" belonged to " + UserName(old.st_uid)
           + u"; its new file belongs to " + UserName(::geteuid())
           + u", who ran the import, with the same rights. Give it back to " + UserName(old.st_uid)
           + u" if the version 7 server runs as that user.";
}

bool NameExists(std::u16string_view path)
{
    struct stat info {};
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
        reason = LastSystemError();
        if (file >= 0)
            ::close(file);
        return false;
    }
    ::close(file);
    StopPoint("synced");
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

bool CreatePrivateFolder(std::u16string_view path, std::u16string &reason)
{
    if (::mkdir(NativePath(path).c_str(), 0700) == 0)
        return true;
    reason = LastSystemError();
    return false;
}

void RemoveEmptyFolder(std::u16string_view path) { ::rmdir(NativePath(path).c_str()); }

bool CopyFileBytes(std::u16string_view from, std::u16string_view to, std::u16string &reason)
{
    const int source = ::open(NativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        reason = LastSystemError();
        return false;
    }
    const int target = ::open(NativePath(to).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool copied = target >= 0;
    static thread_local char buffer[1 << 16];
    while (copied) {
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read == 0)
            break;
        copied = read > 0;
        for (ssize_t written = 0; copied && written < read;) {
            const ssize_t piece = ::write(target, buffer + written, std::size_t(read - written));
            copied = piece > 0;
            written += piece;
        }
    }
    if (!copied)
        reason = LastSystemError();
    // A full disk may show itself only when the file is closed.
    if (target >= 0 && ::close(target) != 0 && copied) {
        reason = LastSystemError();
        copied = false;
    }
    ::close(source);
    return copied;
}

std::u16string TemporaryFolder()
{
    const char *folder = std::getenv("TMPDIR");
    return DecodeUtf8Escaping(folder && *folder == '/' ? folder : "/tmp");
}

unsigned long CurrentProcessNumber() { return static_cast<unsigned long>(::getpid()); }

TFolderLock::~TFolderLock()
{
    if (FHandle >= 0)
        ::close(FHandle); // closing drops the lock
}

bool TFolderLock::TryAcquire(std::u16string_view folder)
{
    if (FHandle >= 0)
        return true;
    const int fd = ::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        FFailure = LastSystemError();
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FHandle = fd;
    return true;
}
