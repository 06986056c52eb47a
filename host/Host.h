// The operations through which the run and the imports touch the operator and
// the operating system. The window and the command line of each platform
// provide one; tests provide scripted answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TMessageKind { Error, Warning, Confirmation, Information };
enum class TAnswer { OK, Yes, No, Cancel };
enum class TSpecialFolder { Personal, AppData, CommonDocuments };
// The two places of the settings store: the operator's own, and the machine's.
enum class TSettingRoot { CurrentUser, LocalMachine };

// What one import did with its records: read from the source, stored, and
// refused by the destination as repeating a key.
struct TImportCounts
{
    std::int64_t Read = 0;
    std::int64_t Stored = 0;
    std::int64_t Skipped = 0;
};

class THost
{
public:
    virtual ~THost() = default;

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
    // The folder picker; path goes in and, when the operator confirms a folder, out.
    virtual bool SelectFolder(std::u16string_view title, std::u16string &path) = 0;
    // A modal box; "\r" in the text starts a new line. Error and information boxes
    // answer OK; warning and confirmation boxes Yes, No or Cancel.
    virtual TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) = 0;
    // The general error display: shows the message of an error that ended an
    // action and, after it, where it happened (empty when that is not known).
    virtual void ShowError(std::u16string_view message, std::u16string_view context) = 0;
    // Told after each import that stored its data; the window shows nothing.
    virtual void ReportCounts(std::u16string_view label, const TImportCounts &counts)
    {
        (void)label;
        (void)counts;
    }
};
