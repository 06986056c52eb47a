// The window during a long run, which goes on a worker thread: it paints, takes
// no input but the Close button's, shows the busy cursor, the import under way
// and its progress; closing it asks whether to stop the run. A timer of the
// window's thread looks at it, and acts, while the run goes on.
#include "WindowTestSupport.h"

#include "app/win32/WindowsHost.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>

using namespace WindowTest;

namespace {
// Enough rows for a copy of a few seconds under Wine. Every ten-thousandth row
// repeats the key of the row before it and is left out.
constexpr int LargeRows = 1000000;
constexpr int LargeSkipped = LargeRows / 10000;

void MakeLargeLanguage(const std::u16string &path)
{
    ExecSql(path, "CREATE TABLE Language (Property TEXT, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                      + std::to_string(LargeRows)
                      + ") INSERT INTO Language SELECT 'Text' || (i - (i % 10000 = 0)), 'Hello ' || i, "
                        "'Bonjour ' || i, 'Hallo', NULL, 'Ciao' FROM n;");
}

const char *const Controls[] = {
    "Label1", "DFSourceEdit", "DFSourceBrowse", "Label2", "DFTargetEdit", "DFTargetBrowse", "Label3",
    "SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB", "TourneyCB", "BuddyCB", "BlacklistCB",
    "ImportBtn", "CloseBtn", "StatusBar1",
};

std::vector<std::string> EnabledControls(TMainForm &form)
{
    std::vector<std::string> names;
    for (const char *name : Controls)
        if (IsWindowEnabled(Control(form, name)))
            names.push_back(name);
    return names;
}

// The folders typed in, and only the kinds given ticked.
template <class THostType>
void Prepare(TOpenForm<THostType> &form, const std::u16string &v6, const std::u16string &v7,
             std::initializer_list<const char *> kinds)
{
    TMainForm &mainForm = form.Form();
    SetWindowTextW(mainForm.DFSourceEdit, std::wstring(v6.begin(), v6.end()).c_str());
    SetWindowTextW(mainForm.DFTargetEdit, std::wstring(v7.begin(), v7.end()).c_str());
    for (const char *control : Controls) {
        const HWND box = Control(mainForm, control);
        if (ClassOf(box) != L"Button" || (GetWindowLongW(box, GWL_STYLE) & BS_TYPEMASK) != BS_AUTOCHECKBOX)
            continue;
        bool wanted = false;
        for (const char *kind : kinds)
            wanted = wanted || Control(mainForm, kind) == box;
        SendMessageW(box, BM_SETCHECK, wanted ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    form.Pump();
}

bool IsBusy(HCURSOR cursor)
{
    return cursor == LoadCursorW(nullptr, IDC_APPSTARTING) || cursor == LoadCursorW(nullptr, IDC_WAIT);
}

// The boxes of a thread that are up.
int VisibleBoxes(DWORD thread)
{
    int boxes = 0;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM data) {
            *reinterpret_cast<int *>(data) += ClassOf(window) == L"#32770" && IsWindowVisible(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

int ProgressOf(TMainForm &form) { return int(SendMessageW(form.ImportProgress, PBM_GETPOS, 0, 0)); }

// How many pixels of the progress bar, in a picture of the window, are in the
// highlight colour that fills it.
std::size_t FilledPixels(HWND window, HWND progress, int width, const std::vector<DWORD> &pixels)
{
    RECT frame{}, bar{};
    GetWindowRect(window, &frame);
    GetWindowRect(progress, &bar);
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
    const DWORD fillPixel = DWORD(GetRValue(fill)) << 16 | DWORD(GetGValue(fill)) << 8 | GetBValue(fill);
    std::size_t filled = 0;
    for (int y = bar.top - frame.top; y < bar.bottom - frame.top; ++y)
        for (int x = bar.left - frame.left; x < bar.right - frame.left; ++x)
            filled += (pixels[std::size_t(y) * width + std::size_t(x)] & 0xFFFFFF) == fillPixel;
    return filled;
}
}

TEST_CASE("during a long run the window paints, takes no input, is busy and shows the import's progress")
{
    TTempFolder dir;
    const std::u16string v6 = dir.Path("v6"), v7 = dir.Path("v7");
    MakeFolder(v6);
    MakeFolder(v7);
    MakeLargeLanguage(v6 + u"\\Language.db");

    TOpenForm<TScriptedHost> form;
    form.Open();
    TMainForm &mainForm = form.Form();
    Prepare(form, v6, v7, {"LanguageCB"});
    const std::string source = Narrow(TextOf(mainForm.DFSourceEdit));

    struct TSample
    {
        std::string Status;
        std::string Label;            // the import under way, at the right of the status bar
        int Position = 0;
        bool ProgressShown = false;
        std::vector<std::string> Enabled;
        bool Busy = false;            // the cursor, as the window left it
        bool BusyOverControl = false; // what a disabled control's WM_SETCURSOR brings
        bool Painted = false;         // what the tick before invalidated has been painted
    };
    std::vector<TSample> samples;
    std::wstring picture;
    std::size_t filled = 0;
    bool invalidated = false, acted = false;
    const TThreadTimer timer(40, [&] {
        if (!mainForm.Running())
            return;
        TSample sample;
        sample.Status = Narrow(StatusText(mainForm.StatusBar1));
        sample.Label = IsWindowVisible(mainForm.ImportLabel) ? Narrow(TextOf(mainForm.ImportLabel)) : "";
        sample.Position = ProgressOf(mainForm);
        sample.ProgressShown = IsWindowVisible(mainForm.ImportProgress);
        sample.Enabled = EnabledControls(mainForm);
        sample.Busy = IsBusy(GetCursor());
        SendMessageW(mainForm.ImportBtn, WM_SETCURSOR, WPARAM(mainForm.ImportBtn), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        sample.BusyOverControl = IsBusy(GetCursor());
        sample.Painted = invalidated && !GetUpdateRect(mainForm.Handle(), nullptr, FALSE);
        samples.push_back(sample);
        InvalidateRect(mainForm.Handle(), nullptr, TRUE);
        invalidated = true;
        if (!acted && sample.Position >= 250) {
            // The operator ticks a box, types and clicks Import: all of it is dropped.
            acted = true;
            Click(Control(mainForm, "SystemCB"));
            TypeText(L"x ");
            Click(mainForm.ImportBtn);
        }
        if (picture.empty() && sample.Position >= 400) {
            RedrawWindow(mainForm.Handle(), nullptr, nullptr,
                         RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            int width = 0, height = 0;
            std::vector<DWORD> pixels;
            picture = SaveWindowPicture(mainForm.Handle(), L"window-windows-running.bmp", width, height, pixels);
            if (!picture.empty())
                filled = FilledPixels(mainForm.Handle(), mainForm.ImportProgress, width, pixels);
        }
    });

    const ULONGLONG started = GetTickCount64();
    form.ClickImport();
    REQUIRE(form.WaitForRun());
    std::printf("a run of %d rows through the window: %.1f s, %zu looks at it\n", LargeRows,
                double(GetTickCount64() - started) / 1000, samples.size());

    REQUIRE_FALSE(samples.empty());
    std::set<int> positions;
    int last = 0;
    bool ordered = true;
    std::size_t painted = 0;
    // The samples that show the status line: one run of them, with none cleared
    // in between (the line is set once and cleared once).
    std::size_t firstImporting = samples.size(), lastImporting = 0, importing = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const TSample &sample = samples[i];
        if (!sample.Status.empty()) {
            firstImporting = std::min(firstImporting, i);
            lastImporting = i;
        }
    }
    for (const TSample &sample : samples) {
        CAPTURE(sample.Status);
        CHECK(sample.Enabled == std::vector<std::string>{"CloseBtn", "StatusBar1"});
        CHECK(sample.Busy);
        CHECK(sample.BusyOverControl);
        painted += sample.Painted;
        // The status line is set once the checks before the imports are done,
        // and cleared before the summary; the import under way and its bar are
        // at its right, as on Linux.
        if (sample.Status.empty()) {
            CHECK_FALSE(sample.ProgressShown);
            CHECK(sample.Label.empty());
            continue;
        }
        ++importing;
        CHECK(sample.Status == "Importing...");
        // The bar shows with the import under way (between imports neither does).
        if (!sample.Label.empty())
            CHECK(sample.ProgressShown);
        if (sample.Label == "Language settings") {
            positions.insert(sample.Position);
            ordered = ordered && sample.Position >= last;
            last = sample.Position;
        }
    }
    REQUIRE(importing > 0);
    CHECK(importing == lastImporting - firstImporting + 1);
    // The window paints during the run: what was invalidated was painted by the
    // next look.
    CHECK(painted > 0);
    // The import is named, and its progress bar moves forward.
    INFO("positions of the progress bar: " << positions.size());
    CHECK(positions.size() >= 2);
    CHECK(ordered);
    CHECK(acted);
    REQUIRE(!picture.empty());
    std::printf("picture of the window during a run: %s\n", Narrow(picture).c_str());
    CHECK(filled > 50);

    // After the run: everything takes input again, the cursor and the status
    // line are as before, and what came during the run did nothing.
    CHECK(EnabledControls(mainForm).size() == std::size(Controls));
    CHECK(Narrow(StatusText(mainForm.StatusBar1)).empty());
    CHECK_FALSE(IsWindowVisible(mainForm.ImportProgress));
    CHECK(GetCursor() == LoadCursorW(nullptr, IDC_ARROW));
    CHECK(GetFocus() == mainForm.ImportBtn);
    CHECK_FALSE(IsTicked(Control(mainForm, "SystemCB")));
    CHECK(Narrow(TextOf(mainForm.DFSourceEdit)) == source);
    CHECK(form.Host.BoxLines() == std::vector<std::string>{"Information: Language settings imported\r\n"});
    CHECK(form.Host.Counts
          == std::vector<std::string>{"Language settings: " + std::to_string(LargeRows) + " read, "
                                      + std::to_string(LargeRows - LargeSkipped) + " stored, "
                                      + std::to_string(LargeSkipped) + " skipped"});
    CHECK(QueryRows(v7 + u"\\Language.db", "SELECT count(*) FROM Language")
          == std::vector<std::string>{std::to_string(LargeRows - LargeSkipped)});
}

// Closing the window during a run asks whether to stop it, in a box of the
// window's own, whatever way it is closed. Yes drops the import under way (its
// old file stays), shows the summary and closes the window; No lets the run go on.
TEST_CASE("closing the window during a run: Stop the import?")
{
    enum class TClose { CloseButton, TitleBar, AltF4, DuringBox };
    // The question is answered with the mouse, or with a key: No is its default
    // button, and Escape answers No too.
    const struct
    {
        const char *Name;
        TClose Close;
        bool Stop;
        TBoxAction Answer;
    } rows[] = {
        {"the Close button, Yes", TClose::CloseButton, true, TBoxAction::Click},
        {"the title bar's close button, Yes", TClose::TitleBar, true, TBoxAction::Click},
        {"Alt+F4, Yes", TClose::AltF4, true, TBoxAction::Click},
        {"while a box of the run is up, Yes", TClose::DuringBox, true, TBoxAction::Click},
        {"the Close button, No", TClose::CloseButton, false, TBoxAction::Click},
        {"the Close button, Enter: No", TClose::CloseButton, false, TBoxAction::Enter},
        {"the Close button, Escape: No", TClose::CloseButton, false, TBoxAction::Escape},
    };
    TTempFolder dir;
    const std::u16string v6 = dir.Path("v6");
    MakeFolder(v6);
    MakeLargeLanguage(v6 + u"\\Language.db");
    ExecSql(v6 + u"\\System.db", "CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT);"
                                 "INSERT INTO Settings VALUES ('ServerName', 'Velmora');");

    int rowNumber = 0;
    for (const auto &row : rows) {
        const std::string rowName = row.Name;
        CAPTURE(rowName);
        const std::u16string v7 = dir.Path("v7-" + std::to_string(++rowNumber));
        MakeFolder(v7);
        ExecSql(v7 + u"\\Language.db", "CREATE TABLE Old (x); INSERT INTO Old VALUES ('kept');");
        const std::string oldLanguage = ReadAll(v7 + u"\\Language.db");
        REQUIRE(!oldLanguage.empty());

        TOpenForm<TWindowsHost> form;
        form.Open();
        TMainForm &mainForm = form.Form();
        const HWND window = form.Handle();
        Prepare(form, v6, v7, {"SystemCB", "LanguageCB"});

        // As soon as the copy of Language.db is under way, the window is closed.
        std::atomic<bool> closed = false;
        const TThreadTimer timer(30, [&] {
            if (closed || row.Close == TClose::DuringBox || !mainForm.Running()
                || Narrow(TextOf(mainForm.ImportLabel)) != "Language settings")
                return;
            if (ProgressOf(mainForm) >= 500)
                return;
            closed = true;
            switch (row.Close) {
            case TClose::CloseButton:
                Click(mainForm.CloseBtn);
                break;
            case TClose::TitleBar: {
                // The close button of the caption, found where the window says it is.
                RECT frame{};
                GetWindowRect(window, &frame);
                POINT client{0, 0};
                ClientToScreen(window, &client);
                const int y = client.y - GetSystemMetrics(SM_CYCAPTION) / 2;
                for (int x = frame.right - 1; x > frame.right - 80; --x) {
                    if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                        ClickAt({x - 4, y});
                        break;
                    }
                }
                break;
            }
            case TClose::AltF4:
                PressKey(VK_F4, false, true);
                break;
            case TClose::DuringBox:
                break;
            }
        });

        std::string statusAtQuestion;
        int boxesAtQuestion = 0;
        const DWORD thread = GetCurrentThreadId();
        TBoxDriver driver({
            {TBoxAction::Click, "&Yes",
             [&](HWND) {
                 if (row.Close == TClose::DuringBox) {
                     closed = true;
                     PostMessageW(window, WM_CLOSE, 0, 0);
                 }
             }},
            {row.Answer, row.Stop ? "&Yes" : "&No",
             [&](HWND) {
                 statusAtQuestion =
                     Narrow(StatusText(mainForm.StatusBar1)) + " | " + Narrow(TextOf(mainForm.ImportLabel));
                 if (row.Stop)
                     return;
                 // Held up until the copy has ended (its progress still for a
                 // second) and a few seconds more, while the run finishes the
                 // import: what it then asks of the window waits for the answer,
                 // and no box of it comes over the question.
                 int last = -1;
                 ULONGLONG still = GetTickCount64();
                 WaitUntil(
                     [&] {
                         const int position = ProgressOf(mainForm);
                         if (position != last)
                             last = position, still = GetTickCount64();
                         return GetTickCount64() - still > 1000;
                     },
                     20000);
                 WaitUntil([&] { return VisibleBoxes(thread) > 1; }, 4000);
                 boxesAtQuestion = VisibleBoxes(thread);
             }},
            {TBoxAction::Click, "OK", nullptr},
        });
        form.ClickImport();
        bool quit = false;
        REQUIRE(form.WaitForRun(60000, &quit));
        const std::vector<TSeenBox> seen = driver.Finish();

        CHECK(closed);
        REQUIRE(seen.size() == 3);
        CHECK(seen[0].Title == "Warning");
        CHECK(seen[1].Title == "Confirm");
        CHECK(seen[1].Text == "Stop the import?");
        CHECK(seen[1].Buttons == std::vector<std::string>{"&Yes", "&No"});
        CHECK(seen[1].DefaultButton == "&No");
        CHECK(seen[1].Owner == window);
        CHECK_FALSE(seen[1].OwnerEnabled);
        CHECK(seen[1].Closed);
        // Asked during the copy of Language.db.
        if (row.Close != TClose::DuringBox)
            CHECK(statusAtQuestion == "Importing... | Language settings");
        CHECK(seen[2].Title == "Information");
        CHECK(std::count(seen[2].Buttons.begin(), seen[2].Buttons.end(), "Save report...") == 1);
        if (row.Stop) {
            CHECK(seen[2].Text == "System settings imported\n"
                                  "Language settings stopped: its version 7 file Language.db was left as it was\n"
                                  "The import was stopped by the operator.");
            // The run is over, and the window with it.
            CHECK(quit);
            CHECK_FALSE(IsWindow(window));
            CHECK(mainForm.Handle() == nullptr);
            CHECK(ReadAll(v7 + u"\\Language.db") == oldLanguage);
            CHECK(FolderEntries(v7) == std::vector<std::string>{"Language.db", "System.db"});
        } else {
            CHECK(boxesAtQuestion == 1);
            CHECK(seen[2].Text == "System settings imported\nLanguage settings imported");
            CHECK_FALSE(quit);
            CHECK(IsWindow(window));
            CHECK(IsWindowEnabled(mainForm.ImportBtn));
            CHECK(QueryRows(v7 + u"\\Language.db", "SELECT count(*) FROM Language")
                  == std::vector<std::string>{std::to_string(LargeRows - LargeSkipped)});
        }
        CHECK(QueryRows(v7 + u"\\System.db", "SELECT Value FROM Settings WHERE Property = 'ServerName'")
              == std::vector<std::string>{"Velmora"});
    }
}
