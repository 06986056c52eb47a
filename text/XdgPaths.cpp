// The text rules of the XDG folders (see XdgPaths.h).
#include "text/XdgPaths.h"

#include "text/Unicode.h"

#include <cstddef>
#include <utility>
#include <vector>

// Works on text alone and never touches the file system. CleanPath splits a path at its slashes,
// uses a vector of names as a stack and joins what is left. XdgUserDir decodes the user folders
// file and goes through its lines; the folder it returns is not passed through CleanPath.
std::u16string CleanPath(std::u16string_view path)
{
    const bool absolute = !path.empty() && path.front() == u'/';
    std::vector<std::u16string_view> names;
    while (!path.empty()) {
        const std::size_t slash = path.find(u'/');
        const std::u16string_view name = path.substr(0, slash);
        // The last name has no slash after it; npos + 1 would wrap to 0 and the loop would never
        // end.
        path.remove_prefix(slash == std::u16string_view::npos ? path.size() : slash + 1);
        if (name.empty() || name == u".")
            continue;
        // "a/b/../c" gives "a/c", but "../.." keeps both names.
        if (name == u".." && !names.empty() && names.back() != u"..")
            names.pop_back();
        else
            names.push_back(name);
    }
    std::u16string clean = absolute ? u"/" : u"";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            clean += u'/';
        clean += names[i];
    }
    return clean.empty() ? std::u16string(u".") : clean;
}

std::optional<std::u16string> XdgUserDir(std::string_view content, std::u16string_view name,
                                         std::u16string_view home)
{
    // Read as Qt's text stream reads it: UTF-8 after a byte-order mark, every
    // byte that is not well-formed one U+FFFD, lines ended by LF or CR LF.
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    // Must stay alive through the loop, as rest, line and value are views into it.
    const std::u16string text = Utf8ToUtf16(content);
    constexpr std::u16string_view Prefix = u"XDG_";
    constexpr std::u16string_view Suffix = u"_DIR=";
    std::optional<std::u16string> result;
    std::u16string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find(u'\n');
        std::u16string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        // XDG_<name>_DIR=<value>, the name reaching to the line's last "_DIR=".
        if (line.substr(0, Prefix.size()) != Prefix)
            continue;
        // In "XDG_DIR=" the suffix is found at 3, inside the prefix; the size test below stops the
        // subtraction from wrapping.
        const std::size_t suffix = line.rfind(Suffix);
        if (suffix == std::u16string_view::npos || suffix < Prefix.size()
            || line.substr(Prefix.size(), suffix - Prefix.size()) != name)
            continue;
        std::u16string_view value = line.substr(suffix + Suffix.size());
        if (value.size() > 2 && value.front() == u'"' && value.back() == u'"')
            value = value.substr(1, value.size() - 2);
        std::u16string folder(value);
        if (value.substr(0, 5) == u"$HOME")
            folder = std::u16string(home) + std::u16string(value.substr(5));
        // The size test keeps a lone "/".
        if (folder.size() > 1 && folder.back() == u'/')
            folder.pop_back();
        // The loop goes on, so a later match replaces this one, even with an empty value.
        result = std::move(folder);
    }
    return result;
}
