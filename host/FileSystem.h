// The file-system operations of the run and the import frame, with one
// implementation for POSIX systems and one for Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True when the path names anything but a folder; links are followed. A
// version-7 file is offered for overwriting when this is true.
bool FileExists(std::u16string_view path);
// True when the path names a regular file; links are followed. A version-6 file
// that is a folder, a pipe, a device or a socket counts as missing: reading it
// could block or never end.
bool RegularFileExists(std::u16string_view path);
// True when the path names a folder; links are followed and a broken link counts
// as missing. A path that cannot be examined for another reason than its absence
// (access refused) counts as existing.
bool FolderExists(std::u16string_view path);
// Creates each missing folder of the path, outermost first. True when the folder
// existed or was created; false as soon as one level cannot be created. Raises
// EError "Unable to create directory" for the empty path.
bool CreateFolderPath(std::u16string_view path);
// True when both paths name the same existing folder by file identity.
bool SameFolder(std::u16string_view a, std::u16string_view b);
// The folder of a path and the name in it: the text before and after its last
// separator ("." and the whole path when it has none; on Windows "/" is a
// separator too, and a drive's root keeps its backslash).
std::u16string ParentFolder(std::u16string_view path);
std::u16string FileNameOf(std::u16string_view path);

// A version-7 database is built aside, in a file of its own in the destination
// folder, and replaces the destination file only once it is complete:
// - BuildPath names that file: the destination's name with ".importing" added,
//   which no destination file of the eight can have;
// - ReplaceDatabaseFile puts it in place;
// - RemoveLeftovers clears what a run that was killed left behind.
std::u16string BuildPath(std::u16string_view destPath);
// Deletes a database file with the journal files SQLite may have beside it
// ("-journal", "-wal", "-shm"); what does not exist is skipped.
void RemoveDatabaseFile(std::u16string_view path);
// Replaces dest by the finished, closed database built: the journal files of the
// old destination (which hold nothing once it is settled) are first moved aside
// (so that none can ever be played back into the new file), the new file takes the old one's place in one step that
// is written through to the disk, and the old journal files are deleted. Raises
// EError when the replacement fails; dest is then unchanged.
void ReplaceDatabaseFile(std::u16string_view built, std::u16string_view dest);
// Clears what an earlier run that was killed left of the database for dest: a
// file being built and its journals, the private copy of a source, and journal
// files moved aside by a replacement that did not finish. Those are never put
// back: the old file was made whole in itself before they were moved (see
// SettleDatabaseFile), and a journal put back could meet a file it does not
// belong to. Touches only files whose names this program makes.
void RemoveLeftovers(std::u16string_view destPath);

// The file a link names, through every link, where the path is a link to a
// file; else the path itself (a broken link included). A version-7 file kept
// elsewhere through a link is built beside its target and replaces it.
std::u16string LinkTarget(std::u16string_view path);
// Gives file the owner, group and rights of model, when model exists (on
// Windows, its access control list). Where the owner cannot be given (a run
// that may not give files away), the rights are given all the same, so that the
// file is never readable by more than model was, and the result is a warning
// that names the old owner and the new one; else the empty text.
std::u16string TakeRightsOf(std::u16string_view file, std::u16string_view model);

// Creates an empty file (replacing one of that name), for SQLite to make a new
// database in: SQLite would only say that it could not open it, the system
// says why. False, with the system's reason, when it cannot be created.
bool CreateEmptyFile(std::u16string_view path, std::u16string &reason);

// A point of a replacement where a test may have the program stop dead, as a
// kill or a power cut would: when the environment variable VELMORA_TEST_STOP_AT
// names the point, the process ends there at once, cleaning nothing up.
void StopPoint(const char *name);

// A version-6 database that can be read only by changing it (a transaction never
// finished to roll back, a log to recover where its index cannot be written) is
// read from a private copy of its files, which SQLite then settles; the
// version-6 files stay as they are. The copy is made in a folder of its own:
// - SourceCopyFolder names it for an import into dest, beside the destination
//   file ("<dest>.v6-copy"); RemoveLeftovers removes it;
// - DryRunCopyFolder names one in the system's temporary folder, for a dry run,
//   which writes nothing in the destination folder;
// - CopyDatabaseFiles copies the database and its "-journal" and "-wal" there
//   and returns the copy's path; it raises EError, naming the file and the
//   reason, when the copy cannot be made;
// - RemoveDatabaseCopy removes the copy and its folder.
std::u16string SourceCopyFolder(std::u16string_view destPath);
std::u16string DryRunCopyFolder();
std::u16string CopyDatabaseFiles(std::u16string_view source, std::u16string_view folder);
void RemoveDatabaseCopy(std::u16string_view folder);

// An exclusive lock on a folder, held until the object goes away: one import run
// at a time per destination folder. No file is added to the folder: on Linux the
// lock is taken on the folder itself, on Windows it is a named mutex derived from
// the folder's identity.
class TFolderLock
{
public:
    TFolderLock() = default;
    ~TFolderLock();
    TFolderLock(const TFolderLock &) = delete;
    TFolderLock &operator=(const TFolderLock &) = delete;

    // False when another process holds the lock, or when the folder cannot be
    // opened for it: then Failure() says why.
    bool TryAcquire(std::u16string_view folder);
    const std::u16string &Failure() const { return FFailure; }

private:
    std::u16string FFailure;
    // A file descriptor on POSIX systems, a HANDLE (or an object of its own) on
    // Windows; -1 when none.
    std::intptr_t FHandle = -1;
};
