// The ANSI code page on POSIX systems: Windows-1252, as version 6 wrote it.
#include "host/AnsiCodePage.h"

const TAnsiCodePage &SystemAnsiCodePage() { return Windows1252CodePage(); }
