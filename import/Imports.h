// The eight imports, in the order of a run. Each returns true when its
// destination was created, filled, committed and put in place; false after an
// expected failure that the operator has been shown. Errors of the copy phase are
// raised and end the run. Each import's frame values are published for the run
// table, which names the kinds of data from them.
#pragma once

#include "import/ImportFrame.h"

bool ImportSystemSettings(const ImportFolders &folders, const THostParts &host);
bool ImportLanguageSettings(const ImportFolders &folders, const THostParts &host);
bool ImportAccounts(const ImportFolders &folders, const THostParts &host);
bool ImportPlayerNotes(const ImportFolders &folders, const THostParts &host);
bool ImportRingGames(const ImportFolders &folders, const THostParts &host);
bool ImportTournaments(const ImportFolders &folders, const THostParts &host);
bool ImportBuddyLists(const ImportFolders &folders, const THostParts &host);
bool ImportBlacklist(const ImportFolders &folders, const THostParts &host);

extern const TImportFrame SystemSettingsFrame;
extern const TImportFrame LanguageSettingsFrame;
extern const TImportFrame AccountsFrame;
extern const TImportFrame PlayerNotesFrame;
extern const TImportFrame RingGamesFrame;
extern const TImportFrame TournamentsFrame;
extern const TImportFrame BuddyListsFrame;
extern const TImportFrame BlacklistFrame;
