// The host operations that need no user interface: the test for a running
// version-7 server, the well-known folders and the settings store. One
// implementation per platform:
// - Windows: the server's named mutex, the shell folders, the registry;
// - POSIX systems: the server holds a lock on a file while it runs, the
//   settings store is an INI file per key (see posix/Internal.h), read by
//   QSettings' rules (text/IniText.h) without Qt; the well-known folders are the
//   XDG documents folder, the XDG data home (text/XdgPaths.h) and /var/lib.
#pragma once

#include "host/Host.h"

class TSystemHost : public THost
{
public:
    bool IsVersion7Running() override;
    std::u16string GetSpecialFolderPath(TSpecialFolder folder) override;
    std::u16string ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                   std::u16string_view defaultValue) override;
};

// The part of the command line's help that is this system's: where the default
// folders come from, how a running server is seen, and examples with this
// system's paths.
std::u16string SystemHelpText();
