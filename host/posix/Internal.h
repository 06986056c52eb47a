// What the POSIX side of the host shares among its files: paths in the
// system's form, and where the running server's lock and the settings store
// are found.
#pragma once

#include "host/SystemQueries.h"

#include <string>
#include <string_view>

// The path in the system's form: its UTF-8 bytes, with the bytes that
// DecodeUtf8Escaping kept apart restored.
std::string NativePath(std::u16string_view path);

namespace Posix {
// Writes every byte to the file descriptor (a write cut short by a signal goes
// on); false, with the system's reason, when that fails.
bool WriteAllBytes(int fd, std::string_view bytes, std::u16string &reason);
// The file on which the version-7 server holds a lock while it runs:
// "Dravenholt - Velmora 7.lock" in $XDG_RUNTIME_DIR (or /tmp).
std::u16string Version7LockPath();
// The INI file of a settings key such as "Software\Dravenholt\Velmora 6":
// "<folder>/Dravenholt/Velmora 6.conf", per user under $XDG_CONFIG_HOME (or
// ~/.config), machine-wide under the first folder of $XDG_CONFIG_DIRS (or
// /etc/xdg).
std::u16string SettingsFilePath(TSettingRoot root, std::u16string_view key);
}
