#include "Imports.h"

// Not converted in this version yet: the run reports the kind as not imported.
bool ImportRingGames(const ImportFolders &, THost &) { return false; }
