/*
 * Answers three questions about a POSIX system: whether a version-7 server holds its lock, where
 * the well-known folders are, and what a setting holds. The lock and settings paths are worked out
 * afresh on each call from the environment and Qt's standard locations, so no state is kept and
 * the methods can be called in any order. Nothing is created on disk. An absent setting gives the
 * caller's default, while one that is not a single text raises EError.
 */
#include "SystemHost.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString EnvironmentPath(const char *name, const QString &fallback)
{
    // A variable that is set but empty counts as unset, so the lock path never starts at the root
    // by accident.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}
}

QString TSystemHost::Version7LockPath()
{
    return EnvironmentPath("XDG_RUNTIME_DIR", QStringLiteral("/tmp"))
           + QStringLiteral("/Dravenholt - Velmora 7.lock");
}

bool TSystemHost::IsVersion7Running()
{
    // Only tests for the server's lock: the file is never created or written. It
    // is opened without waiting (a pipe in its place would block an open), and
    // anything but a regular file counts as no server. A lock of either kind
    // means the server runs; the exclusive lock taken to find out is dropped at
    // once.
    const QByteArray path = QFile::encodeName(Version7LockPath());
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool running = false;
    // Tested again on the open descriptor, because the path may have come to name something else
    // between stat and open.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Only EWOULDBLOCK shows another holder; a failure for any other reason leaves the answer
        // false.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            running = (errno == EWOULDBLOCK);
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return running;
}

QString TSystemHost::GetSpecialFolderPath(TSpecialFolder folder)
{
    switch (folder) {
    case TSpecialFolder::Personal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case TSpecialFolder::AppData:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case TSpecialFolder::CommonDocuments:
        return QStringLiteral("/var/lib");
    }
    return {};
}

QString TSystemHost::SettingsFilePath(TSettingScope scope, const QString &key)
{
    QString base;
    if (scope == TSettingScope::User) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    } else {
        const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
        // Only the first folder of the list is used: "/a:/b" gives "/a", and ":/b" gives an empty
        // text and so /etc/xdg.
        base = dirs.section(u':', 0, 0);
        if (base.isEmpty())
            base = QStringLiteral("/etc/xdg");
    }
    return base + u'/' + key + QStringLiteral(".conf");
}

QString TSystemHost::ReadSettingText(TSettingScope scope, const QString &key, const QString &valueName,
                                     const QString &defaultValue)
{
    const QString path = SettingsFilePath(scope, key);
    if (!QFileInfo(path).isFile())
        return defaultValue;
    const QSettings settings(path, QSettings::IniFormat);
    if (!settings.contains(valueName))
        return defaultValue;
    const QVariant value = settings.value(valueName);
    // QSettings reads an unquoted INI value with commas, such as a,b, as a string list, which ends
    // here instead of being joined or cut.
    if (value.typeId() != QMetaType::QString)
        throw EError(QStringLiteral("Invalid data type for '%1'").arg(valueName));
    QString text = value.toString();
    // The text ends before its first NUL; a NUL at index 0 gives the empty text, not the default.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}
