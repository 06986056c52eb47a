// The files and folders the program makes: new names that nobody could have
// made ready, for the running user alone, and cleared after a kill only while
// nobody holds them.
#include "TestSupport.h"

#include "host/NewFile.h"
#include "host/Path.h"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// The whole name has to match: the prefix, then exactly twelve lowercase letters or digits. The
// prefix is pasted into the pattern as it is, so a caller has to escape its dots, as in
// "report\\.json\\.writing-".
bool IsMade(const std::string &name, const std::string &prefix)
{
    return std::regex_match(name, std::regex(prefix + "[a-z0-9]{12}"));
}

#ifndef _WIN32
// Asks about the name itself and does not follow a link. The struct starts zeroed, so a failed
// lstat gives mode 0, which matches neither the 0600 nor the 0700 expected below.
mode_t ModeOf(const std::u16string &path)
{
    struct stat info {};
    ::lstat(Utf16ToUtf8(path).c_str(), &info);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so one of those
    // set by mistake fails the comparison as well.
    return info.st_mode & 07777;
}
#endif
}

TEST_CASE("A new file has a name of its own, is its user's alone, and knows when its name is taken")
{
    TTempFolder dir;
    std::u16string reason;
    TNewFile first, second;
    REQUIRE(first.Create(dir.Path(), u"report.json.writing-", reason));
    // Same folder and same prefix on purpose: the two names can differ in nothing but their made
    // part.
    REQUIRE(second.Create(dir.Path(), u"report.json.writing-", reason));
    const std::vector<std::string> names = FolderEntries(dir.Path());
    REQUIRE(names.size() == 2);
    for (const std::string &name : names)
        CHECK(IsMade(name, "report\\.json\\.writing-"));
    CHECK(first.Path() != second.Path());
#ifndef _WIN32
    CHECK(ModeOf(first.Path()) == 0600);
#endif
    CHECK(first.Write("written", reason));
    CHECK(first.Sync(reason));
    CHECK(first.StillAtPath());
    // Read by its path while the object still has the file open, so the written bytes can be seen
    // from outside before Close.
    CHECK(ReadAll(first.Path()) == "written");

    // Another file put under its name: no longer this file.
    second.Close();
    WriteAll(dir.Path("other"), "another file");
    first.Close();
    // The object is used again after its Close and gets a file under another prefix; the name is
    // kept below as the target of the replacement.
    REQUIRE(first.Create(dir.Path(), u"x-", reason));
    const std::u16string made = first.Path();
#ifdef _WIN32
    // Windows keeps the name while the file is open without sharing its
    // deletion: nobody can take it.
    const std::u16string other = dir.Path("other");
    // The source file exists, so the refusal comes from the open target.
    CHECK(!MoveFileExW(reinterpret_cast<const wchar_t *>(other.c_str()), reinterpret_cast<const wchar_t *>(made.c_str()),
                       MOVEFILE_REPLACE_EXISTING));
    CHECK(first.StillAtPath());
#else
    // POSIX lets rename replace an open file. Something still lies at the name afterwards, so a
    // check that the name exists would pass; StillAtPath has to tell the open file from the one
    // now there.
    REQUIRE(::rename(Utf16ToUtf8(dir.Path("other")).c_str(), Utf16ToUtf8(made).c_str()) == 0);
    CHECK(!first.StillAtPath());
#endif

    // A folder that does not exist: the system's reason.
    TNewFile nowhere;
    CHECK(!nowhere.Create(dir.Path("missing"), u"x-", reason));
    CHECK(!reason.empty());
}

TEST_CASE("Leftovers are the made names that nobody holds")
{
    TTempFolder dir;
    std::u16string reason;
    TNewFile held, left;
    REQUIRE(held.Create(dir.Path(), u"Language.db.importing-", reason));
    REQUIRE(left.Create(dir.Path(), u"Language.db.importing-", reason));
    // The name is taken while the file is held, as the companion files and the expected list need
    // it after Close.
    const std::string leftName = Utf16ToUtf8(FileNameOf(left.Path()));
    left.Close();
    WriteAll(dir.Path(leftName + "-journal"), "its journal");
    WriteAll(dir.Path(leftName + "-other"), "a suffix not named");
    WriteAll(dir.Path("Language.db.importing-short"), "not a made name");
    // Twelve characters, the right length, but in upper case: the letters count too, not just the
    // length.
    WriteAll(dir.Path("Language.db.importing-ABCDEFGHIJKL"), "not a made name");
    WriteAll(dir.Path("Language.db"), "the database");

    // The suffixes say what may follow a made name: the empty one stands for the file itself, the
    // other for its journal. Of the seven files here two go, the closed one and its journal.
    RemoveLeftFiles(dir.Path(), u"Language.db.importing-", {u"", u"-journal"});
    std::vector<std::string> expected{"Language.db", "Language.db.importing-ABCDEFGHIJKL",
                                      "Language.db.importing-short", Utf16ToUtf8(FileNameOf(held.Path())),
                                      leftName + "-other"};
    // The made names differ from run to run, so where they fall among the others is known only
    // after sorting; the comparison depends on order.
    std::sort(expected.begin(), expected.end());
    CHECK(FolderEntries(dir.Path()) == expected);
}

