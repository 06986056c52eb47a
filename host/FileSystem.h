#pragma once

#include <QString>

// True when the path names a file (anything but a folder); links are followed.
bool FileExists(const QString &path);
// True when the path names a folder; links are followed and a broken link counts
// as missing. A path that cannot be examined for another reason than its absence
// (access refused) counts as existing.
bool FolderExists(const QString &path);
// Creates each missing folder of the path, outermost first. True when the folder
// existed or was created; false as soon as one level cannot be created. Raises
// EError "Unable to create directory" for the empty path.
bool CreateFolderPath(const QString &path);
// True when both paths name the same existing folder by file identity.
bool SameFolder(const QString &a, const QString &b);
// Deletes a database file that is about to be replaced, with the journal files
// SQLite may have left beside it (a stale journal would otherwise be played back
// into the new database). Whether the deletion succeeds is not examined.
void DeleteDatabaseFile(const QString &path);
