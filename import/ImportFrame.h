// The frame that the eight imports share: the source check, the overwrite
// question, the new database built aside, the copy step and the replacement
// of the destination file.
#pragma once

#include "host/Host.h"
#include "import/ImportContext.h"
#include "import/SQLite3Wrap.h"

#include <functional>
#include <string>

// The two folders of one run: version-6 source and version-7 destination. In a
// dry run the imports only look: each reads its source into a database in memory,
// and nothing is written.
struct ImportFolders
{
    std::u16string Source;
    std::u16string Dest;
    bool DryRun = false;
};

// The question asked before an import's existing version-7 file is replaced.
TQuestion ReplaceQuestion(const TImportFrame &frame);

// The import's copy step: it works on the open destination database, which the
// frame releases afterwards. Errors it raises end the run.
using TCopyStep =
    std::function<void(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)>;

// Runs one import through the frame: the source check, the overwrite question, the
// guarded creation of the new database with its Meta table and tables, the copy
// step, and the replacement of the destination file by the new database. False
// for an expected failure, which the operator has been told about where the frame
// shows a box; true once the new file is in place.
//
// The new database is built aside (CreateBuildFile) and replaces the destination only
// once every copy has committed: whatever fails or stops the import before that,
// the destination folder is left exactly as it was. An error that escapes carries
// the import's label and source path as its context.
//
// In a dry run (folders.DryRun) the same steps run on a database in memory, the
// question is asked as in a real run, nothing is written, and the host hears
// what was found (ReportDryRun).
bool RunImportFrame(const ImportFolders &folders, const TImportFrame &frame, const THostParts &host,
                    const TCopyStep &copy);

// Makes an existing database file whole in itself before a new one takes its
// place: SQLite rolls back a transaction left unfinished in it, or empties its
// log into it, and the emptied log goes. So at every moment of the replacement
// the name holds a complete database, the old one or the new, and no journal of
// the old one is left that could meet the new one. A file that is not a
// database, or whose pages are damaged, is left as it is. Raises EError when
// SQLite cannot do so otherwise (a file another program holds locked): the file
// is then not replaced.
void SettleDatabaseFile(const std::u16string &path);
