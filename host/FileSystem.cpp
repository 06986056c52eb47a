// The file-system operations of the run and the frame, on POSIX systems.
#include "FileSystem.h"

#include "Error.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray NativePath(const QString &path) { return QFile::encodeName(path); }

bool Stat(const QString &path, struct stat &info)
{
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &info) == 0;
}

bool Exists(const QString &path)
{
    struct stat info {};
    return ::lstat(NativePath(path).constData(), &info) == 0;
}

// The journal files SQLite may keep beside a database.
constexpr const char *JournalSuffixes[] = {"-journal", "-wal", "-shm"};

QString MovedAsidePath(const QString &destPath, const char *suffix)
{
    return destPath + QStringLiteral(".replaced") + QLatin1String(suffix);
}

bool Rename(const QString &from, const QString &to)
{
    return ::rename(NativePath(from).constData(), NativePath(to).constData()) == 0;
}

void SyncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot sync a folder; the rename stands all the same
    ::close(fd);
}
}

bool FileExists(const QString &path)
{
    struct stat info {};
    return Stat(path, info) && !S_ISDIR(info.st_mode);
}

bool RegularFileExists(const QString &path)
{
    struct stat info {};
    return Stat(path, info) && S_ISREG(info.st_mode);
}

bool FolderExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::stat(NativePath(path).constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

bool CreateFolderPath(const QString &path)
{
    if (path.isEmpty())
        throw EError(QStringLiteral("Unable to create directory"));
    if (FolderExists(path))
        return true;
    return QDir().mkpath(path);
}

bool SameFolder(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    return Stat(a, first) && Stat(b, second) && S_ISDIR(first.st_mode) && S_ISDIR(second.st_mode)
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

QString BuildPath(const QString &destPath) { return destPath + QStringLiteral(".importing"); }

void RemoveDatabaseFile(const QString &path)
{
    ::unlink(NativePath(path).constData());
    for (const char *suffix : JournalSuffixes)
        ::unlink(NativePath(path + QLatin1String(suffix)).constData());
}

void ReplaceDatabaseFile(const QString &built, const QString &dest)
{
    for (const char *suffix : JournalSuffixes) {
        const QString journal = dest + QLatin1String(suffix);
        if (Exists(journal) && !Rename(journal, MovedAsidePath(dest, suffix)))
            ::unlink(NativePath(journal).constData());
    }
    if (!Rename(built, dest)) {
        const int error = errno;
        RemoveLeftovers(dest); // puts the old journal files back
        throw EError(QStringLiteral("Cannot replace file \"%1\". %2")
                         .arg(dest, QString::fromLocal8Bit(std::strerror(error))));
    }
    SyncFolderOf(dest);
    for (const char *suffix : JournalSuffixes)
        ::unlink(NativePath(MovedAsidePath(dest, suffix)).constData());
}

void RemoveLeftovers(const QString &destPath)
{
    // Old journal files moved aside: the replacement had not happened while the
    // new file is still waiting beside the old one.
    const bool replaced = !Exists(BuildPath(destPath));
    for (const char *suffix : JournalSuffixes) {
        const QString aside = MovedAsidePath(destPath, suffix);
        if (!Exists(aside))
            continue;
        const QString journal = destPath + QLatin1String(suffix);
        if (replaced || Exists(journal) || !Rename(aside, journal))
            ::unlink(NativePath(aside).constData());
    }
    RemoveDatabaseFile(BuildPath(destPath));
}

TFolderLock::~TFolderLock()
{
    if (FHandle >= 0)
        ::close(FHandle); // closing drops the lock
}

bool TFolderLock::TryAcquire(const QString &folder)
{
    if (FHandle >= 0)
        return true;
    const int fd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FHandle = fd;
    return true;
}
