#pragma once

#include <QString>

enum class TMessageKind { Error, Warning, Confirmation, Information };
enum class TAnswer { OK, Yes, No, Cancel };
enum class TSpecialFolder { Personal, AppData, CommonDocuments };
enum class TSettingScope { User, Machine };

// What one import did with its records: read from the source, stored, and
// refused by the destination as repeating a key.
struct TImportCounts
{
    qint64 Read = 0;
    qint64 Stored = 0;
    qint64 Skipped = 0;
};

// The operations through which the run and the imports touch the operator and the
// operating system. The window and the command line each provide one; tests
// provide scripted answers.
class THost
{
public:
    virtual ~THost() = default;

    // True while the version-7 server runs.
    virtual bool IsVersion7Running() = 0;
    // The path of a well-known folder, or the empty text when it cannot be located.
    virtual QString GetSpecialFolderPath(TSpecialFolder folder) = 0;
    // One text value under a key such as "Dravenholt/Velmora 6" of the settings store: the default when the store or the value
    // is missing; raises EError "Invalid data type for '<name>'" for a value that is
    // not a text.
    virtual QString ReadSettingText(TSettingScope scope, const QString &key,
                                    const QString &valueName, const QString &defaultValue) = 0;
    // The folder picker; path goes in and, when the operator confirms a folder, out.
    virtual bool SelectFolder(const QString &title, QString &path) = 0;
    // A modal box; "\r" in the text starts a new line. Error and information boxes
    // answer OK; warning and confirmation boxes Yes, No or Cancel.
    virtual TAnswer ShowMessageBox(TMessageKind kind, const QString &text) = 0;
    // The general error display: shows the message of an error that ended an
    // action and, after it, where it happened (empty when that is not known).
    virtual void ShowError(const QString &message, const QString &context) = 0;
    // Told after each import that copied its data; the window shows nothing.
    virtual void ReportCounts(const QString &label, const TImportCounts &counts)
    {
        Q_UNUSED(label);
        Q_UNUSED(counts);
    }
};