TEST_CASE("A private folder holds its copies for its user alone, and goes with its object")
{
    TTempFolder dir;
    std::u16string reason;
    WriteAll(dir.Path("source.db"), "the version-6 bytes");
    // The private folder gets a parent of its own, so that source.db does not show up when the
    // parent is listed.
    const std::u16string place = dir.Path("place");
    MakeFolder(place);
    // Declared outside the block because the path is filled from an object that ends with it.
    std::u16string path;
    {
        TPrivateFolder folder;
        REQUIRE(folder.Create(place, u"velmora7-import-", reason));
        path = folder.Path();
        CHECK(IsMade(Utf16ToUtf8(FileNameOf(path)), "velmora7-import-"));
#ifndef _WIN32
        CHECK(ModeOf(path) == 0700);
#endif
        CHECK(folder.CopyInto(dir.Path("source.db"), u"v6.db", reason));
        CHECK(ReadAll(JoinPath(path, u"v6.db")) == "the version-6 bytes");
        // A copy is never made over a file of that name.
        CHECK(!folder.CopyInto(dir.Path("source.db"), u"v6.db", reason));
        // Held: a later run leaves it, whatever it holds.
        RemoveLeftFolders(place, u"velmora7-import-");
        CHECK(Exists(JoinPath(path, u"v6.db")));
    }
    // The folder was not empty when its object ended: the copy v6.db went with it.
    CHECK(FolderEntries(place).empty());

    // One that a killed run left, with its files, is cleared; other names stay.
    const std::u16string left = JoinPath(place, u"velmora7-import-abcdef012345");
    // Made by hand, with twelve fitting characters after the prefix and no object holding it, just
    // as a killed run would leave it.
    MakeFolder(left);
    WriteAll(JoinPath(left, u"v6.db"), "a killed run's copy");
    WriteAll(JoinPath(left, u"v6.db-journal"), "and its journal");
    // Four characters after the prefix instead of twelve, so this is not a made name.
    MakeFolder(JoinPath(place, u"velmora7-import-4711"));
    RemoveLeftFolders(place, u"velmora7-import-");
    CHECK(FolderEntries(place) == std::vector<std::string>{"velmora7-import-4711"});
}

#ifndef _WIN32
TEST_CASE("A link named as a leftover is never followed")
{
    TTempFolder dir;
    const std::u16string elsewhere = dir.Path("elsewhere");
    MakeFolder(elsewhere);
    WriteAll(JoinPath(elsewhere, u"v6.db"), "somebody's file");
    WriteAll(dir.Path("file"), "somebody's other file");
    // Both links carry names that fit the made pattern, so the name alone would not spare them.
    // One leads to a folder with a file in it, the other to a file.
    REQUIRE(::symlink(Utf16ToUtf8(elsewhere).c_str(), Utf16ToUtf8(dir.Path("velmora7-import-abcdef012345")).c_str()) == 0);
    REQUIRE(::symlink(Utf16ToUtf8(dir.Path("file")).c_str(),
                      Utf16ToUtf8(dir.Path("Language.db.importing-abcdef012345")).c_str())
            == 0);
    RemoveLeftFolders(dir.Path(), u"velmora7-import-");
    RemoveLeftFiles(dir.Path(), u"Language.db.importing-", {u""});
    // The links themselves stay too, not just what they lead to. Upper case sorts before lower
    // case here, which puts the Language.db link first.
    CHECK(FolderEntries(dir.Path())
          == std::vector<std::string>{"Language.db.importing-abcdef012345", "elsewhere", "file",
                                      "velmora7-import-abcdef012345"});
    CHECK(ReadAll(JoinPath(elsewhere, u"v6.db")) == "somebody's file");
    CHECK(ReadAll(dir.Path("file")) == "somebody's other file");
}
#endif
