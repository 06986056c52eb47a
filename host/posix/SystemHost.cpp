// The host operations without a user interface, on POSIX systems (see
// SystemHost.h).
#include "host/SystemHost.h"

#include "text/Error.h"
#include "host/InputFile.h"
#include "host/Path.h"
#include "host/posix/Internal.h"
#include "text/IniText.h"
#include "text/Unicode.h"
#include "text/XdgPaths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// An environment value as a path: its bytes, which need not be UTF-8.
std::u16string EnvironmentPath(const char *name, std::u16string_view fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? DecodeUtf8Escaping(value) : std::u16string(fallback);
}

// The user's home folder: $HOME in its clean form, as Qt takes it; without
// HOME (or with an empty one) the home folder of the user's passwd entry, as a
// shell's "~" is (where Qt would take "/"), and "/" when there is none.
std::u16string HomeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return CleanPath(DecodeUtf8Escaping(home));
    std::vector<char> buffer(1024);
    passwd entry {};
    passwd *found = nullptr;
    int status;
    while ((status = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < (std::size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    if (status == 0 && found && found->pw_dir && *found->pw_dir)
        return CleanPath(DecodeUtf8Escaping(found->pw_dir));
    return u"/";
}

// A folder under the home folder.
std::u16string UnderHome(std::u16string_view name)
{
    const std::u16string home = HomeFolder();
    return (home == u"/" ? home : home + u'/') + std::u16string(name);
}

// An XDG base folder: the variable's value when it is an absolute path (the
// XDG rule: a relative one is ignored), else its default under the home folder.
std::u16string XdgBaseFolder(const char *variable, std::u16string_view underHome)
{
    const char *value = std::getenv(variable);
    return value && value[0] == '/' ? DecodeUtf8Escaping(value) : UnderHome(underHome);
}

// The documents folder: the one the XDG user folders file names (the empty
// text, a folder that cannot be located, when it names it without a value),
// else ~/Documents.
std::u16string DocumentsFolder()
{
    if (const std::optional<std::string> userDirs =
            ReadWholeFile(XdgBaseFolder("XDG_CONFIG_HOME", u".config") + u"/user-dirs.dirs"))
        if (std::optional<std::u16string> folder = XdgUserDir(*userDirs, u"DOCUMENTS", HomeFolder()))
            return std::move(*folder);
    return UnderHome(u"Documents");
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
        return DocumentsFolder();
    case TSpecialFolder::AppData:
        return XdgBaseFolder("XDG_DATA_HOME", u".local/share");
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
        base = XdgBaseFolder("XDG_CONFIG_HOME", u".config");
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
    // A file that is missing, or cannot be read, holds no value.
    const std::optional<std::string> content = ReadWholeFile(Posix::SettingsFilePath(root, key));
    if (!content)
        return std::u16string(defaultValue);
    const TIniValue value = ReadIniGeneralValue(*content, valueName);
    switch (value.Kind) {
    case TIniValueKind::Missing:
        return std::u16string(defaultValue);
    case TIniValueKind::NotText:
        throw EError(u"Invalid data type for '" + std::u16string(valueName) + u"'");
    case TIniValueKind::Text:
        break;
    }
    return value.Text.substr(0, value.Text.find(u'\0'));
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
