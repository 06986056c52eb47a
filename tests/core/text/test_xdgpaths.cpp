// The XDG folders' text rules (text/XdgPaths.h): a home folder's clean form and
// the user folders file, each row as Qt 6 answers it (QDir::cleanPath, and
// QStandardPaths' documents folder from user-dirs.dirs).
#include "TestSupport.h"
#include "TextTestSupport.h"

#include "text/XdgPaths.h"

#include <optional>
#include <utility>

using namespace std::string_literals;

// Each row pins one rule of the cleaning, so a failing row, named by its path, points at the rule
// that changed.
TEST_CASE("CleanPath gives a path as QDir::cleanPath does")
{
    // A ".." takes away the folder before it and stays where there is none: in "/a/../../b" the
    // first one removes "a" and the second is kept, giving "/../b". A relative path that cancels
    // out becomes ".", not an empty text. Only "/" separates, so a backslash belongs to the name.
    const std::pair<std::u16string, std::u16string> rows[] = {
        {u"/home/op", u"/home/op"},   {u"/home/op/", u"/home/op"}, {u"//home//op", u"/home/op"},
        {u"/a/./b/.", u"/a/b"},       {u"/a/b/..", u"/a"},         {u"/a/../../b", u"/../b"},
        {u"/..", u"/.."},             {u"/", u"/"},                {u"///", u"/"},
        {u"rel/x", u"rel/x"},         {u"a/..", u"."},             {u"a/../..", u".."},
        {u"./a", u"a"},               {u"/a/...", u"/a/..."},      {u"/a\\b", u"/a\\b"},
        {u"/h\u00e9/x/", u"/h\u00e9/x"},
    };
    for (const auto &[path, clean] : rows) {
        INFO(U8(path));
        CHECK(CleanPath(path) == clean);
    }
}

// Three outcomes must stay apart: a folder, an empty text for a line without a value, and no
// result when no line matches.
TEST_CASE("XdgUserDir reads the folder of user-dirs.dirs as Qt does")
{
    struct TRow
    {
        const char *Name;
        std::string Content;
        std::optional<std::u16string> Folder;
    };
    // The last matching line wins, even when it has no value. Quotes are dropped only as a pair
    // around a text that is not empty. One trailing slash goes: "/srv//" keeps the other. In the
    // "_DIR=" row the name read is DOCUMENTS_DIR="/x, which is not DOCUMENTS.
    const TRow rows[] = {
        {"$HOME and quotes", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", u"/h/Papers"},
        {"no quotes", "XDG_DOCUMENTS_DIR=$HOME/Papers\n", u"/h/Papers"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", u"/srv/docs"},
        {"relative kept", "XDG_DOCUMENTS_DIR=\"docs\"\n", u"docs"},
        {"home alone, trailing slash dropped", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", u"/h"},
        {"one trailing slash only", "XDG_DOCUMENTS_DIR=\"/srv//\"\n", u"/srv/"},
        {"the last line counts", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", u"/b"},
        {"a last line without a value", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\n", u""},
        {"an empty file", "", std::nullopt},
        {"CR LF, byte-order mark, no line end", "\xEF\xBB\xBFXDG_DOCUMENTS_DIR=\"/a\"\r\n# x\r\nXDG_DOCUMENTS_DIR=\"/b\"\r",
         u"/b"},
        {"UTF-8, and bytes that are not", "XDG_DOCUMENTS_DIR=\"/caf\xC3\xA9/\xFF\"\n", u"/caf\u00e9/\ufffd"},
        {"only $HOME is expanded", "XDG_DOCUMENTS_DIR=\"${HOME}/x\"\n", u"${HOME}/x"},
        {"no unescaping", "XDG_DOCUMENTS_DIR=\"/a b\\\"c\"\n", u"/a b\\\"c"},
        {"two quotes alone stay", "XDG_DOCUMENTS_DIR=\"\"\n", u"\"\""},
        {"text after the quotes", "XDG_DOCUMENTS_DIR=\"/a\" # c\n", u"\"/a\" # c"},
        {"blanks before the name", " XDG_DOCUMENTS_DIR=\"/a\"\n", std::nullopt},
        {"blanks around =", "XDG_DOCUMENTS_DIR = \"/a\"\n", std::nullopt},
        {"name in lower case", "xdg_documents_dir=\"/a\"\n", std::nullopt},
        {"the name reaches to the last _DIR=", "XDG_DOCUMENTS_DIR=\"/x_DIR=y\"\n", std::nullopt},
        {"a lone CR does not end a line", "XDG_DOCUMENTS_DIR=\"/a\"\rXDG_DOCUMENTS_DIR=\"/b\"\n", std::nullopt},
        {"no such line", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
    };
    for (const TRow &row : rows) {
        INFO(std::string(row.Name) << ": " << ShowTexts({row.Content}));
        // DOCUMENTS is the part of the key between "XDG_" and "_DIR", and "/h" is the home folder
        // put in for $HOME.
        const std::optional<std::u16string> folder = XdgUserDir(row.Content, u"DOCUMENTS", u"/h");
        // Checked on its own, so that a missing folder and an empty one cannot pass for each
        // other.
        CHECK(folder.has_value() == row.Folder.has_value());
        CHECK(folder.value_or(u"<none>") == row.Folder.value_or(u"<none>"));
    }
}
