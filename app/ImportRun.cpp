// The import run of both front ends; see ImportRun.h.
#include "app/ImportRun.h"

#include "host/FileSystem.h"
#include "host/Host.h"
#include "text/Error.h"
#include "text/Path.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <new>

// Row order is the order of a run and also the meaning of a TSelection: ticked[i] belongs to
// RunTable[i]. Moving or inserting a row means changing, in the same way, the array that
// TMainForm::ImportBtnClick fills by position.
const std::array<TRunTableRow, ImportCount> RunTable{{
    {u"system", u"SystemCB", u"System settings (System.db)", 330, &SystemSettingsFrame, ImportSystemSettings,
     u"System settings imported", u"System settings NOT imported"},
    {u"language", u"LanguageCB", u"Language settings (Language.db)", 330, &LanguageSettingsFrame,
     ImportLanguageSettings, u"Language settings imported", u"Language settings NOT imported"},
    {u"accounts", u"AccountsCB", u"Player && house accounts, admin profiles (Accounts.db)", 330, &AccountsFrame,
     ImportAccounts, u"Accounts imported", u"Accounts NOT imported"},
    {u"notes", u"PlayerNotesCB", u"Player notes (PlayerNotes.db -> PlayerData.db)", 265, &PlayerNotesFrame,
     ImportPlayerNotes, u"Player Notes imported", u"Player Notes NOT imported"},
    {u"ring", u"RingCB", u"Ring game settings (RingGames.xml -> RingGames.db)", 330, &RingGamesFrame,
     ImportRingGames, u"Ring game settings imported", u"Ring game settings NOT found/imported"},
    {u"tournaments", u"TourneyCB", u"Tournament settings (Tournaments.xml -> Tournaments.db)", 330,
     &TournamentsFrame, ImportTournaments, u"Tournament settings imported", u"Tournament settings NOT found/imported"},
    {u"buddies", u"BuddyCB", u"Buddy list settings (BuddyLists.xml -> EMailLists.db)", 330, &BuddyListsFrame,
     ImportBuddyLists, u"Buddy list settings imported", u"Buddy list settings NOT found/imported"},
    {u"blacklist", u"BlacklistCB", u"Blacklist settings (Blacklist.xml -> Blacklist.db)", 330, &BlacklistFrame,
     ImportBlacklist, u"Blacklist settings imported", u"Blacklist settings NOT found/imported"},
}};

// The match is exact, case included: "ring" gives 4, "Ring" gives -1. Check for -1 before using
// the result as an index.
int RunTableIndexOfKind(std::u16string_view kind)
{
    for (int i = 0; i < ImportCount; ++i)
        if (RunTable[std::size_t(i)].Kind == kind)
            return i;
    return -1;
}

std::u16string RunTableKinds()
{
    std::u16string names;
    // The comma goes in front of every name but the first, so the text starts "system,language"
    // and has no comma at its end.
    for (const TRunTableRow &row : RunTable)
        names += (names.empty() ? u"" : u",") + std::u16string(row.Kind);
    return names;
}

