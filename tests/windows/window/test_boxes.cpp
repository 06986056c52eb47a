// The boxes of the Windows host, as the operator sees and answers them: task
// dialogs (message boxes where there are none), the general error display, the
// summary with its details and its report, and a whole run through the window
// with the host's own boxes.
#include "WindowTestSupport.h"

#include "app/win32/WindowsHost.h"

using namespace WindowTest;

namespace {
using TForm = TOpenForm<TWindowsHost>;

const char *const ActionNames[] = {"click", "Escape", "Enter", "Alt+F4", "close button", "Tab, Enter"};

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
    INFO("box at " << box.Place.left << "," << box.Place.top << " size " << width << "x" << height);
    CHECK(centred);
}

// The children of a window, all levels down.
std::vector<HWND> Children(HWND window)
{
    std::vector<HWND> children;
    EnumChildWindows(
        window, [](HWND child, LPARAM data) { return reinterpret_cast<std::vector<HWND> *>(data)->push_back(child), TRUE; },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

HWND ChildOf(HWND window, const wchar_t *className, const std::string &text)
{
    for (HWND child : Children(window))
        if (ClassOf(child) == className && Narrow(TextOf(child)) == text)
            return child;
    return nullptr;
}

// A box of the thread, other than the one given, once it is up.
HWND WaitForOtherBox(DWORD thread, HWND other)
{
    struct TFind
    {
        HWND Other, Found;
    } find{other, nullptr};
    WaitUntil(
        [&] {
            EnumThreadWindows(
                thread,
                [](HWND window, LPARAM data) {
                    auto *find = reinterpret_cast<TFind *>(data);
                    if (window != find->Other && ClassOf(window) == L"#32770" && IsWindowVisible(window))
                        find->Found = window;
                    return find->Found ? FALSE : TRUE;
                },
                reinterpret_cast<LPARAM>(&find));
            return find.Found != nullptr;
        },
        10000);
    return find.Found;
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
        {warning, TBoxAction::Enter, "", TAnswer::Yes},
        {confirm, TBoxAction::Enter, "", TAnswer::Yes},
        // Enter presses the focused button: after Tab, No.
        {warning, TBoxAction::TabEnter, "", TAnswer::No},
        {confirm, TBoxAction::TabEnter, "", TAnswer::No},
        {TMessageKind::Error, TBoxAction::Enter, "", TAnswer::OK},
        {TMessageKind::Information, TBoxAction::Enter, "", TAnswer::OK},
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
        const std::string title = look.Title, action = ActionNames[int(row.Action)], button = row.Button;
        CAPTURE(title);
        CAPTURE(action);
        CAPTURE(button);
        form.Activate();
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

// The window's own question ("Stop the import?"): No is its default button,
// and Escape, Alt+F4 and the close button answer No too.
TEST_CASE("the window's own question: No by default")
{
    const struct
    {
        TBoxAction Action;
        const char *Button;
        TAnswer Answer;
    } rows[] = {
        {TBoxAction::Enter, "", TAnswer::No},         {TBoxAction::Escape, "", TAnswer::No},
        {TBoxAction::AltF4, "", TAnswer::No},         {TBoxAction::CloseButton, "", TAnswer::No},
        {TBoxAction::Click, "&No", TAnswer::No},      {TBoxAction::Click, "&Yes", TAnswer::Yes},
        {TBoxAction::TabEnter, "", TAnswer::Yes}, // Tab from No to Yes, and Enter presses Yes
    };
    TForm form;
    form.Open();
    for (const auto &row : rows) {
        const std::string action = ActionNames[int(row.Action)], button = row.Button;
        CAPTURE(action);
        CAPTURE(button);
        form.Activate();
        TBoxDriver driver({{row.Action, row.Button, nullptr, 10000}});
        const TAnswer answer = AskWithNoByDefault(form.Handle(), TMessageKind::Confirmation, u"Stop the import?");
        const std::vector<TSeenBox> seen = driver.Finish();
        REQUIRE(seen.size() == 1);
        CHECK(seen[0].Title == "Confirm");
        CHECK(seen[0].Text == "Stop the import?");
        CHECK(seen[0].Buttons == std::vector<std::string>{"&Yes", "&No"});
        CHECK(seen[0].DefaultButton == "&No");
        CHECK(seen[0].Owner == form.Handle());
        CHECK(seen[0].Closed);
        CHECK(int(answer) == int(row.Answer));
    }
}

namespace {
// The text of the item the picker's folder tree has selected; empty when none.
std::wstring SelectedFolderName(HWND picker)
{
    HWND tree = nullptr;
    EnumChildWindows(
        picker,
        [](HWND child, LPARAM found) {
            wchar_t kind[32] = {};
            GetClassNameW(child, kind, 32);
            if (std::wstring(kind) != WC_TREEVIEWW)
                return TRUE;
            *reinterpret_cast<HWND *>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tree));
    const HTREEITEM item = tree ? TreeView_GetSelection(tree) : nullptr;
    if (!item)
        return {};
    wchar_t text[MAX_PATH] = {};
    TVITEMW wanted{};
    wanted.mask = TVIF_TEXT;
    wanted.hItem = item;
    wanted.pszText = text;
    wanted.cchTextMax = MAX_PATH;
    return TreeView_GetItem(tree, &wanted) ? std::wstring(text) : std::wstring();
}
}

// The shell's folder picker answered with keys: Enter takes the folder it
// opened at, Escape cancels. The keys go once the tree shows that folder: the
// picker opens at its root and selects the folder a moment later. Under Wine
// on a loaded machine the tree now and then comes up with nothing selected at
// all, whatever it was asked to select; such a picker is answered and opened
// again (a few times at most), as an operator would.
TEST_CASE("the folder picker answered with Enter and Escape")
{
    TTempFolder dir;
    const std::u16string folder = dir.Path("picked");
    MakeFolder(folder);
    TForm form;
    form.Open();
    for (const TBoxAction action : {TBoxAction::Enter, TBoxAction::Escape}) {
        const std::string name = ActionNames[int(action)];
        CAPTURE(name);
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            form.Activate();
            const auto opened = [&shown](HWND picker) {
                for (int i = 0; i < 250 && !shown; ++i) {
                    shown = SelectedFolderName(picker) == L"picked";
                    if (!shown)
                        Sleep(20);
                }
            };
            TBoxDriver driver({{action, "", opened, 10000}});
            std::u16string path = folder;
            const bool chosen = form.Host.SelectFolder(u"Select a folder", path);
            const std::vector<TSeenBox> seen = driver.Finish();
            REQUIRE(seen.size() == 1);
            CHECK(seen[0].Closed);
            CHECK(seen[0].Owner == form.Handle());
            const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
            if (!shown && !wine)
                FAIL("the picker did not open at the folder");
            if (!shown)
                continue;
            CHECK(chosen == (action == TBoxAction::Enter));
            CHECK(U8(path) == U8(folder));
        }
        CHECK(shown);
    }
}

// The checks that ask nothing and read no data, met with a click on Import:
// their box is up over the window as it was, every control taking input, and
// Enter closes it; no run follows.
TEST_CASE("the checks made at once: their box over the window as it was")
{
    TTempFolder dir;
    const std::u16string v6 = dir.Path("v6"), v7 = dir.Path("v7"), missing = dir.Path("missing");
    MakeFolder(v6);
    MakeFolder(v7);
    const struct
    {
        const char *Name;
        std::u16string Source, Dest;
        std::string Text;
    } rows[] = {
        {"blank", v6, u" ", "Data folder paths cannot be blank"},
        {"missing version 6 folder", missing, v7, "Version 6 data folder does not exist:\n" + U8(missing)},
        {"the same folder twice", v6, v6 + u"\\", "Version 7 data folder cannot be the same as the version 6 data folder."},
    };
    for (const auto &row : rows) {
        const std::string name = row.Name;
        CAPTURE(name);
        TForm form;
        form.Open();
        TMainForm &mainForm = form.Form();
        SetWindowTextW(mainForm.DFSourceEdit, std::wstring(row.Source.begin(), row.Source.end()).c_str());
        SetWindowTextW(mainForm.DFTargetEdit, std::wstring(row.Dest.begin(), row.Dest.end()).c_str());
        std::vector<std::string> off;
        bool busy = true;
        TBoxDriver driver({{TBoxAction::Enter, "", [&](HWND) {
            for (const char *name : {"DFSourceEdit", "DFSourceBrowse", "DFTargetEdit", "DFTargetBrowse", "ImportBtn",
                                     "CloseBtn", "SystemCB", "BlacklistCB", "Label3"})
                if (!IsWindowEnabled(Control(mainForm, name)))
                    off.push_back(name);
            busy = mainForm.Running();
        }}});
        form.ClickImport();
        form.Pump(200);
        const std::vector<TSeenBox> seen = driver.Finish();
        form.Pump();
        REQUIRE(seen.size() == 1);
        CHECK(seen[0].Title == "Error");
        CHECK(seen[0].Text == Shown(row.Text, seen[0].MessageBox));
        CHECK(seen[0].Closed);
        CHECK(off.empty());
        CHECK_FALSE(busy);
        CHECK(mainForm.RunsEnded() == 0);
        CHECK(IsWindowEnabled(form.Handle()));
        CHECK(GetFocus() == mainForm.ImportBtn);
        CHECK(FolderEntries(v7).empty());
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
        const std::string name = row.Name;
        CAPTURE(name);
        form.Activate();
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

// The general error display answered with a key: Enter presses OK, and
// Escape closes it too.
TEST_CASE("the general error display answered with Enter and Escape")
{
    TForm form;
    form.Open();
    for (const TBoxAction action : {TBoxAction::Enter, TBoxAction::Escape}) {
        const std::string name = ActionNames[int(action)];
        CAPTURE(name);
        form.Activate();
        const auto opened = [](HWND picker) {
            int i = 0;
            for (; i < 500 && SelectedFolderName(picker) != L"picked"; ++i)
                Sleep(20);
            std::fwprintf(stderr, L"DEBUG waited %d, selected '%ls'\n", i, SelectedFolderName(picker).c_str());
        };
        TBoxDriver driver({{action, "", opened, 10000}});
        form.Host.ShowError(u"SQLite3 error: file is not a database", u"");
        const std::vector<TSeenBox> seen = driver.Finish();
        REQUIRE(seen.size() == 1);
        CHECK(seen[0].MessageBox);
        CHECK(seen[0].Closed);
        CHECK(IsWindowEnabled(form.Handle()));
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

// The summary at the end of a run: the information box, the details collapsed
// under it, and "Save report..." beside OK, which writes the report to the file
// chosen in the system's save dialog and leaves the summary up.
TEST_CASE("the summary box: its details, and Save report...")
{
    TTempFolder dir;
    const std::u16string reportPath = dir.Path("report.json");
    // No file: the save dialog would ask before replacing one.
    const std::u16string refusedPath = dir.Path("Language.db");
    const std::string json = "{\n  \"program\": \"velmora7-import 7.01\",\n  \"outcome\": \"completed\"\n}\n";
    const std::u16string details = u"Language settings: 3 read, 2 stored, 1 skipped (duplicate key)\r\n"
                                   u"  Language, rowid 3: duplicate key: Bye\r\n";
    const std::string detailsShown =
        "Language settings: 3 read, 2 stored, 1 skipped (duplicate key)\n  Language, rowid 3: duplicate key: Bye";

    TForm form;
    form.Open();
    const DWORD thread = GetCurrentThreadId();
    int reports = 0;
    bool collapsed = false, expanded = false, upAfterSave = false, upAfterCancel = false, refusalShown = false;
    std::string saveTitle, offeredName;
    HWND saveOwner = nullptr;
    TBoxDriver driver({{TBoxAction::Click, "OK", [&](HWND box) {
        const HWND shown = ChildOf(box, L"Static", detailsShown);
        collapsed = shown && !IsWindowVisible(shown);
        if (const HWND expander = ChildOf(box, L"Button", "Show details")) {
            Click(expander);
            expanded = WaitUntil([&] { return IsWindowVisible(shown); }, 3000);
        }
        // Saved: the file's name typed into the save dialog.
        Click(ChildOf(box, L"Button", "Save report..."));
        HWND save = WaitForOtherBox(thread, box);
        if (!save)
            return;
        saveTitle = Narrow(TextOf(save));
        saveOwner = GetWindow(save, GW_OWNER);
        HWND name = nullptr;
        for (HWND child : Children(save))
            if (!name && ClassOf(child) == L"Edit" && IsWindowVisible(child))
                name = child;
        offeredName = Narrow(TextOf(name));
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::wstring(reportPath.begin(), reportPath.end()).c_str()));
        PostMessageW(GetDlgItem(save, IDOK), BM_CLICK, 0, 0);
        WaitUntil([&] { return !IsWindow(save); }, 5000);
        upAfterSave = IsWindowVisible(box);
        // Cancelled: nothing written.
        Click(ChildOf(box, L"Button", "Save report..."));
        save = WaitForOtherBox(thread, box);
        PostMessageW(save, WM_COMMAND, IDCANCEL, 0);
        WaitUntil([&] { return !IsWindow(save); }, 5000);
        upAfterCancel = IsWindowVisible(box);
        // A path the report may not take: refused in a box of its own, nothing
        // written.
        Click(ChildOf(box, L"Button", "Save report..."));
        save = WaitForOtherBox(thread, box);
        for (HWND child : Children(save))
            if (ClassOf(child) == L"Edit" && IsWindowVisible(child))
                SendMessageW(child, WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>(std::wstring(refusedPath.begin(), refusedPath.end()).c_str()));
        PostMessageW(GetDlgItem(save, IDOK), BM_CLICK, 0, 0);
        WaitUntil([&] { return !IsWindow(save); }, 5000);
        if (const HWND refusal = WaitForOtherBox(thread, box)) {
            refusalShown = ChildOf(refusal, L"Static", "The report may not go there:\n" + U8(refusedPath)) != nullptr;
            PostMessageW(refusal, WM_COMMAND, IDOK, 0);
            WaitUntil([&] { return !IsWindow(refusal); }, 5000);
        }
    }}});
    TReportToSave report([&] {
        ++reports;
        return json;
    });
    report.Refusal = [&](std::u16string_view path) {
        return path == refusedPath ? u"The report may not go there:\r" + std::u16string(path) : std::u16string();
    };
    form.Host.ShowSummary(u"Language settings imported\r\n", details, report);
    const std::vector<TSeenBox> seen = driver.Finish();

    REQUIRE(seen.size() == 1);
    CHECK(seen[0].Title == "Information");
    CHECK(seen[0].Icon == "information");
    CHECK(seen[0].Text == "Language settings imported");
    CHECK(seen[0].Buttons == std::vector<std::string>{"Show details", "Save report...", "OK"});
    CHECK(seen[0].DefaultButton == "OK");
    CHECK(seen[0].Owner == form.Handle());
    CHECK(seen[0].Closed);
    CHECK(collapsed);
    CHECK(expanded);
    CHECK(saveTitle == "Save report");
    CHECK(saveOwner != nullptr);
    CHECK(saveOwner != form.Handle()); // the summary's own
    // Offered in the documents folder, under the name both systems offer.
    CHECK(offeredName.size() >= 27);
    CHECK(offeredName.substr(offeredName.size() - std::min<std::size_t>(offeredName.size(), 27))
          == "velmora7-import-report.json");
    CHECK(upAfterSave);
    CHECK(upAfterCancel);
    CHECK(reports == 1);
    CHECK(ReadAll(reportPath) == json);
    CHECK(refusalShown);
    CHECK(FolderEntries(dir.Path()) == std::vector<std::string>{"report.json"});

    // Without details there is nothing to expand.
    TBoxDriver plain({{TBoxAction::Click, "OK", nullptr}});
    form.Host.ShowSummary(u"Language settings NOT imported\r\n", u"", [] { return std::string("{}"); });
    const std::vector<TSeenBox> plainSeen = plain.Finish();
    REQUIRE(plainSeen.size() == 1);
    CHECK(plainSeen[0].Buttons == std::vector<std::string>{"Save report...", "OK"});
    CHECK(plainSeen[0].Closed);
}

// Enter and Escape on the summary, its details unfolded with the mouse first
// or not: Enter presses OK, its default button, wherever the focus is;
// Escape closes it too.
TEST_CASE("the summary box answered with Enter and Escape")
{
    TForm form;
    form.Open();
    for (const TBoxAction action : {TBoxAction::Enter, TBoxAction::Escape}) {
        for (const bool unfold : {false, true}) {
            const std::string name = std::string(ActionNames[int(action)]) + (unfold ? ", details unfolded" : "");
            CAPTURE(name);
            form.Activate();
            bool unfolded = false;
            TBoxDriver driver({{action, "", [&](HWND box) {
                if (!unfold)
                    return;
                // The expander is the dialog's own control: a button of its own
                // under Wine, drawn by the dialog itself on Windows.
                if (const HWND expander = ChildOf(box, L"Button", "Show details")) {
                    Click(expander);
                    unfolded = WaitUntil([&] { return Narrow(TextOf(expander)) == "Hide details"; }, 3000);
                } else {
                    ReportSkipped("unfolding the summary's details with the mouse: its expander is no child window here");
                    unfolded = true;
                }
            }}});
            int reports = 0;
            form.Host.ShowSummary(u"Language settings imported\r\n", u"Language settings: 3 read, 3 stored\r\n", [&] {
                ++reports;
                return std::string("{}");
            });
            const std::vector<TSeenBox> seen = driver.Finish();
            REQUIRE(seen.size() == 1);
            CHECK(unfolded == unfold);
            CHECK(reports == 0);
            if (!seen[0].Closed && action == TBoxAction::Escape && IsWine()) {
                ReportSkipped("Escape on a task dialog: Wine ignores it; Alt+F4 and the close button are checked");
                continue;
            }
            CHECK(seen[0].Closed);
        }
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
    for (const char *box : {"SystemCB", "AccountsCB", "PlayerNotesCB", "RingCB", "TourneyCB", "BuddyCB", "BlacklistCB"}) {
        // Each click taken before the next comes, as an operator's are.
        Click(Control(mainForm, box));
        form.Pump(30);
    }
    REQUIRE(IsTicked(Control(mainForm, "LanguageCB")));
    REQUIRE_FALSE(IsTicked(Control(mainForm, "SystemCB")));

    std::string statusAtQuestion = "<not read>", statusAtSummary = "<not read>";
    const auto clickWindow = [&](HWND) {
        // The window takes no click while a box is up. The check boxes are
        // clicked on their squares, at the window's left, where no box covers them.
        for (HWND box : {Control(mainForm, "SystemCB"), Control(mainForm, "LanguageCB")}) {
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
    form.ClickImport();
    REQUIRE(form.WaitForRun());
    const std::vector<TSeenBox> seen = driver.Finish();

    REQUIRE(seen.size() == 2);
    CHECK(seen[0].Title == "Warning");
    CHECK(seen[0].Text == "WARNING: Language.db database file already exists in destination folder. Do you want to overwrite it?");
    CHECK(seen[0].Owner == form.Handle());
    CHECK_FALSE(seen[0].OwnerEnabled);
    CHECK(seen[0].Closed);
    CHECK(statusAtQuestion == "Importing...");
    CHECK(seen[1].Title == "Information");
    CHECK(seen[1].Text == Shown("Language settings imported", seen[1].MessageBox));
    CHECK(seen[1].Closed);
    CHECK(statusAtSummary.empty());

    CHECK(Narrow(StatusText(mainForm.StatusBar1)).empty());
    CHECK(IsWindowEnabled(form.Handle()));
    CHECK(IsTicked(Control(mainForm, "LanguageCB")));
    CHECK_FALSE(IsTicked(Control(mainForm, "SystemCB")));
    CHECK(QueryRows(v7 + u"\\Language.db", "SELECT * FROM Language")
          == std::vector<std::string>{"Welcome|Hello|Bonjour|Hallo||Ciao"});
}
