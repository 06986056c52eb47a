// A whole run driven through the window on a scripted host: the folders typed
// into the edit boxes, some kinds unticked, Import clicked; the status line,
// the boxes, the databases, and the input that came during the run.
#include "WindowTestSupport.h"

using namespace WindowTest;

namespace {
const std::string LanguageSql =
    "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);"
    "INSERT INTO Language VALUES ('Welcome', 'Hello', 'Bonjour', 'Hallo', NULL, 'Ciao');"
    "INSERT INTO Language VALUES ('Bye', 'Goodbye', NULL, NULL, NULL, NULL);";
const std::string RingGamesXml =
    "<RingGames>\r\n  <RingGame>\r\n\t<GameID>A &amp; B</GameID>\r\n    <X>1/2</X>\r\n  </RingGame>\r\n</RingGames>\r\n";

void TypeInto(TOpenForm<TScriptedHost> &form, HWND edit, const std::u16string &text)
{
    Click(edit);
    form.Pump();
    SendMessageW(edit, EM_SETSEL, 0, -1);
    TypeText(std::wstring(text.begin(), text.end()));
    form.Pump();
}

std::vector<std::string> TickedNames(TMainForm &form)
{
    std::vector<std::string> names;
    for (const char *name :
         {"SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB", "TourneyCB", "BuddyCB", "BlacklistCB"})
        if (IsTicked(Control(form, name)))
            names.push_back(name);
    return names;
}
}

TEST_CASE("a whole run through the window")
{
    TTempFolder dir;
    const std::u16string v6 = dir.Path("v6"), v7 = dir.Path("v7");
    MakeFolder(v6);
    ExecSql(v6 + u"\\Language.db", LanguageSql);
    WriteAll(v6 + u"\\RingGames.xml", RingGamesXml);

    TOpenForm<TScriptedHost> form;
    form.Host.Answers = {TAnswer::Yes}; // create the version-7 folder
    form.Open();
    TMainForm &mainForm = form.Form();

    TypeInto(form, mainForm.DFSourceEdit, v6);
    TypeInto(form, mainForm.DFTargetEdit, v7 + u"\\");
    CHECK(U16(Narrow(TextOf(mainForm.DFSourceEdit))) == v6);
    CHECK(U16(Narrow(TextOf(mainForm.DFTargetEdit))) == v7 + u"\\");
    for (const char *box : {"SystemCB", "AccountsCB", "PlayerNotesCB", "TourneyCB", "BuddyCB", "BlacklistCB"}) {
        // Each click taken before the next comes, as an operator's are.
        Click(Control(mainForm, box));
        form.Pump(30);
    }
    REQUIRE(TickedNames(mainForm) == std::vector<std::string>{"LanguageCB", "RingCB"});

    std::vector<std::string> statusAtBoxes, statusInImports;
    std::vector<bool> paintedInImports;
    std::vector<std::size_t> inkInImports;
    form.Host.OnBox = [&](const TScriptedHost::TBox &) {
        statusAtBoxes.push_back(Narrow(StatusText(mainForm.StatusBar1)));
        // A click on Import that reaches the button while the run is under way
        // (a box's message loop dispatches what is waiting) starts no second run.
        if (statusAtBoxes.size() == 1)
            SendMessageW(mainForm.ImportBtn, BM_CLICK, 0, 0);
    };
    form.Host.OnCounts = [&](std::u16string_view) {
        statusInImports.push_back(Narrow(StatusText(mainForm.StatusBar1)) + " | "
                                  + (IsWindowVisible(mainForm.ImportLabel) ? Narrow(TextOf(mainForm.ImportLabel)) : ""));
        // Painted at once: nothing of the status bar waits for a WM_PAINT.
        paintedInImports.push_back(!GetUpdateRect(mainForm.StatusBar1, nullptr, FALSE));
        inkInImports.push_back(DarkPixels(mainForm.StatusBar1));
        if (statusInImports.size() == 1) {
            // The operator clicks a check box and Import while the run holds the window.
            Click(Control(mainForm, "LanguageCB"));
            Click(mainForm.ImportBtn);
            Sleep(100);
        }
    };

    form.ClickImport();
    REQUIRE(form.WaitForRun());

    const std::u16string summary = u"Language settings imported\r\nRing game settings imported\r\n";
    CHECK(form.Host.BoxLines()
          == std::vector<std::string>{
              "Confirm: Version 7 data folder does not exist:\r" + U8(v7) + "\r\rWould you like to create it now?",
              "Information: " + U8(summary)});
    CHECK(form.Host.Errors.empty());
    // The question comes before the status line is set; the summary after it is cleared.
    CHECK(statusAtBoxes == std::vector<std::string>{"", ""});
    // Each import is named once it tells how far it has come, at the latest when
    // it is done.
    CHECK(statusInImports
          == std::vector<std::string>{"Importing... | Language settings", "Importing... | Ring games"});
    CHECK(paintedInImports == std::vector<bool>{true, true});
    INFO("dark pixels of the status line: " << (inkInImports.empty() ? 0 : inkInImports[0]));
    CHECK((inkInImports.size() == 2 && inkInImports[0] > 30 && inkInImports[1] > 30));
    CHECK(Narrow(StatusText(mainForm.StatusBar1)).empty());
    CHECK(DarkPixels(mainForm.StatusBar1) < 5);
    // The clicks that came during the run did nothing: no box changed and no
    // second run started (it would have asked to overwrite Language.db).
    CHECK(TickedNames(mainForm) == std::vector<std::string>{"LanguageCB", "RingCB"});
    CHECK(form.Host.Boxes.size() == 2);

    CHECK(QueryRows(v7 + u"\\Language.db", "SELECT * FROM Language ORDER BY 1")
          == std::vector<std::string>{"Bye|Goodbye||||", "Welcome|Hello|Bonjour|Hallo||Ciao"});
    CHECK(GamesRows(v7 + u"\\RingGames.db") == std::vector<std::string>{"A & B|{\"GameID\":\"A & B\",\"X\":\"1\\/2\"}"});
    CHECK(FolderEntries(v7) == std::vector<std::string>{"Language.db", "RingGames.db"});
    CHECK(U16(Narrow(TextOf(mainForm.DFSourceEdit))) == v6);

    // The same click after the run does tick the box off.
    Click(Control(mainForm, "LanguageCB"));
    form.Pump();
    CHECK(TickedNames(mainForm) == std::vector<std::string>{"RingCB"});
}