namespace {
// Shared by two checks in CheckFolders: one compares the texts of the paths, the other the folders
// they lead to.
constexpr std::u16string_view SameFolderMessage =
    u"Version 7 data folder cannot be the same as the version 6 data folder.";
constexpr std::u16string_view AnotherRunMessage = u"Another import into this version 7 data folder is running:\r";

// The checks before the imports; false when the run must stop.
bool CheckFolders(THost &host, ImportFolders &folders, std::u16string_view sourceText, std::u16string_view destText)
{
    if (host.IsVersion7Running()) {
        host.ShowMessageBox(TMessageKind::Error,
                            u"Version 7 is currently running. You must close it down before importing data.");
        return false;
    }
    // Blankness is tested after trimming, so a text that trims away to nothing is refused like an
    // empty one.
    const std::u16string_view source = TrimControls(sourceText);
    const std::u16string_view dest = TrimControls(destText);
    if (source.empty() || dest.empty()) {
        host.ShowMessageBox(TMessageKind::Error, u"Data folder paths cannot be blank");
        return false;
    }
    // The trailing separator goes before the comparison below, so that one path typed with it and
    // once without counts as the same folder. RunImports later joins file names to these shortened
    // paths.
    folders.Source = WithoutTrailingSeparator(source);
    folders.Dest = WithoutTrailingSeparator(dest);
    // A name that is not valid text (bytes that are not UTF-8) would be written
    // as another name, and the data would go to a folder nobody asked for.
    for (const std::u16string &path : {folders.Source, folders.Dest}) {
        if (HasEscapedBytes(path)) {
            host.ShowMessageBox(TMessageKind::Error, InvalidPathMessage(path));
            return false;
        }
    }
    // Comparing texts needs nothing on disk, so it comes before the questions about existence. The
    // second comparison waits until both folders exist, the destination perhaps only just created.
    if (SameFolderText(folders.Source, folders.Dest)) {
        host.ShowMessageBox(TMessageKind::Error, SameFolderMessage);
        return false;
    }
    if (!FolderExists(folders.Source)) {
        host.ShowMessageBox(TMessageKind::Error, u"Version 6 data folder does not exist:\r" + folders.Source);
        return false;
    }
    if (!FolderExists(folders.Dest)) {
        const std::u16string question =
            u"Version 7 data folder does not exist:\r" + folders.Dest + u"\r\rWould you like to create it now?";
        // Any answer but Yes ends the run without a further message, as the user has just made
        // that choice.
        if (host.ShowMessageBox(TMessageKind::Confirmation, question) != TAnswer::Yes)
            return false;
        if (!CreateFolderPath(folders.Dest)) {
            host.ShowMessageBox(TMessageKind::Error, u"Error creating folder path:\r" + folders.Dest);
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

std::u16string InvalidPathMessage(std::u16string_view path)
{
    return u"Data folder path is not valid UTF-8 text:\r" + ShowEscapedBytes(path);
}

TRunResult RunImports(THost &host, std::u16string_view sourceText, std::u16string_view destText,
                      const TSelection &ticked, const std::function<void(std::u16string_view)> &setStatus)
{
    // The outcome starts as Stopped, so the early returns below need to set nothing: a refused
    // folder or a busy destination is already reported correctly.
    TRunResult result;
    // Declared outside the try block so that the handlers can read it. It is set only around the
    // call of an import, which is how a stop during an import is told from a stop between two.
    const TRunTableRow *running = nullptr; // the import under way
    // The status line is cleared before the error is shown, so that "Importing..." does not stay
    // behind the message.
    const auto fail = [&](std::u16string_view message, std::u16string_view context) {
        setStatus(u"");
        result.Outcome = TRunOutcome::Failed;
        host.ShowError(message, context);
    };
    try {
        ImportFolders folders;
        if (!CheckFolders(host, folders, sourceText, destText))
            return result;
        // One run at a time per destination: two runs would replace each other's
        // files halfway. Held until the run ends.
        TFolderLock lock;
        // This comes after CheckFolders, which may just have created the destination. The lock
        // object lives inside the try block: it still exists while the summary box is open, but is
        // destroyed before a handler below shows an error.
        if (!lock.TryAcquire(folders.Dest)) {
            host.ShowMessageBox(TMessageKind::Error, std::u16string(AnotherRunMessage) + folders.Dest);
            return result;
        }
        // Covers the destination file of every row, ticked or not. It must stay after the lock,
        // since before it another run could still be working on its files in this folder.
        for (const TRunTableRow &row : RunTable)
            RemoveLeftovers(JoinPath(folders.Dest, row.Frame->DestFile));
        setStatus(u"Importing...");
        for (std::size_t i = 0; i < RunTable.size(); ++i) {
            if (!ticked[i])
                continue;
            // A stop noticed here falls between two imports: running is null, so StoppedLabel
            // stays empty.
            ThrowIfStopRequested();
            running = &RunTable[i];
            const bool imported = running->Import(folders, host);
            // Once false, AllImported stays false. An import that returns false does not end the
            // run: its line goes into the summary and the next ticked row follows. Only an
            // exception breaks the loop.
            result.AllImported = result.AllImported && imported;
            result.Summary += std::u16string(imported ? running->ImportedLine : running->NotImportedLine) + u"\r\n";
            // Without this reset, a stop noticed before the next import would be blamed on the one
            // that has just finished.
            running = nullptr;
        }
        // Catches a stop that came too late for the last import to notice. The run then counts as
        // Interrupted, though the summary keeps the lines of the imports that finished.
        ThrowIfStopRequested();
        setStatus(u"");
        result.Outcome = TRunOutcome::Completed;
        // With nothing ticked the summary is empty: no box appears and the run still counts as
        // Completed.
        if (!result.Summary.empty())
            host.ShowMessageBox(TMessageKind::Information, result.Summary);
    } catch (const TStopRequested &) {
        setStatus(u"");
        result.Outcome = TRunOutcome::Interrupted;
        result.StoppedLabel = running ? running->Label() : std::u16string();
    } catch (const EError &error) {
        fail(error.Message(), error.Context());
    } catch (const std::bad_alloc &) {
        // This handler has to stand before the one for std::exception, the base class of
        // bad_alloc, or the fixed text would never be used.
        fail(u"Out of memory.", u"");
    } catch (const std::exception &error) {
        fail(Utf8ToUtf16(error.what()), u"");
    }
    return result;
}

// The fallback is built first and handed over with the setting to read. It ends with a separator,
// which CheckFolders takes off again.
std::u16string DefaultSourceFolder(THost &host)
{
    const std::u16string fallback = host.GetSpecialFolderPath(TSpecialFolder::AppData) + PathSeparator
                                    + u"Velmora 6" + PathSeparator;
    return host.ReadSettingText(TSettingRoot::CurrentUser, u"Software\\Dravenholt\\Velmora 6", u"DataFolder",
                                fallback);
}

// Unlike the source default, this one reads the machine-wide settings and falls back to the shared
// documents folder, so it does not depend on the current user's settings.
std::u16string DefaultDestFolder(THost &host)
{
    const std::u16string fallback = host.GetSpecialFolderPath(TSpecialFolder::CommonDocuments) + PathSeparator
                                    + u"Dravenholt" + PathSeparator + u"Velmora 7" + PathSeparator;
    return host.ReadSettingText(TSettingRoot::LocalMachine, u"Software\\Dravenholt\\Velmora 7", u"DataFolder",
                                fallback);
}
