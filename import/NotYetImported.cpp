#include "Imports.h"

// Kinds of data whose conversion is not available in this version: their run rows
// report them as not imported.
bool ImportSystemSettings(const ImportFolders &, THost &) { return false; }
bool ImportAccounts(const ImportFolders &, THost &) { return false; }
bool ImportPlayerNotes(const ImportFolders &, THost &) { return false; }
bool ImportRingGames(const ImportFolders &, THost &) { return false; }
bool ImportTournaments(const ImportFolders &, THost &) { return false; }
bool ImportBuddyLists(const ImportFolders &, THost &) { return false; }
bool ImportBlacklist(const ImportFolders &, THost &) { return false; }
