// The host operations without a user interface, on Windows (see SystemHost.h):
// the server's named mutex, the shell folders and the registry.
#include "host/SystemHost.h"

#include "WinPlatform.h"
#include "text/Error.h"

bool TSystemHost::IsVersion7Running() { return WinPlatform::MutexExists(WinPlatform::Version7MutexName); }

std::u16string TSystemHost::GetSpecialFolderPath(TSpecialFolder folder)
{
    switch (folder) {
    case TSpecialFolder::Personal:
        return WinPlatform::SpecialFolderPath(WinPlatform::CsidlPersonal);
    case TSpecialFolder::AppData:
        return WinPlatform::SpecialFolderPath(WinPlatform::CsidlAppData);
    case TSpecialFolder::CommonDocuments:
        return WinPlatform::SpecialFolderPath(WinPlatform::CsidlCommonDocuments);
    }
    return {};
}

std::u16string TSystemHost::ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                            std::u16string_view defaultValue)
{
    // The operator's own settings are opened with every right (a key that does
    // not grant them counts as missing); the machine's for reading, in the 64-bit
    // view also from a 32-bit program.
    const bool user = root == TSettingRoot::CurrentUser;
    const WinPlatform::TRegRead read =
        WinPlatform::ReadRegistryText(user ? WinPlatform::TRegRoot::CurrentUser : WinPlatform::TRegRoot::LocalMachine,
                                      user ? WinPlatform::RegAccessAll : WinPlatform::RegAccessRead64, key, valueName);
    switch (read.Status) {
    case WinPlatform::TRegStatus::Missing:
        return std::u16string(defaultValue);
    case WinPlatform::TRegStatus::Text:
        return read.Text;
    case WinPlatform::TRegStatus::WrongType:
        break;
    }
    throw EError(u"Invalid data type for '" + std::u16string(valueName) + u"'");
}
