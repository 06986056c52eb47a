// The run table: the one list of the kinds of data, in the order of a run. A
// kind is its import (its frame: key, label, files) and the lines of the
// summary; the window's check boxes are the form's (app/form/FormLayout.h).
#pragma once

#include "import/Imports.h"

#include <array>
#include <string>
#include <string_view>

// One row of the run table: a kind of data, in the order of a run. The window's
// check boxes (by the kind's key), the command line's kinds, the summary, the
// report and the benchmarks all read the kinds from here.
struct TRunTableRow
{
    const TImportFrame *Frame;       // the import's files, messages and label
    bool (*Import)(const ImportFolders &folders, const THostParts &host);
    std::u16string_view ImportedLine;
    std::u16string_view NotImportedLine;

    // The kind's key: the command line's name for it, the report's.
    const std::u16string &Kind() const { return Frame->Kind; }
    const std::u16string &Label() const { return Frame->Label; }
    // The kind as the summary's lines name it: "Player Notes" of "Player Notes
    // imported".
    std::u16string_view SummaryName() const
    {
        std::u16string_view name = ImportedLine;
        name.remove_suffix(std::u16string_view(u" imported").size());
        return name;
    }
};

inline constexpr std::array RunTable{
    TRunTableRow{&SystemSettingsFrame, ImportSystemSettings, u"System settings imported",
                 u"System settings NOT imported"},
    TRunTableRow{&LanguageSettingsFrame, ImportLanguageSettings, u"Language settings imported",
                 u"Language settings NOT imported"},
    TRunTableRow{&AccountsFrame, ImportAccounts, u"Accounts imported", u"Accounts NOT imported"},
    TRunTableRow{&PlayerNotesFrame, ImportPlayerNotes, u"Player Notes imported", u"Player Notes NOT imported"},
    TRunTableRow{&RingGamesFrame, ImportRingGames, u"Ring game settings imported",
                 u"Ring game settings NOT found/imported"},
    TRunTableRow{&TournamentsFrame, ImportTournaments, u"Tournament settings imported",
                 u"Tournament settings NOT found/imported"},
    TRunTableRow{&BuddyListsFrame, ImportBuddyLists, u"Buddy list settings imported",
                 u"Buddy list settings NOT found/imported"},
    TRunTableRow{&BlacklistFrame, ImportBlacklist, u"Blacklist settings imported",
                 u"Blacklist settings NOT found/imported"},
};
inline constexpr int ImportCount = int(RunTable.size());

// Which kinds are ticked, in the order of RunTable.
using TSelection = std::array<bool, ImportCount>;

// The row of the command line's name for a kind, or -1.
int RunTableIndexOfKind(std::u16string_view kind);
// The command line's names of all kinds, joined by ",".
std::u16string RunTableKinds();

