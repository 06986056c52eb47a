// The boxes as both windows show them: their texts, the general error
// display's title, and the summary's "Save report..." from the file offered to
// the error that says why it was not written.
#include "TestSupport.h"

#include "app/form/Boxes.h"
#include "host/FileSystem.h"
#include "host/Path.h"

#include <string>
#include <vector>

// Compares the text helpers with literal results, then runs SaveReportFlow in a temporary folder,
// with one callback standing in for the choice of a path and another collecting the errors shown.
// The rows of the second test share one folder, host and report, so their order matters: only the
// last one writes, and its file is read after the loop.
TEST_CASE("box texts and the general error display")
{
    // A text's final line breaks would show as an empty line on one system.
    CHECK(BoxText(u"Language settings imported\r\n") == u"Language settings imported");
    // Only breaks at the very end go: the inner "\r\r" stays, the closing "\r\n\r\n" is dropped
    // whole.
    CHECK(BoxText(u"a\r\rb\r\n\r\n") == u"a\r\rb");
    CHECK(BoxText(u"\r\n").empty());

    CHECK(ErrorDisplayText(u"Out of memory", u"") == u"Out of memory.");
    // The full stop closes the message, not the context, which follows after a blank line and
    // keeps its own ending.
    CHECK(ErrorDisplayText(u"SQLite3 error: disk I/O error", u"While importing Accounts from:\rC:\\v6\\Accounts.db")
          == u"SQLite3 error: disk I/O error.\r\rWhile importing Accounts from:\rC:\\v6\\Accounts.db");

    // The name is cut at its first dot, so "Import.test.exe" gives "Import"; the first letter
    // keeps its case and the rest becomes lower case.
    const struct
    {
        std::u16string File, Title;
    } titles[] = {
        {u"velmora7-import.exe", u"velmora7-import"},
        {u"VELMORA7-IMPORT.EXE", u"Velmora7-import"},
        {u"Velmora7-Import", u"Velmora7-import"},
        {u"Import.test.exe", u"Import"},
        {u"x", u"x"},
    };
    for (const auto &row : titles) {
        CAPTURE(U8(row.File));
        CHECK(ApplicationTitle(row.File, [](std::u16string_view text) {
                  std::u16string lower(text);
                  for (char16_t &c : lower)
                      c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
                  return lower;
              }) == row.Title);
    }
}

TEST_CASE("saving the report from the summary")
{
    TTempFolder dir;
    TScriptedHost host;
    host.SpecialFolders[TSpecialFolder::Personal] = dir.Path("Documents");
    TReportToSave report([] { return std::string("{\"outcome\": \"completed\"}\n"); });
    // A text that is not empty refuses the path and is itself the error shown; an empty one lets
    // the write go ahead.
    report.Refusal = [&](std::u16string_view path) {
        return path == dir.Path("v6.db") ? u"The report may not go there:\r" + std::u16string(path) : std::u16string();
    };
    const struct
    {
        const char *Name;
        std::u16string Chosen; // empty: cancelled
        std::string Error;     // empty: none shown
        bool Written;
    } rows[] = {
        {"cancelled", u"", "", false},
        {"a path the report may not take", dir.Path("v6.db"), "The report may not go there:\r" + U8(dir.Path("v6.db")),
         false},
        {"a folder that does not exist", dir.Path("absent/report.json"),
         "Cannot write the report file \"" + U8(dir.Path("absent/report.json")) + "\": ", false},
        {"a file of its own", dir.Path("report.json"), "", true},
    };
    for (const auto &row : rows) {
        CAPTURE(row.Name);
        std::vector<std::u16string> offered;
        std::vector<std::string> errors;
        SaveReportFlow(
            report, host,
            [&](std::u16string_view suggested) {
                offered.emplace_back(suggested);
                return row.Chosen;
            },
            [&](std::u16string_view text) { errors.push_back(U8(text)); });
        // Offered in the documents folder on both systems.
        CHECK(offered == std::vector<std::u16string>{JoinPath(dir.Path("Documents"), u"velmora7-import-report.json")});
        if (row.Error.empty()) {
            CHECK(errors.empty());
        } else {
            // Ends the test here if nothing was shown, before errors[0] is read.
            REQUIRE(errors.size() == 1);
            // A failure to write ends with the system's reason.
            if (row.Error.ends_with(": ")) {
                CHECK(errors[0].rfind(row.Error, 0) == 0);
                // At least two characters must follow the prefix: the closing full stop and some
                // reason before it.
                CHECK(errors[0].size() > row.Error.size() + 1);
                CHECK(errors[0].back() == '.');
            } else {
                CHECK(errors[0] == row.Error);
            }
        }
        // A cancelled row has no path, so report.json is looked for instead; it must not exist
        // yet, which holds only while the writing row comes last.
        CHECK(FileExists(row.Chosen.empty() ? dir.Path("report.json") : row.Chosen) == row.Written);
    }
    CHECK(ReadAll(dir.Path("report.json")) == "{\"outcome\": \"completed\"}\n");
}
