// What each side of the host (posix/, windows/) gives the code the two share:
// the few file operations on which FileSystem.cpp builds the replacement of a
// database file, and the pieces of Path.cpp and Process.cpp.
#pragma once

#include <string>
#include <string_view>

// True when anything (a broken link included) has that name.
bool NameExists(std::u16string_view path);
// Renames a file; false when it cannot be renamed (a file of the new name is
// replaced where the system allows it).
bool RenameFile(std::u16string_view from, std::u16string_view to);
// Renames a file, whose content is already on the disk, over another one in
// one step, and makes the change durable (the folder synced on POSIX, the move
// written through on Windows). False, with the system's reason in reason, when
// it fails.
bool ReplaceFileDurably(std::u16string_view from, std::u16string_view to, std::u16string &reason);
// Deletes a file when it exists.
void DeleteFileIfAny(std::u16string_view path);
// The system's folder for temporary files.
std::u16string TemporaryFolder();

// The bytes of a path as they stand in a URI: every byte but the unreserved
// ones and "/" percent-encoded.
std::string UriPathBytes(std::string_view bytes);

// Keeps the number of the signal that asked the run to stop, for StopSignal; safe
// in a signal handler.
void RecordStopSignal(int signal);

// Raises EError "<what> "<full path>". <reason>" for a file that cannot be
// opened or read.
[[noreturn]] void RaiseFileError(const char *what, const std::u16string &fullPath, const std::u16string &reason);
