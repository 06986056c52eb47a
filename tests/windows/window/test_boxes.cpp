// The boxes of the Windows host, as the operator sees and answers them: task
// dialogs (message boxes where there are none), the general error display, and
// a whole run through the window with the host's own boxes.
#include "WindowTestSupport.h"

#include "host/windows/WindowsHost.h"

using namespace WindowTest;

namespace {
using TForm = TOpenForm<TWindowsHost>;

const char *const ActionNames[] = {"click", "Escape", "Alt+F4", "close button"};

// The message's line breaks as the box shows them: "\n" in a task dialog,
// "\r\n" in a message box.
std::string Shown(std::string text, bool messageBox)
{
    if (!messageBox)
        return text;
    std::string result;
    for (const char c : text)
        result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
}

// The box is centred on the screen (the window is elsewhere: not centred on it).
void CheckCentred(const TSeenBox &box)
{
    const int width = box.Place.right - box.Place.left, height = box.Place.bottom - box.Place.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const bool centred = std::abs(box.Place.left - left) <= 1 && std::abs(box.Place.top - top) <= 1;
    if (!centred && !box.MessageBox && !box.FirstTaskDialog && IsWine()) {
        // Wine centres the first task dialog of a process and opens the others
        // where their template puts them; the first is checked.
        ReportSkipped("the place of a task dialog other than the first of the process: Wine leaves those at 0,0");
        return;
    }
    INFO("box at " << box.Place.left << "," << box.Place.top << " size " << width << "x" << height);
    CHECK(centred);
}

// The window shown away from the centre, so that a box centred on its owner is
// not centred on the screen.
void MoveToCorner(HWND window)
{
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}

TEST_CASE("the host's boxes: title, icon, buttons, text and answer")
{
    const auto warning = TMessageKind::Warning, confirm = TMessageKind::Confirmation;
    const struct
    {
        TMessageKind Kind;
        TBoxAction Action;
        const char *Button;
        TAnswer Answer;
    } rows[] = {
        {warning, TBoxAction::Click, "&Yes", TAnswer::Yes},
        {warning, TBoxAction::Click, "&No", TAnswer::No},
        {warning, TBoxAction::Escape, "", TAnswer::Cancel},
        {warning, TBoxAction::AltF4, "", TAnswer::Cancel},
        {warning, TBoxAction::CloseButton, "", TAnswer::Cancel},
        {confirm, TBoxAction::Click, "&Yes", TAnswer::Yes},
        {confirm, TBoxAction::Click, "&No", TAnswer::No},
        {confirm, TBoxAction::Escape, "", TAnswer::Cancel},
        {confirm, TBoxAction::CloseButton, "", TAnswer::Cancel},
        {TMessageKind::Error, TBoxAction::Click, "OK", TAnswer::OK},
        {TMessageKind::Error, TBoxAction::Escape, "", TAnswer::OK},
        {TMessageKind::Information, TBoxAction::Click, "OK", TAnswer::OK},
        {TMessageKind::Information, TBoxAction::AltF4, "", TAnswer::OK},
    };
    const struct
    {
        const char *Title;
        const char *Icon;
        bool Question;
    } looks[] = {{"Error", "error", false}, {"Warning", "warning", true}, {"Confirm", "information", true},
                 {"Information", "information", false}};

    TForm form;
    form.Open();
    MoveToCorner(form.Handle());
    form.Pump();
    for (const auto &row : rows) {
        const auto &look = looks[int(row.Kind)];
        CAPTURE(look.Title);
        CAPTURE(ActionNames[int(row.Action)]);
        CAPTURE(row.Button);
        REQUIRE(SetForegroundWindow(form.Handle()));
        form.Pump(30);
        TBoxDriver driver({{row.Action, row.Button, nullptr, 10000}});
        const TAnswer answer = form.Host.ShowMessageBox(row.Kind, u"One\rTwo\r\n\rThree");
        const std::vector<TSeenBox> seen = driver.Finish();
        REQUIRE(seen.size() == 1);
        const TSeenBox &box = seen[0];

        CHECK(box.Title == look.Title);
        CHECK(box.Icon == look.Icon);
        CHECK(box.Text == Shown("One\nTwo\n\nThree", box.MessageBox));
        CHECK(box.Buttons == (look.Question ? std::vector<std::string>{"&Yes", "&No"} : std::vector<std::string>{"OK"}));
        CHECK(box.DefaultButton == std::string(look.Question ? "&Yes" : "OK"));
        CHECK(box.Owner == form.Handle());
        CHECK_FALSE(box.OwnerEnabled); // modal: the window takes no input while the box is up
        CheckCentred(box);
        if (!box.Closed && row.Action == TBoxAction::Escape && !box.MessageBox && IsWine()) {
            // Wine's task dialogs end only through a button of their own or the
            // close command; Escape asks for IDCANCEL, which none of them is.
            ReportSkipped("Escape on a task dialog: Wine ignores it; Alt+F4 and the close button are checked");
            continue;
        }
        CHECK(box.Closed);
        CHECK(int(answer) == int(row.Answer));
        CHECK(IsWindowEnabled(form.Handle()));
    }
}

TEST_CASE("the general error display")
{
    const struct
    {
        const char *Name;
        std::u16string Message;
        std::u16string Context;
        std::string Shown;
    } rows[] = {
        {"ends in a letter", u"SQLite3 error: no such table: Language", u"", "SQLite3 error: no such table: Language."},
        {"ends in a period", u"Out of memory.", u"", "Out of memory."},
        // Only a last character above "." (U+002E) is followed by one.
        {"ends in a quote", u"Invalid data type for 'DataFolder'", u"", "Invalid data type for 'DataFolder'"},
        {"ends in a parenthesis", u"Cannot open (locked)", u"", "Cannot open (locked)"},
        {"ends in a slash", u"Cannot open C:/v6/", u"", "Cannot open C:/v6/."},
        {"ends in a letter beyond ASCII", u"Fichier ferm\u00e9", u"", "Fichier ferm\xC3\xA9."},
        {"with where it happened", u"SQLite3 error: file is not a database",
         u"While importing Language settings from:\rC:\\v6\\Language.db",
         "SQLite3 error: file is not a database.\r\n\r\nWhile importing Language settings from:\r\nC:\\v6\\Language.db"},
    };
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring file = module;
    file = file.substr(file.find_last_of(L"\\/") + 1);
    // The program file's name up to its first "." with every character after
    // the first in lower case: "test_windows_window.exe" gives "test_windows_window".
    REQUIRE(Narrow(file) == "test_windows_window.exe");

    TForm form;
    form.Open();
    MoveToCorner(form.Handle());
    form.Pump();
    for (const auto &row : rows) {
        CAPTURE(row.Name);
        REQUIRE(SetForegroundWindow(form.Handle()));
        form.Pump(30);
        TBoxDriver driver({{TBoxAction::Click, "OK", nullptr, 10000}});
        form.Host.ShowError(row.Message, row.Context);
        const std::vector<TSeenBox> seen = driver.Finish();
        REQUIRE(seen.size() == 1);
        const TSeenBox &box = seen[0];
        CHECK(box.MessageBox);
        CHECK(box.Title == "test_windows_window");
        CHECK(box.Text == row.Shown);
        CHECK(box.Icon == "error");
        CHECK(box.Buttons == std::vector<std::string>{"OK"});
        CHECK(box.Owner == form.Handle()); // the active window
        CHECK_FALSE(box.OwnerEnabled);
        CHECK(box.Closed);
        CheckCentred(box);
        CHECK(IsWindow(form.Handle()));
    }
}

TEST_CASE("the title of the general error display")
{
    const std::pair<std::u16string, std::u16string> rows[] = {
        {u"velmora7-import.exe", u"velmora7-import"},
        {u"VelmoraImport.exe", u"Velmoraimport"},
        {u"VELMORA.Import.exe", u"Velmora"},
        {u"test_Windows_Window.EXE", u"test_windows_window"},
        {u"\u00c9TAT\u00c9.exe", u"\u00c9tat\u00e9"},
        {u"noextension", u"noextension"},
        {u"X", u"X"},
        {u".exe", u""},
        {u"", u""},
    };
    for (const auto &[file, title] : rows) {
        CAPTURE(U8(file));
        CHECK(TWindowsHost::ApplicationTitle(file) == title);
    }
}

// The run with the host's own boxes: a question in the middle of the imports,
// answered with the mouse, while the window shows the status line and takes no
// clicks; then the summary.
TEST_CASE("a whole run with the host's boxes")
{
    TTempFolder dir;
    const std::u16string v6 = dir.Path("v6"), v7 = dir.Path("v7");
    MakeFolder(v6);
    MakeFolder(v7);
    ExecSql(v6 + u"\\Language.db",
            "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);"
            "INSERT INTO Language VALUES ('Welcome', 'Hello', 'Bonjour', 'Hallo', NULL, 'Ciao');");
    // An older Language.db in the destination brings up the overwrite question.
    ExecSql(v7 + u"\\Language.db", "CREATE TABLE Old (x);");

    TForm form;
    form.Open();
    TMainForm &mainForm = form.Form();
    SetWindowTextW(mainForm.DFSourceEdit, std::wstring(v6.begin(), v6.end()).c_str());
    SetWindowTextW(mainForm.DFTargetEdit, std::wstring(v7.begin(), v7.end()).c_str());
    for (HWND box : {mainForm.SystemCB, mainForm.AccountsCB, mainForm.PlayerNotesCB, mainForm.RingCB,
                     mainForm.TourneyCB, mainForm.BuddyCB, mainForm.BlacklistCB})
        Click(box);
    form.Pump();
    REQUIRE(IsTicked(mainForm.LanguageCB));
    REQUIRE_FALSE(IsTicked(mainForm.SystemCB));

    std::string statusAtQuestion = "<not read>", statusAtSummary = "<not read>";
    const auto clickWindow = [&](HWND) {
        // The window takes no click while a box is up. The check boxes are
        // clicked on their squares, at the window's left, where no box covers them.
        for (HWND box : {mainForm.SystemCB, mainForm.LanguageCB}) {
            RECT place{};
            GetWindowRect(box, &place);
            ClickAt({place.left + 6, (place.top + place.bottom) / 2});
        }
        Click(mainForm.ImportBtn);
        Sleep(100);
    };
    TBoxDriver driver({
        {TBoxAction::Click, "&Yes",
         [&](HWND box) {
             statusAtQuestion = Narrow(StatusText(mainForm.StatusBar1));
             clickWindow(box);
         },
         10000},
        {TBoxAction::Click, "OK", [&](HWND) { statusAtSummary = Narrow(StatusText(mainForm.StatusBar1)); }, 10000},
        // A second run would ask again.
        {TBoxAction::Click, "&No", nullptr, 2000},
    });
    Click(mainForm.ImportBtn);
    form.Pump(300);
    const std::vector<TSeenBox> seen = driver.Finish();

    REQUIRE(seen.size() == 2);
    CHECK(seen[0].Title == "Warning");
    CHECK(seen[0].Text == "WARNING: Language.db database file already exists in destination folder. Do you want to overwrite it?");
    CHECK(seen[0].Owner == form.Handle());
    CHECK_FALSE(seen[0].OwnerEnabled);
    CHECK(seen[0].Closed);
    CHECK(statusAtQuestion == "Importing...");
    CHECK(seen[1].Title == "Information");
    CHECK(seen[1].Text == Shown("Language settings imported\n", seen[1].MessageBox));
    CHECK(seen[1].Closed);
    CHECK(statusAtSummary.empty());

    CHECK(Narrow(StatusText(mainForm.StatusBar1)).empty());
    CHECK(IsWindowEnabled(form.Handle()));
    CHECK(IsTicked(mainForm.LanguageCB));
    CHECK_FALSE(IsTicked(mainForm.SystemCB));
    CHECK(QueryRows(v7 + u"\\Language.db", "SELECT * FROM Language")
          == std::vector<std::string>{"Welcome|Hello|Bonjour|Hallo||Ciao"});
}
