// The run table: the one list of the kinds of data, in the order of a run. A
// kind is the record its import's file defines (import/ImportKind.h, declared
// in import/Imports.h): its import, the lines of the summary and its check box.
// A new kind of data is its import's file, its declarations in Imports.h, its
// row here, and its file in import/CMakeLists.txt.
#pragma once

#include "import/Imports.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

// The window's check boxes, the command line's kinds and help, the summary, the
// report and the benchmarks all read the kinds from here.
inline constexpr std::array RunTable{
    std::cref(SystemSettingsKind),
    std::cref(LanguageSettingsKind),
    std::cref(AccountsKind),
    std::cref(PlayerNotesKind),
    std::cref(RingGamesKind),
    std::cref(TournamentsKind),
    std::cref(BuddyListsKind),
    std::cref(BlacklistKind),
};
inline constexpr int ImportCount = int(RunTable.size());

// Which kinds are ticked, in the order of RunTable.
using TSelection = std::array<bool, ImportCount>;

// The row of the command line's name for a kind, or -1.
int RunTableIndexOfKind(std::u16string_view kind);
// The command line's names of all kinds, joined by ",".
std::u16string RunTableKinds();

