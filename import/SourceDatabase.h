// The version-6 database of a copy step, read where it lies or from a private
// copy, and never changed.
#pragma once

#include "host/FileSystem.h"
#include "import/ImportContext.h"
#include "import/SQLite3Wrap.h"

#include <string>
#include <string_view>

// The version-6 database of a copy step, open for reading. A file that can be
// read only by changing it (a transaction never finished, to roll back; a log
// to recover where its index cannot be written) is read from a private copy of
// its files in a private folder at the context's CopyPlace, which SQLite settles there; the import
// warns that it did so, and the copy goes with this object. The version-6 files
// are never changed.
class TSourceDatabase
{
public:
    TSourceDatabase(std::u16string_view sourcePath, TImportContext &context);
    ~TSourceDatabase();
    TSourceDatabase(const TSourceDatabase &) = delete;
    TSourceDatabase &operator=(const TSourceDatabase &) = delete;

    TSQLite3Database &Database() { return FDatabase; }
    // The file read: the version-6 file, or its private copy.
    const std::u16string &ReadPath() const { return FReadPath; }

private:
    TSQLite3Database FDatabase;
    std::u16string FReadPath;
    TPrivateFolder FCopy; // holds nothing while the file is read where it lies
};
