#pragma once

#include "ImportFrame.h"

class THost;

// The eight imports, in the order of a run. Each returns true when its destination
// was created, filled and committed; false after an expected failure that the
// operator has been shown. Errors of the copy phase are raised and end the run.
bool ImportSystemSettings(const ImportFolders &folders, THost &host);
bool ImportLanguageSettings(const ImportFolders &folders, THost &host);
bool ImportAccounts(const ImportFolders &folders, THost &host);
bool ImportPlayerNotes(const ImportFolders &folders, THost &host);
bool ImportRingGames(const ImportFolders &folders, THost &host);
bool ImportTournaments(const ImportFolders &folders, THost &host);
bool ImportBuddyLists(const ImportFolders &folders, THost &host);
bool ImportBlacklist(const ImportFolders &folders, THost &host);
