// Temporary files and the texts that wait in one beyond a limit: what is written
// reads back, in any pieces; the file lies in the system's temporary folder and
// goes with its object.
#include "TestSupport.h"

#include "host/TempFile.h"

#include <string>
#include <vector>

TEST_CASE("A spilled text is whole again, however it was appended")
{
    // Appended in pieces of every size around a limit of 16 bytes, and as one
    // text far beyond it; cleared and used again.
    std::string text;
    for (int i = 0; text.size() < 200; ++i)
        text += "piece " + std::to_string(i) + "\xC3\xA9;";
    for (std::size_t piece = 1; piece <= 40; ++piece) {
        CAPTURE(piece);
        TSpilledText spilled(16);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t at = 0; at < text.size(); at += piece) {
                if (at % 2 == 0) {
                    spilled.Append(std::string_view(text).substr(at, piece));
                } else {
                    spilled.End().append(std::string_view(text).substr(at, piece));
                    spilled.Settle();
                }
                CHECK(spilled.Size() == std::min(text.size(), at + piece));
            }
            std::string buffer = "left over";
            CHECK(spilled.Whole(buffer) == text);
            spilled.Clear();
            CHECK(spilled.Size() == 0);
            CHECK(spilled.Whole(buffer) == "");
        }
    }
    TSpilledText spilled(16);
    spilled.Append("{");
    spilled.Append(text);
    spilled.End() += '}';
    std::string buffer;
    CHECK(spilled.Whole(buffer) == "{" + text + "}");
}

TEST_CASE("A temporary file reads back what was written, also after it was cleared")
{
    TTempFile file;
    file.Append("0123456789");
    file.Append("abc");
    CHECK(file.Size() == 13);
    char bytes[16] = {};
    CHECK(file.Read(8, bytes, sizeof bytes) == 5);
    CHECK(std::string(bytes, 5) == "89abc");
    CHECK(file.Read(13, bytes, sizeof bytes) == 0);
    // Writing after reading goes on at the end.
    file.Append("XY");
    CHECK(file.Read(0, bytes, 15) == 15);
    CHECK(std::string(bytes, 15) == "0123456789abcXY");
    // Cleared, it holds only what comes after.
    file.Clear();
    file.Append("new");
    CHECK(file.Size() == 3);
    CHECK(file.Read(0, bytes, sizeof bytes) == 3);
    CHECK(std::string(bytes, 3) == "new");
}

TEST_CASE("Temporary files lie in the system's temporary folder and go with their object")
{
    TTempFolder dir;
    const std::u16string folder = dir.Path("temporary");
    MakeFolder(folder);
    TTemporaryFolderAt temporary(folder);
    {
        TSpilledText spilled(4);
        spilled.Append("more than four bytes");
        TTempFile file;
        file.Append("x");
#ifdef _WIN32
        // Windows keeps the name of an open file.
        CHECK(FolderEntries(folder).size() == 2);
#else
        // POSIX lets the open file lose its name at once.
        CHECK(FolderEntries(folder).empty());
#endif
        std::string buffer;
        CHECK(spilled.Whole(buffer) == "more than four bytes");
    }
    CHECK(FolderEntries(folder).empty());

    // Without a temporary folder, no file can be made.
    TTemporaryFolderAt nowhere(dir.Path("missing"));
    CHECK(ErrorOf([] { TTempFile file; }).find("Cannot create a temporary file") == 0);
}
