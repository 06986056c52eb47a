#include "Imports.h"

// Not converted in this version yet: the run reports the kind as not imported.
bool ImportAccounts(const ImportFolders &, THost &) { return false; }
