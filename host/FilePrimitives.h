// The few file operations that differ between POSIX systems and Windows, on
// which FileSystem.cpp builds the replacement of a database file.
#pragma once

#include <string>
#include <string_view>

// True when anything (a broken link included) has that name.
bool NameExists(std::u16string_view path);
// Renames a file; false when it cannot be renamed (a file of the new name is
// replaced where the system allows it).
bool RenameFile(std::u16string_view from, std::u16string_view to);
// Renames a file over another one in one step, and makes the change durable: the
// file's content first, then the rename (the folder synced on POSIX, the move
// written through on Windows). False, with the system's reason in reason, when
// it fails.
bool ReplaceFileDurably(std::u16string_view from, std::u16string_view to, std::u16string &reason);
// Deletes a file when it exists.
void DeleteFileIfAny(std::u16string_view path);
