// The file-system operations on POSIX systems.
#include "host/Primitives.h"
#include "host/FileSystem.h"

#include "text/Error.h"
#include "host/Path.h"
#include "host/posix/Internal.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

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
    // Made as every folder of the program: for the running user alone (mkdir
    // never follows a link, and fails on a name that exists).
    for (std::size_t at = path.find(u'/', 1);; at = path.find(u'/', at + 1)) {
        const std::u16string_view level = path.substr(0, at);
        if (!level.empty() && !FolderExists(level) && ::mkdir(NativePath(level).c_str(), 0700) != 0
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

// What a link says, as it says it.
std::string ReadLink(const std::string &link)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            return {};
        if (std::size_t(length) < target.size()) {
            target.resize(std::size_t(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The mask of the running user's umask, read without changing it where the
// system tells it (Linux), else changed and put back at once.
mode_t CurrentUmask()
{
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Gives the file model's access control list and extended attributes, by the
// system's libraries (libacl, libattr). Copying the list after the mode makes
// the group bits the list's mask again, as they were on model.
void CopyAclAndAttributes(const std::string &model, const std::string &file, int fd)
{
    const int source = ::open(model.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) {
        // A file this user may not open may still show its list.
        if (acl_t acl = ::acl_get_file(model.c_str(), ACL_TYPE_ACCESS)) {
            ::acl_set_fd(fd, acl);
            ::acl_free(acl);
        }
        return;
    }
    ::perm_copy_fd(model.c_str(), source, file.c_str(), fd, nullptr);
    // Every attribute but those that are rights (the list above) and those the
    // system's list says not to copy.
    ::attr_copy_fd(model.c_str(), source, file.c_str(), fd, nullptr, nullptr);
    ::close(source);
}
}

std::u16string ResolveDestination(std::u16string_view path, std::u16string &target)
{
    target = path;
    std::string current = NativePath(path);
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0)
        return {};
    if (S_ISDIR(info.st_mode))
        return {}; // the frame says that a folder is in the way
    // The owners of the links of the way, to the file at their end.
    std::vector<uid_t> owners;
    for (int hop = 0; S_ISLNK(info.st_mode); ++hop) {
        if (hop == 40) {
            errno = ELOOP;
            return u"It is a link that cannot be followed: " + WithClosingPeriod(LastSystemError());
        }
        owners.push_back(info.st_uid);
        std::string next = ReadLink(current);
        if (!next.empty() && next[0] != '/')
            next = NativePath(ParentFolder(DecodeUtf8Escaping(current))) + "/" + next;
        current = next;
        if (current.empty() || ::lstat(current.c_str(), &info) != 0)
            return u"It is a link to \"" + DecodeUtf8Escaping(current)
                   + u"\", which does not exist. The link was left as it is.";
    }
    const std::u16string end = DecodeUtf8Escaping(current);
    if (!S_ISREG(info.st_mode))
        return owners.empty() ? u"It is not a regular file. It was left as it is."
                              : u"It is a link to \"" + end + u"\", which is not a regular file. The link and \"" + end
                                    + u"\" were left as they are.";
    for (const uid_t owner : owners)
        if (owner != ::geteuid() && owner != info.st_uid)
            return u"It is a link to \"" + end + u"\", which belongs to " + UserName(info.st_uid)
                   + u", while the link belongs to " + UserName(owner)
                   + u", who could not replace that file. The link and \"" + end + u"\" were left as they are.";
    if (owners.empty())
        return {};
    char *resolved = ::realpath(NativePath(path).c_str(), nullptr);
    target = resolved ? DecodeUtf8Escaping(resolved) : end;
    std::free(resolved);
    return {};
}

std::u16string GiveRights(TNewFile &file, std::u16string_view dest, std::u16string_view sourcePath)
{
    const int fd = int(file.Handle());
    const std::string native = NativePath(file.Path());
    struct stat old {};
    if (::stat(NativePath(dest).c_str(), &old) != 0) {
        // A first import: never wider than the version-6 file; when root runs it,
        // the folder's owner (the version-7 server's account) gets it.
        mode_t mode = 0644 & ~CurrentUmask();
        struct stat source {};
        // (Its owner keeps the right to write it: a version-7 server writes its files.)
        if (::stat(NativePath(sourcePath).c_str(), &source) == 0)
            mode &= source.st_mode | S_IWUSR;
        struct stat folder {};
        if (::geteuid() == 0 && ::stat(NativePath(ParentFolder(file.Path())).c_str(), &folder) == 0)
            (void)!::fchown(fd, folder.st_uid, folder.st_gid);
        ::fchmod(fd, mode & 0777);
        return {};
    }
    // The owner first: giving a file away may clear its set-id bits.
    struct stat made {};
    const bool owned = ::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    const bool given = owned || ::fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!given)
        (void)!::fchown(fd, uid_t(-1), old.st_gid); // the group, where it may be given
    ::fchmod(fd, old.st_mode & 07777);
    CopyAclAndAttributes(NativePath(dest), native, fd);
    if (given)
        return {};
    return u"The version 7 file " + FileNameOf(dest) + u" belonged to " + UserName(old.st_uid)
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

std::u16string TemporaryFolder()
{
    const char *folder = std::getenv("TMPDIR");
    return DecodeUtf8Escaping(folder && *folder == '/' ? folder : "/tmp");
}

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

namespace {
// The path itself, or the nearest folder above it, that exists.
std::u16string NearestExisting(std::u16string_view path)
{
    std::u16string level(path);
    struct stat info {};
    while (!level.empty() && ::stat(NativePath(level).c_str(), &info) != 0 && (errno == ENOENT)) {
        const std::u16string parent = ParentFolder(level);
        if (parent == level)
            break;
        level = parent;
    }
    return level;
}

// True when this user may make names in the folder (write and search rights,
// as the system would weigh them for this process); else the system's reason.
bool MayMakeNamesIn(std::u16string_view folder, std::u16string &reason)
{
    if (::faccessat(AT_FDCWD, NativePath(folder).c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return true;
    reason = LastSystemError();
    return false;
}
}

bool FolderCreatable(std::u16string_view path)
{
    const std::u16string level = NearestExisting(path);
    std::u16string reason;
    return FolderExists(level) && MayMakeNamesIn(level, reason);
}

bool MayBuildBeside(std::u16string_view destPath, std::u16string &reason)
{
    const std::u16string folder = ParentFolder(destPath);
    if (!MayMakeNamesIn(folder, reason))
        return false;
    // In a folder with the sticky bit (as /tmp), only the file's owner, the
    // folder's or root may put another file in a file's place.
    struct stat place {}, file {};
    if (::stat(NativePath(folder).c_str(), &place) == 0 && (place.st_mode & S_ISVTX) && ::geteuid() != 0
        && ::lstat(NativePath(destPath).c_str(), &file) == 0 && file.st_uid != ::geteuid()
        && place.st_uid != ::geteuid()) {
        errno = EPERM;
        reason = LastSystemError();
        return false;
    }
    return true;
}

std::optional<std::uint64_t> FreeSpace(std::u16string_view path)
{
    struct statvfs info {};
    if (::statvfs(NativePath(NearestExisting(path)).c_str(), &info) != 0)
        return std::nullopt;
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}
