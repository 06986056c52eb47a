// The eight imports, in the order of a run. Each returns true when its
// destination was created, filled, committed and put in place; false after an
// expected failure that the operator has been shown. Errors of the copy phase are
// raised and end the run. Each import's file also defines the record of its kind
// (ImportKind.h), which the run table (run/RunTable.h) lists.
#pragma once

#include "import/ImportFrame.h"
#include "import/ImportKind.h"

bool ImportSystemSettings(const ImportFolders &folders, const THostParts &host);
extern const TImportKind SystemSettingsKind;
bool ImportLanguageSettings(const ImportFolders &folders, const THostParts &host);
extern const TImportKind LanguageSettingsKind;
bool ImportAccounts(const ImportFolders &folders, const THostParts &host);
extern const TImportKind AccountsKind;
bool ImportPlayerNotes(const ImportFolders &folders, const THostParts &host);
extern const TImportKind PlayerNotesKind;
bool ImportRingGames(const ImportFolders &folders, const THostParts &host);
extern const TImportKind RingGamesKind;
bool ImportTournaments(const ImportFolders &folders, const THostParts &host);
extern const TImportKind TournamentsKind;
bool ImportBuddyLists(const ImportFolders &folders, const THostParts &host);
extern const TImportKind BuddyListsKind;
bool ImportBlacklist(const ImportFolders &folders, const THostParts &host);
extern const TImportKind BlacklistKind;
