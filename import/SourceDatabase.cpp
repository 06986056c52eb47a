// The version-6 database of a copy step: opened read-only where it lies, or
// copied aside first where reading it would change it.
#include "import/SourceDatabase.h"

#include "text/Error.h"

TSourceDatabase::TSourceDatabase(std::u16string_view sourcePath, TImportContext &context) : FReadPath(sourcePath)
{
    FDatabase.OpenReadOnly(sourcePath);
    const TSQLite3Database::TReadState state = FDatabase.ReadState();
    if (state == TSQLite3Database::TReadState::InPlace)
        return;
    FDatabase.Close();
    FReadPath = CopyDatabaseFiles(sourcePath, context.CopyPlace(), FCopy);
    StopPoint("copied");
    try {
        // Opened for writing, the copy is settled at its first read: the
        // transaction rolled back, or the log recovered.
        FDatabase.Open(FReadPath);
        FDatabase.Execute(u"PRAGMA schema_version");
    } catch (...) {
        FDatabase.Close();
        FCopy.Remove();
        throw;
    }
    const std::u16string &file = context.SourceFile();
    context.Warn(state == TSQLite3Database::TReadState::UnfinishedTransaction
                     ? file + u" held a transaction that was never finished; it was imported as it stood before that "
                              u"transaction. The version-6 files were not changed."
                     : file + u" keeps data in its log (" + file
                           + u"-wal), which could not be read where it lies; it was imported with that data from a "
                             u"private copy. The version-6 files were not changed.");
}

TSourceDatabase::~TSourceDatabase()
{
    FDatabase.Close();
    FCopy.Remove();
}
