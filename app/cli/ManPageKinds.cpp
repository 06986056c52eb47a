// Writes the rows of the command line's manual page's table of kinds, one
// troff row per kind of the run table, in its order: the key, the label and
// the files. Run when the page is made (ManPage.cmake), so that the page names
// every kind the program has.
#include "run/RunTable.h"
#include "text/Unicode.h"

#include <cstdio>
#include <string>

int main()
{
    for (const TImportKind &row : RunTable) {
        const std::string line = Utf16ToUtf8(row.Kind() + u'\t' + row.Label() + u'\t' + row.Frame->SourceFile
                                             + u" \\-> " + row.Frame->DestFile)
                                 + '\n';
        std::fputs(line.c_str(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
