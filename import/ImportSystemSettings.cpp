#include "Imports.h"

// Not converted in this version yet: the run reports the kind as not imported.
bool ImportSystemSettings(const ImportFolders &, THost &) { return false; }
