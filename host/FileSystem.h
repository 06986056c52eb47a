// The file-system operations of the run and the import frame, with one
// implementation for POSIX systems and one for Windows.
#pragma once

#include "host/NewFile.h"

#include <cstdint>
#include <optional>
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

// A version-7 database is built aside, in a file of its own in the folder of
// the file it replaces, and takes that file's place only once it is complete:
// - CreateBuildFile makes that file (as NewFile.h makes every file: no name
//   that exists, owner-only, "<name>.importing-<random>");
// - GiveRights gives it its final rights; ReplaceDatabaseFile puts it in place;
// - RemoveLeftovers clears what a run that was killed left behind.
bool CreateBuildFile(TNewFile &build, std::u16string_view destPath, std::u16string &reason);
// Deletes a database file with the journal files SQLite may have beside it
// ("-journal", "-wal", "-shm"); what does not exist is skipped.
void RemoveDatabaseFile(std::u16string_view path);
// Replaces dest by the finished, closed database built: the journal files of the
// old destination (which hold nothing once it is settled) are first moved aside
// (so that none can ever be played back into the new file), the new file takes
// the old one's place in one step that is written through to the disk, and the
// old journal files are deleted. Raises EError when the replacement fails, or
// when the name of the file built no longer names it (somebody put another
// file there); dest is then unchanged.
void ReplaceDatabaseFile(TNewFile &built, std::u16string_view dest);
// Clears what an earlier run that was killed left of the database for dest: a
// file being built and its journals, the private copy of a source, and journal
// files moved aside by a replacement that did not finish. Those are never put
// back: the old file was made whole in itself before they were moved (see
// SettleDatabaseFile), and a journal put back could meet a file it does not
// belong to. Touches only files and folders whose names this program makes,
// and of those it made, only those of the running user that nobody holds.
void RemoveLeftovers(std::u16string_view destPath);

// Where a version-7 file named as a destination is written, or why it is not.
// The path itself, where it is a regular file or names nothing. Where it is a
// link: the file it leads to, through every link, when that is a regular file
// and each link of the way belongs to the running user or to that file's owner
// (who could have replaced the file himself); a version-7 file kept elsewhere
// through a link is then built beside its target and replaces it. Otherwise
// (a dangling link, a link to a folder, a device or a pipe, a link that another
// user planted to a file not his, a device or pipe itself) the refusal says
// why, naming the link's target, and nothing is written: the empty text when
// the file may be written.
std::u16string ResolveDestination(std::u16string_view path, std::u16string &target);
// Gives a file built for dest (open, and still empty) its final rights:
// - where dest exists: its owner, group, mode, access control list and extended
//   attributes (on Windows, its access control list). Where the owner cannot be
//   given (a run that may not give files away), the rest is given all the same,
//   so that the file is never readable by more than the old one was, and the
//   result is a warning that names the old owner and the new one;
// - where it does not: read rights no wider than those of the version-6 file
//   it is made from (on POSIX systems the mode 0644, as the running user's
//   umask narrows it, narrowed again to the version-6 file's read bits; its
//   owner may write it) and, when the run is root's, the owner and group of
//   the folder it is made in, so that the version-7 server that owns that
//   folder can open it. On Windows, the rights its folder passes on.
// Otherwise the empty text.
std::u16string GiveRights(TNewFile &file, std::u16string_view dest, std::u16string_view sourcePath);

// What a dry run checks in place of what the real run writes, so that it finds
// what the real run would find, without writing anything:
// - FolderCreatable: CreateFolderPath would make the folder (the nearest level
//   that exists is a folder that this user may make folders in);
// - MayBuildBeside: a file being built for dest could be made in its folder,
//   and then take dest's place; false, with the system's reason as the real run
//   would meet it ("Permission denied"), when not;
// - FreeSpace: the bytes this user may still write on the file system of a
//   path's nearest level that exists; empty when the system does not tell.
bool FolderCreatable(std::u16string_view path);
bool MayBuildBeside(std::u16string_view destPath, std::u16string &reason);
std::optional<std::uint64_t> FreeSpace(std::u16string_view path);

// A point of a replacement where a test may have the program stop dead, as a
// kill or a power cut would: when the environment variable VELMORA_TEST_STOP_AT
// names the point, the process ends there at once, cleaning nothing up.
void StopPoint(const char *name);

// A version-6 database that can be read only by changing it (a transaction never
// finished to roll back, a log to recover where its index cannot be written) is
// read from a private copy of its files, which SQLite then settles; the
// version-6 files stay as they are. The copy is made in a private folder
// (TPrivateFolder) of its own:
// - SourceCopyPlace says where, for an import into dest: beside the file
//   replaced ("<name>.v6-copy-<random>"); RemoveLeftovers removes those left;
// - DryRunCopyPlace says where for a dry run, which writes nothing in the
//   destination folder: the system's temporary folder ("velmora7-import-
//   <random>"); RemoveLeftDryRunCopies removes those left there;
// - CopyDatabaseFiles makes the folder and copies the database and its
//   "-journal" and "-wal" there, and returns the copy's path; it raises EError,
//   naming the file and the reason, when the copy cannot be made. The copy goes
//   with the folder object.
struct TCopyPlace
{
    std::u16string Folder;
    std::u16string Prefix;
};
TCopyPlace SourceCopyPlace(std::u16string_view destPath);
TCopyPlace DryRunCopyPlace();
void RemoveLeftDryRunCopies();
std::u16string CopyDatabaseFiles(std::u16string_view source, const TCopyPlace &place, TPrivateFolder &folder);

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
