// The text rules of the XDG folders, as Qt's QStandardPaths applies them on Linux.
//
// The POSIX side's well-known folders are found with them (host/posix/SystemHost.cpp):
// a home folder in its clean form, and the user folders file (user-dirs.dirs).
// Written by hand, so that the host needs no Qt, rule for rule as Qt 6 reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The path as QDir::cleanPath gives it: no empty name and no "." name, each ".."
// taking away the name before it (kept where there is none: "/.." stays), no
// trailing "/"; "/" for a root alone, "." for a relative path that ends empty.
std::u16string CleanPath(std::u16string_view path);

// The folder that the user folders file whose bytes are content gives for name
// ("DOCUMENTS": its line XDG_DOCUMENTS_DIR="$HOME/Documents"), as Qt reads it:
// the last such line counts; its value loses the double quotes around it, a
// "$HOME" that begins it becomes home, and one trailing "/" goes. Nothing when
// no line names the folder; the empty text when the last one gives it none.
std::optional<std::u16string> XdgUserDir(std::string_view content, std::u16string_view name,
                                         std::u16string_view home);
