// The host operations without a user interface, on POSIX systems (see
// SystemHost.h).
// Qt Core reads the INI files and knows the XDG folders.
#include "host/SystemHost.h"

#include "text/Error.h"
#include "host/Path.h"
#include "host/posix/Internal.h"
#include "text/Unicode.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString ToQt(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
std::u16string FromQt(const QString &text) { return text.toStdU16String(); }

// An environment value as a path: its bytes, which need not be UTF-8.
std::u16string EnvironmentPath(const char *name, std::u16string_view fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? DecodeUtf8Escaping(value) : std::u16string(fallback);
}
}

std::u16string Posix::Version7LockPath()
{
    return EnvironmentPath("XDG_RUNTIME_DIR", u"/tmp") + u"/Dravenholt - Velmora 7.lock";
}

bool TSystemHost::IsVersion7Running()
{
    // Only tests for the server's lock: the file is never created or written. It
    // is opened without waiting (a pipe in its place would block an open), and
    // anything but a regular file counts as no server. A lock of either kind
    // means the server runs; the exclusive lock taken to find out is dropped at
    // once.
    const std::string path = NativePath(Posix::Version7LockPath());
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool running = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            running = (errno == EWOULDBLOCK);
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return running;
}

std::u16string TSystemHost::GetSpecialFolderPath(TSpecialFolder folder)
{
    switch (folder) {
    case TSpecialFolder::Personal:
        return FromQt(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case TSpecialFolder::AppData:
        return FromQt(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    case TSpecialFolder::CommonDocuments:
        return u"/var/lib";
    }
    return {};
}

std::u16string Posix::SettingsFilePath(TSettingRoot root, std::u16string_view key)
{
    // "Software\Dravenholt\Velmora 6" is kept as "Dravenholt/Velmora 6.conf".
    constexpr std::u16string_view Software = u"Software\\";
    if (key.substr(0, Software.size()) == Software)
        key.remove_prefix(Software.size());
    std::u16string name(key);
    for (char16_t &c : name)
        if (c == u'\\')
            c = u'/';
    std::u16string base;
    if (root == TSettingRoot::CurrentUser) {
        base = FromQt(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    } else {
        const std::u16string dirs = EnvironmentPath("XDG_CONFIG_DIRS", u"");
        base = dirs.substr(0, dirs.find(u':'));
        if (base.empty())
            base = u"/etc/xdg";
    }
    return base + u'/' + name + u".conf";
}

std::u16string TSystemHost::ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                            std::u16string_view defaultValue)
{
    const QString path = ToQt(Posix::SettingsFilePath(root, key));
    if (!QFileInfo(path).isFile())
        return std::u16string(defaultValue);
    const QSettings settings(path, QSettings::IniFormat);
    const QString name = ToQt(valueName);
    if (!settings.contains(name))
        return std::u16string(defaultValue);
    const QVariant value = settings.value(name);
    if (value.typeId() != QMetaType::QString)
        throw EError(u"Invalid data type for '" + std::u16string(valueName) + u"'");
    std::u16string text = FromQt(value.toString());
    return text.substr(0, text.find(u'\0'));
}

std::u16string SystemHelpText()
{
    return u"Default folders (Linux):\n"
           u"  Version 6: DataFolder in $XDG_CONFIG_HOME/Dravenholt/Velmora 6.conf\n"
           u"             (~/.config when unset); else $XDG_DATA_HOME/Velmora 6/\n"
           u"             (~/.local/share when unset).\n"
           u"  Version 7: DataFolder in Dravenholt/Velmora 7.conf under the first folder of\n"
           u"             $XDG_CONFIG_DIRS (/etc/xdg when unset); else\n"
           u"             /var/lib/Dravenholt/Velmora 7/.\n"
           u"  The version 7 server runs while a process locks \"Dravenholt - Velmora 7.lock\"\n"
           u"  in $XDG_RUNTIME_DIR (/tmp when unset).\n"
           u"\n"
           u"Examples:\n"
           u"  Import everything, answering Yes, and keep the report:\n"
           u"    velmora7-import-cli -s /srv/velmora6 -d /srv/velmora7 -y --report run.json\n"
           u"  See what importing the player notes and ring games would do:\n"
           u"    velmora7-import-cli --dry-run --only notes,ring\n";
}
