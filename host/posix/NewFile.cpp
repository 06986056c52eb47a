// The files and folders the program makes, on POSIX systems: O_EXCL|O_NOFOLLOW
// and mode 0600 for a file, mkdir (which never follows a link) and mode 0700
// for a folder; flock holds each while it is in use. What a folder holds is
// reached through the folder's descriptor (openat, unlinkat), never again by
// its name, which the owner of the folder around it could point elsewhere.
#include "host/NewFile.h"

#include "host/Path.h"
#include "host/posix/Internal.h"
#include "text/Unicode.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {
constexpr int Attempts = 100;

std::u16string NoUnusedName() { return u"No unused name could be found"; }

// The names a folder holds, but "." and "..", read through a descriptor of it
// (which stays open).
std::vector<std::string> Names(int folder)
{
    std::vector<std::string> names;
    const int copy = ::dup(folder);
    DIR *listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    ::rewinddir(listing);
    while (const dirent *entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

// Removes every name a folder holds (the program's folders hold files only).
void EmptyFolder(int folder)
{
    for (const std::string &name : Names(folder))
        ::unlinkat(folder, name.c_str(), 0);
}

// True when the descriptor is of something the running user owns that nobody
// else holds; it is then held by this process until closed.
bool OwnedAndFree(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool CopyBytes(int source, int target, std::u16string &reason)
{
    static thread_local char buffer[1 << 16];
    for (;;) {
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            reason = LastSystemError();
            return false;
        }
        if (!Posix::WriteAllBytes(target, std::string_view(buffer, std::size_t(read)), reason))
            return false;
    }
}
}

bool TNewFile::Create(std::u16string_view folder, std::u16string_view prefix, std::u16string &reason)
{
    Close();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::u16string path = JoinPath(folder, std::u16string(prefix) + RandomName());
        const int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            reason = LastSystemError();
            return false;
        }
        struct stat info {};
        ::fstat(fd, &info);
        ::flock(fd, LOCK_EX | LOCK_NB); // a later run leaves it alone while this one lives
        FPath = path;
        FHandle = fd;
        FDevice = info.st_dev;
        FIndex = info.st_ino;
        return true;
    }
    reason = NoUnusedName();
    return false;
}

bool TNewFile::StillAtPath() const
{
    struct stat info {};
    return IsOpen() && ::lstat(NativePath(FPath).c_str(), &info) == 0 && S_ISREG(info.st_mode)
           && std::uint64_t(info.st_dev) == FDevice && std::uint64_t(info.st_ino) == FIndex;
}

bool Posix::WriteAllBytes(int fd, std::string_view bytes, std::u16string &reason)
{
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            reason = LastSystemError();
            return false;
        }
        bytes.remove_prefix(std::size_t(done));
    }
    return true;
}

bool TNewFile::Write(std::string_view bytes, std::u16string &reason)
{
    return Posix::WriteAllBytes(int(FHandle), bytes, reason);
}

bool TNewFile::Sync(std::u16string &reason)
{
    if (::fsync(int(FHandle)) == 0)
        return true;
    reason = LastSystemError();
    return false;
}

bool TNewFile::Close(std::u16string &reason)
{
    if (FHandle == -1)
        return true;
    const bool closed = ::close(int(FHandle)) == 0;
    if (!closed)
        reason = LastSystemError();
    FHandle = -1;
    return closed;
}

bool TPrivateFolder::Create(std::u16string_view place, std::u16string_view prefix, std::u16string &reason)
{
    Remove();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::u16string path = JoinPath(place, std::u16string(prefix) + RandomName());
        if (::mkdir(NativePath(path).c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            reason = LastSystemError();
            return false;
        }
        // Opened without following a link: what was made a moment ago, or
        // nothing, should someone have put a link in its place meanwhile.
        const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || !OwnedAndFree(fd)) {
            reason = fd < 0 ? LastSystemError() : std::u16string(u"The folder made was replaced");
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        FPath = path;
        FHandle = fd;
        return true;
    }
    reason = NoUnusedName();
    return false;
}

bool TPrivateFolder::CopyInto(std::u16string_view from, std::u16string_view name, std::u16string &reason)
{
    const int source = ::open(NativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        reason = LastSystemError();
        return false;
    }
    const int target = ::openat(int(FHandle), NativePath(name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool copied = target >= 0;
    if (!copied)
        reason = LastSystemError();
    copied = copied && CopyBytes(source, target, reason);
    // A full disk may show itself only when the file is closed.
    if (target >= 0 && ::close(target) != 0 && copied) {
        reason = LastSystemError();
        copied = false;
    }
    ::close(source);
    return copied;
}

void TPrivateFolder::Remove()
{
    if (FHandle == -1)
        return;
    EmptyFolder(int(FHandle));
    // The folder goes by its name only while the name is still this folder's.
    struct stat held {}, named {};
    if (::fstat(int(FHandle), &held) == 0 && ::lstat(NativePath(FPath).c_str(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::rmdir(NativePath(FPath).c_str());
    ::close(int(FHandle));
    FHandle = -1;
}

void RemoveLeftFiles(std::u16string_view folder, std::u16string_view prefix,
                     std::initializer_list<std::u16string_view> suffixes)
{
    const int place = ::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place < 0)
        return;
    for (const std::string &name : Names(place)) {
        if (!IsMadeName(DecodeUtf8Escaping(name), prefix, suffixes))
            continue;
        // A link is never opened (O_NOFOLLOW): the program makes none.
        const int fd = ::openat(place, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && OwnedAndFree(fd))
            ::unlinkat(place, name.c_str(), 0);
        ::close(fd);
    }
    ::close(place);
}

void RemoveLeftFolders(std::u16string_view placeFolder, std::u16string_view prefix)
{
    const int place = ::open(NativePath(placeFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place < 0)
        return;
    for (const std::string &name : Names(place)) {
        if (!IsMadeName(DecodeUtf8Escaping(name), prefix, {u""}))
            continue;
        // A link is never opened (O_NOFOLLOW): the program makes none.
        const int fd = ::openat(place, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (OwnedAndFree(fd)) {
            EmptyFolder(fd);
            ::unlinkat(place, name.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
    ::close(place);
}
