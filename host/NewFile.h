// Every file and folder the program makes is made here, so that each is made
// as a careful system tool makes it, whoever calls:
// - exclusively: never through a name that exists, a link or a dangling link
//   included (O_EXCL|O_NOFOLLOW and mkdir on POSIX systems, CREATE_NEW on
//   Windows), so that nobody can have the program write where they want;
// - readable and writable by the running user alone from its first instant
//   (mode 0600 for a file, 0700 for a folder; on Windows an access control list
//   that names that user alone), so that nobody who opens it early reads what
//   it will hold;
// - under a name nobody can predict: the caller's prefix and twelve random
//   letters and digits, so that nobody can have a name ready for it;
// - held while it is in use (a lock on POSIX systems, an open handle that
//   refuses deletion on Windows), so that a later run clears what a killed one
//   left (RemoveLeftFiles, RemoveLeftFolders: the prefix, the running user as
//   owner and no holder, never a process number) and never what a live one
//   is using.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// How many random characters a made name ends with.
inline constexpr std::size_t RandomNameLength = 12;

// A new file, open for reading and writing while the object lives; the file
// stays when the object goes.
class TNewFile
{
public:
    TNewFile() = default;
    ~TNewFile() { Close(); }
    TNewFile(const TNewFile &) = delete;
    TNewFile &operator=(const TNewFile &) = delete;

    // Makes "<folder>/<prefix><random>". False, with the system's reason, when
    // no file can be made there.
    bool Create(std::u16string_view folder, std::u16string_view prefix, std::u16string &reason);
    const std::u16string &Path() const { return FPath; }
    bool IsOpen() const { return FHandle != -1; }
    // A file descriptor on POSIX systems, a HANDLE on Windows.
    std::intptr_t Handle() const { return FHandle; }
    // True while the path still names this file: nobody has put another file or
    // a link in its place. Checked before anything trusts the path.
    bool StillAtPath() const;
    // Writes the bytes at the file's end; false, with the reason, when they
    // cannot be written.
    bool Write(std::string_view bytes, std::u16string &reason);
    // Has the file's content written through to the disk; false, with the
    // reason, when that fails.
    bool Sync(std::u16string &reason);
    // Closes the file (a full disk may show itself only then); false, with the
    // reason, when that fails. The file is no longer held.
    bool Close(std::u16string &reason);
    void Close()
    {
        std::u16string ignored;
        Close(ignored);
    }

private:
    std::u16string FPath;
    std::intptr_t FHandle = -1;
    // The file's identity (device and inode; volume and file index).
    std::uint64_t FDevice = 0;
    std::uint64_t FIndex = 0;
};

// A new folder, held while the object lives, for files that must be private
// (the copy of a version-6 database that can be read only by changing it). The
// folder and the files made in it go with the object.
class TPrivateFolder
{
public:
    TPrivateFolder() = default;
    ~TPrivateFolder() { Remove(); }
    TPrivateFolder(const TPrivateFolder &) = delete;
    TPrivateFolder &operator=(const TPrivateFolder &) = delete;

    // Makes "<place>/<prefix><random>". False, with the system's reason, when no
    // folder can be made there.
    bool Create(std::u16string_view place, std::u16string_view prefix, std::u16string &reason);
    const std::u16string &Path() const { return FPath; }
    // Copies a file's bytes into a new file of the folder (made as TNewFile makes
    // its files); false, with the reason, when that fails.
    bool CopyInto(std::u16string_view from, std::u16string_view name, std::u16string &reason);
    // Removes every file of the folder, then the folder.
    void Remove();

private:
    std::u16string FPath;
    std::intptr_t FHandle = -1;
};

// Clears what killed runs left in a folder: the files, or the folders with
// their files, whose names are the prefix, RandomNameLength letters and
// digits, and (for files) one of the suffixes given (the empty text for none);
// only those that belong to the running user and that nobody holds. Nothing
// is followed: a link of such a name is removed itself.
void RemoveLeftFiles(std::u16string_view folder, std::u16string_view prefix,
                     std::initializer_list<std::u16string_view> suffixes);
void RemoveLeftFolders(std::u16string_view place, std::u16string_view prefix);

// Twelve random letters and digits, from the system's source of random numbers.
std::u16string RandomName();
// True when name is prefix, RandomNameLength letters and digits, and one of
// the suffixes.
bool IsMadeName(std::u16string_view name, std::u16string_view prefix,
                std::initializer_list<std::u16string_view> suffixes);
