#include "FileSystem.h"

#include "Error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {
QByteArray NativePath(const QString &path) { return QFile::encodeName(path); }
}

bool FileExists(const QString &path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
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
    return ::stat(NativePath(a).constData(), &first) == 0 && ::stat(NativePath(b).constData(), &second) == 0
           && S_ISDIR(first.st_mode) && S_ISDIR(second.st_mode) && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

void DeleteDatabaseFile(const QString &path)
{
    QFile::remove(path);
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}
