#pragma once

#include "Host.h"

// The host operations that need no user interface, on Linux:
// - the version-7 server holds a flock on "Dravenholt - Velmora 7.lock" in
//   $XDG_RUNTIME_DIR (or /tmp) while it runs;
// - the settings store is an INI file per key: per user under $XDG_CONFIG_HOME,
//   machine-wide under the first folder of $XDG_CONFIG_DIRS (or /etc/xdg);
// - the well-known folders are the XDG documents folder, the XDG data home and
//   /var/lib.
class TSystemHost : public THost
{
public:
    bool IsVersion7Running() override;
    QString GetSpecialFolderPath(TSpecialFolder folder) override;
    QString ReadSettingText(TSettingScope scope, const QString &key, const QString &valueName,
                            const QString &defaultValue) override;

    static QString Version7LockPath();
    static QString SettingsFilePath(TSettingScope scope, const QString &key);
};
