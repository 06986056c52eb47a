#include "ImportRun.h"

#include "Error.h"
#include "FileSystem.h"
#include "Host.h"
#include "TextUtil.h"

const std::array<TRunTableRow, ImportCount> RunTable{{
    {"system", "System settings", "System.db", ImportSystemSettings, "System settings imported",
     "System settings NOT imported"},
    {"language", "Language settings", "Language.db", ImportLanguageSettings, "Language settings imported",
     "Language settings NOT imported"},
    {"accounts", "Accounts", "Accounts.db", ImportAccounts, "Accounts imported", "Accounts NOT imported"},
    {"notes", "Player notes", "PlayerData.db", ImportPlayerNotes, "Player Notes imported",
     "Player Notes NOT imported"},
    {"ring", "Ring games", "RingGames.db", ImportRingGames, "Ring game settings imported",
     "Ring game settings NOT found/imported"},
    {"tournaments", "Tournaments", "Tournaments.db", ImportTournaments, "Tournament settings imported",
     "Tournament settings NOT found/imported"},
    {"buddies", "Buddy lists", "EMailLists.db", ImportBuddyLists, "Buddy list settings imported",
     "Buddy list settings NOT found/imported"},
    {"blacklist", "Blacklist", "Blacklist.db", ImportBlacklist, "Blacklist settings imported",
     "Blacklist settings NOT found/imported"},
}};

namespace {
const QString SameFolderMessage =
    QStringLiteral("Version 7 data folder cannot be the same as the version 6 data folder.");

const QString AnotherRunMessage = QStringLiteral("Another import into this version 7 data folder is running:\r");

QString WithoutTrailingSlash(const QString &path)
{
    if (path.size() > 1 && path.endsWith(u'/'))
        return path.chopped(1);
    return path;
}

// The checks before the imports; false when the run must stop.
bool CheckFolders(THost &host, ImportFolders &folders, const QString &sourceText, const QString &destText)
{
    if (host.IsVersion7Running()) {
        host.ShowMessageBox(TMessageKind::Error,
                            QStringLiteral("Version 7 is currently running. You must close it down before importing data."));
        return false;
    }
    folders.Source = TrimControls(sourceText);
    folders.Dest = TrimControls(destText);
    if (folders.Source.isEmpty() || folders.Dest.isEmpty()) {
        host.ShowMessageBox(TMessageKind::Error, QStringLiteral("Data folder paths cannot be blank"));
        return false;
    }
    folders.Source = WithoutTrailingSlash(folders.Source);
    folders.Dest = WithoutTrailingSlash(folders.Dest);
    // A name that is not valid text (bytes that are not UTF-8) would be written
    // as another name, and the data would go to a folder nobody asked for.
    for (const QString &path : {folders.Source, folders.Dest}) {
        if (HasEscapedBytes(path)) {
            host.ShowMessageBox(TMessageKind::Error, InvalidPathMessage(path));
            return false;
        }
    }
    if (folders.Source == folders.Dest) {
        host.ShowMessageBox(TMessageKind::Error, SameFolderMessage);
        return false;
    }
    if (!FolderExists(folders.Source)) {
        host.ShowMessageBox(TMessageKind::Error,
                            QStringLiteral("Version 6 data folder does not exist:\r") + folders.Source);
        return false;
    }
    if (!FolderExists(folders.Dest)) {
        const QString question = QStringLiteral("Version 7 data folder does not exist:\r") + folders.Dest
                                 + QStringLiteral("\r\rWould you like to create it now?");
        if (host.ShowMessageBox(TMessageKind::Confirmation, question) != TAnswer::Yes)
            return false;
        if (!CreateFolderPath(folders.Dest)) {
            host.ShowMessageBox(TMessageKind::Error, QStringLiteral("Error creating folder path:\r") + folders.Dest);
            return false;
        }
    }
    // Two different texts may still name one folder (a link, "a/./b", a bind
    // mount); importing into it would offer to overwrite version-6 files.
    if (SameFolder(folders.Source, folders.Dest)) {
        host.ShowMessageBox(TMessageKind::Error, SameFolderMessage);
        return false;
    }
    return true;
}
}

QString InvalidPathMessage(const QString &path)
{
    return QStringLiteral("Data folder path is not valid UTF-8 text:\r") + ShowEscapedBytes(path);
}

TRunResult RunImports(THost &host, const QString &sourceText, const QString &destText, const TSelection &ticked,
                      const std::function<void(const QString &)> &setStatus)
{
    TRunResult result;
    const char *running = nullptr; // the label of the import under way
    try {
        ImportFolders folders;
        if (!CheckFolders(host, folders, sourceText, destText))
            return result;
        // One run at a time per destination: two runs would replace each other's
        // files halfway. Held until the run ends.
        TFolderLock lock;
        if (!lock.TryAcquire(folders.Dest)) {
            host.ShowMessageBox(TMessageKind::Error, AnotherRunMessage + folders.Dest);
            return result;
        }
        for (const TRunTableRow &row : RunTable)
            RemoveLeftovers(JoinPath(folders.Dest, QString::fromLatin1(row.DestFile)));
        setStatus(QStringLiteral("Importing..."));
        for (int i = 0; i < ImportCount; ++i) {
            if (!ticked[i])
                continue;
            ThrowIfStopRequested();
            const TRunTableRow &row = RunTable[i];
            running = row.Label;
            const bool imported = row.Import(folders, host);
            running = nullptr;
            result.AllImported = result.AllImported && imported;
            result.Summary += QString::fromLatin1(imported ? row.ImportedLine : row.NotImportedLine)
                              + QStringLiteral("\r\n");
        }
        ThrowIfStopRequested();
        setStatus(QString());
        result.Outcome = TRunOutcome::Completed;
        if (!result.Summary.isEmpty())
            host.ShowMessageBox(TMessageKind::Information, result.Summary);
    } catch (const TStopRequested &) {
        setStatus(QString());
        result.Outcome = TRunOutcome::Interrupted;
        result.StoppedLabel = QString::fromLatin1(running ? running : "");
    } catch (const EError &error) {
        setStatus(QString());
        result.Outcome = TRunOutcome::Failed;
        host.ShowError(error.Message(), error.Context());
    } catch (const std::bad_alloc &) {
        setStatus(QString());
        result.Outcome = TRunOutcome::Failed;
        host.ShowError(QStringLiteral("Out of memory."), QString());
    } catch (const std::exception &error) {
        setStatus(QString());
        result.Outcome = TRunOutcome::Failed;
        host.ShowError(QString::fromLocal8Bit(error.what()), QString());
    }
    return result;
}

QString DefaultSourceFolder(THost &host)
{
    const QString fallback = host.GetSpecialFolderPath(TSpecialFolder::AppData) + QStringLiteral("/Velmora 6/");
    return host.ReadSettingText(TSettingScope::User, QStringLiteral("Dravenholt/Velmora 6"),
                                QStringLiteral("DataFolder"), fallback);
}

QString DefaultDestFolder(THost &host)
{
    const QString fallback =
        host.GetSpecialFolderPath(TSpecialFolder::CommonDocuments) + QStringLiteral("/Dravenholt/Velmora 7/");
    return host.ReadSettingText(TSettingScope::Machine, QStringLiteral("Dravenholt/Velmora 7"),
                                QStringLiteral("DataFolder"), fallback);
}
