// What the system answers the run and the imports (TSystemQueries): a running
// server, the well-known folders, the settings store. An interface only, with
// no call into the system: velmora_host implements it on each side
// (TSystemHost, SystemHost.h).
#pragma once

#include <string>
#include <string_view>

enum class TSpecialFolder { Personal, AppData, CommonDocuments };
// The two places of the settings store: the operator's own, and the machine's.
enum class TSettingRoot { CurrentUser, LocalMachine };
// Where the two versions keep their data folder in the settings store: the
// version-6 key under the operator's own place, the version-7 key under the
// machine's, each with the value DataFolder.
inline constexpr std::u16string_view Version6SettingsKey = u"Software\\Dravenholt\\Velmora 6";
inline constexpr std::u16string_view Version7SettingsKey = u"Software\\Dravenholt\\Velmora 7";
inline constexpr std::u16string_view DataFolderValueName = u"DataFolder";

// What the system answers; no user interface.
class TSystemQueries
{
public:
    virtual ~TSystemQueries() = default;

    // True while the version-7 server runs.
    virtual bool IsVersion7Running() = 0;
    // The path of a well-known folder, or the empty text when it cannot be located.
    virtual std::u16string GetSpecialFolderPath(TSpecialFolder folder) = 0;
    // One text value of the settings store, under a key such as
    // "Software\Dravenholt\Velmora 6": the default when the key or the value is
    // missing, the empty text for empty data, the text up to its first NUL for a
    // text value; raises EError "Invalid data type for '<name>'" for any other.
    virtual std::u16string ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                           std::u16string_view defaultValue) = 0;
};
