// The host operations that need no user interface: the test for a running
// version-7 server, the well-known folders and the settings store. One
// implementation per platform:
// - Windows: the server's named mutex, the shell folders, the registry;
// - Linux: the server holds a lock on "Dravenholt - Velmora 7.lock" in
//   $XDG_RUNTIME_DIR (or /tmp) while it runs; the settings store is an INI file
//   per key, per user under $XDG_CONFIG_HOME, machine-wide under the first
//   folder of $XDG_CONFIG_DIRS (or /etc/xdg); the well-known folders are the XDG
//   documents folder, the XDG data home and /var/lib.
#pragma once

#include "host/Host.h"

class TSystemHost : public THost
{
public:
    bool IsVersion7Running() override;
    std::u16string GetSpecialFolderPath(TSpecialFolder folder) override;
    std::u16string ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                   std::u16string_view defaultValue) override;

#ifndef _WIN32
    static std::u16string Version7LockPath();
    // The INI file of a key such as "Software\Dravenholt\Velmora 6":
    // "<folder>/Dravenholt/Velmora 6.conf".
    static std::u16string SettingsFilePath(TSettingRoot root, std::u16string_view key);
#endif
};
