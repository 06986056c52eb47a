// The window as it comes up: its frame, its controls with their classes,
// styles, captions, places and fonts, and a picture of it.
#include "WindowTestSupport.h"

#include <cstdio>

using namespace WindowTest;

namespace {
using TForm = TOpenForm<TScriptedHost>;

// The kind picks both the expected window class and the set of style checks made in the control
// test, so a new kind needs a case in each switch.
enum class TKind { Label, Edit, PushButton, CheckBox, StatusBar };

// One row of expected values for a control. The tests find the real control by Id and compare it
// with the row. A null Field or Caption drops the comparison that would use it.
struct TControl
{
    const char *Name;
    int Id;
    // A pointer to member, so the table can name the field before any form exists. It is applied
    // to the open form with mainForm.*row.Field.
    HWND TMainForm::*Field; // the form's field for the control, where it has one
    TKind Kind;
    RECT Place; // left, top, right, bottom in the client area at 96 dots per inch
    const wchar_t *Caption; // null: filled by the creation step
    bool Bold;
};

// Turns a position and a size into the corners of a RECT: At(528, 32, 75, 25) gives {528, 32, 603,
// 57}.
RECT At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// The order matters: the check boxes start at row 7 and are reached as Controls[7 + i]. A row
// added or removed above SystemCB shifts them, and that index must change with it.
const TControl Controls[] = {
    {"Label1", TMainForm::IdLabel1, &TMainForm::Label1, TKind::Label, At(16, 16, 103, 13), L"Version 6 Data Folder", false},
    {"DFSourceEdit", TMainForm::IdDFSourceEdit, &TMainForm::DFSourceEdit, TKind::Edit, At(16, 32, 505, 21), nullptr, false},
    {"DFSourceBrowse", TMainForm::IdDFSourceBrowse, &TMainForm::DFSourceBrowse, TKind::PushButton, At(528, 32, 75, 25), L"Browse", false},
    {"Label2", TMainForm::IdLabel2, &TMainForm::Label2, TKind::Label, At(16, 72, 103, 13), L"Version 7 Data Folder", false},
    {"DFTargetEdit", TMainForm::IdDFTargetEdit, &TMainForm::DFTargetEdit, TKind::Edit, At(16, 88, 505, 21), nullptr, false},
    {"DFTargetBrowse", TMainForm::IdDFTargetBrowse, &TMainForm::DFTargetBrowse, TKind::PushButton, At(528, 88, 75, 25), L"Browse", false},
    {"Label3", TMainForm::IdLabel3, &TMainForm::Label3, TKind::Label, At(16, 128, 389, 13),
     L"Import these selected Velmora 6 settings into Velmora 7:", true},
    {"SystemCB", TMainForm::IdFirstCheckBox + 0, nullptr, TKind::CheckBox, At(16, 152, 330, 17),
     L"System settings (System.db)", false},
    {"LanguageCB", TMainForm::IdFirstCheckBox + 1, nullptr, TKind::CheckBox, At(16, 176, 330, 17),
     L"Language settings (Language.db)", false},
    // "&&" shows one "&" and makes no accelerator.
    {"AccountsCB", TMainForm::IdFirstCheckBox + 2, nullptr, TKind::CheckBox, At(16, 200, 330, 17),
     L"Player && house accounts, admin profiles (Accounts.db)", false},
    {"PlayerNotesCB", TMainForm::IdFirstCheckBox + 3, nullptr, TKind::CheckBox, At(16, 224, 265, 17),
     L"Player notes (PlayerNotes.db -> PlayerData.db)", false},
    {"RingCB", TMainForm::IdFirstCheckBox + 4, nullptr, TKind::CheckBox, At(16, 248, 330, 17),
     L"Ring game settings (RingGames.xml -> RingGames.db)", false},
    {"TourneyCB", TMainForm::IdFirstCheckBox + 5, nullptr, TKind::CheckBox, At(16, 272, 330, 17),
     L"Tournament settings (Tournaments.xml -> Tournaments.db)", false},
    {"BuddyCB", TMainForm::IdFirstCheckBox + 6, nullptr, TKind::CheckBox, At(16, 296, 330, 17),
     L"Buddy list settings (BuddyLists.xml -> EMailLists.db)", false},
    {"BlacklistCB", TMainForm::IdFirstCheckBox + 7, nullptr, TKind::CheckBox, At(16, 320, 330, 17),
     L"Blacklist settings (Blacklist.xml -> Blacklist.db)", false},
    {"ImportBtn", TMainForm::IdImportBtn, &TMainForm::ImportBtn, TKind::PushButton, At(180, 360, 113, 25), L"Import", false},
    {"CloseBtn", TMainForm::IdCloseBtn, &TMainForm::CloseBtn, TKind::PushButton, At(324, 360, 113, 25), L"Close", false},
    {"StatusBar1", TMainForm::IdStatusBar1, &TMainForm::StatusBar1, TKind::StatusBar, At(0, 402, 618, 19), L"", false},
};

const wchar_t *ClassNameOf(TKind kind)
{
    switch (kind) {
    case TKind::Label:
        return L"Static";
    case TKind::Edit:
        return L"Edit";
    case TKind::StatusBar:
        return L"msctls_statusbar32";
    // Push buttons and check boxes share the class Button; only the type bits in their style tell
    // them apart.
    default:
        return L"Button";
    }
}

// Places are compared as text because RECT has no operator==, and a failed check then prints both
// in a readable form. {528, 32, 603, 57} becomes "528,32 75x25".
std::string Show(const RECT &place)
{
    return std::to_string(place.left) + "," + std::to_string(place.top) + " " + std::to_string(place.right - place.left)
           + "x" + std::to_string(place.bottom - place.top);
}

// An "&" that is not doubled underlines the next letter and makes it an accelerator.
bool HasAccelerator(std::wstring_view caption)
{
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != L'&')
            continue;
        // Skips the second half of a pair, so it is not taken for the start of an accelerator. "A
        // && B" returns false; in "&&&C" the first two pair off and the third returns true.
        if (i + 1 < caption.size() && caption[i + 1] == L'&')
            ++i;
        else
            return true;
    }
    return false;
}

int ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The face name of the font that the system really draws with.
std::wstring RealisedFace(HFONT font)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    // Zeroed first, so a failed call leaves an empty name that matches no font.
    wchar_t face[LF_FACESIZE] = {};
    // A LOGFONT holds only the name that was asked for. The face selected into a device context is
    // the one the font mapper chose, which shows a substitution.
    GetTextFaceW(screen, LF_FACESIZE, face);
    // The old font goes back before the screen's context is released. The tested font belongs to
    // its control and is not deleted here.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return face;
}
}

TEST_CASE("the window: caption, size, frame, place on the screen, background and icon")
{
    REQUIRE_MESSAGE(ScreenDpi() == 96, "the window's sizes are those at 96 dots per inch");
    TForm form;
    form.Open();
    const HWND window = form.Handle();

    CHECK(Narrow(TextOf(window)) == "Velmora 7 Import Utility 7.01");
    RECT client{};
    GetClientRect(window, &client);
    // The client area is measured because the frame's thickness varies with the system's settings.
    // The status bar's row fits it: 618 wide, ending at 402 + 19 = 421.
    CHECK(client.right - client.left == 618);
    CHECK(client.bottom - client.top == 421);

    // A fixed single border, the system menu and a minimise button only.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. A test for non-zero would pass with a
    // border alone, so the whole mask is compared.
    CHECK((style & WS_CAPTION) == WS_CAPTION);
    CHECK((style & WS_SYSMENU) != 0);
    CHECK((style & WS_MINIMIZEBOX) != 0);
    CHECK((style & WS_MAXIMIZEBOX) == 0);
    CHECK((style & WS_THICKFRAME) == 0);
    CHECK((style & WS_CHILD) == 0);

    // Centred on the screen when it is first shown.
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    INFO("window at " << frame.left << "," << frame.top << " size " << width << "x" << height << " on a screen of "
                      << GetSystemMetrics(SM_CXSCREEN) << "x" << GetSystemMetrics(SM_CYSCREEN));
    // One pixel of slack for rounding: a window 625 wide on a screen of 1024 leaves 399, which
    // halves to 199 here but to 200 when rounded up.
    CHECK(std::abs(frame.left - (GetSystemMetrics(SM_CXSCREEN) - width) / 2) <= 1);
    CHECK(std::abs(frame.top - (GetSystemMetrics(SM_CYSCREEN) - height) / 2) <= 1);

    // A window class may give a system colour in place of a brush handle, as the colour's index
    // plus one, so the value is compared as a number.
    CHECK(GetClassLongPtrW(window, GCLP_HBRBACKGROUND) == LONG_PTR(COLOR_BTNFACE + 1));
    const HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    REQUIRE(icon != nullptr);
    CHECK(IconName(icon) == "other"); // the program's own, none of the system's
    CHECK(GetClassLongPtrW(window, GCLP_HICONSM) != 0);
}

TEST_CASE("every control: class, style, caption and place")
{
    TForm form;
    form.Open();
    TMainForm &mainForm = form.Form();
    const HWND window = form.Handle();
    for (const TControl &row : Controls) {
        CAPTURE(row.Name);
        // The same control is reached by its id, by its name and, where the row has one, through
        // the form's field; all must give one window.
        const HWND control = GetDlgItem(window, row.Id);
        REQUIRE(control != nullptr);
        CHECK(control == Control(mainForm, row.Name));
        if (row.Field)
            CHECK(control == mainForm.*row.Field);
        CHECK(GetParent(control) == window);
        CHECK(Narrow(ClassOf(control)) == Narrow(ClassNameOf(row.Kind)));
        CHECK(IsWindowVisible(control));
        CHECK(IsWindowEnabled(control));
        INFO("placed at " << Show(PlaceInClient(control, window)));
        CHECK(Show(PlaceInClient(control, window)) == Show(row.Place));

        const LONG style = GetWindowLongW(control, GWL_STYLE);
        switch (row.Kind) {
        case TKind::Label:
            // The label type is a number in the low bits and not a set of flags, so it is masked
            // and compared whole.
            CHECK((style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP);
            CHECK((style & SS_NOPREFIX) != 0);
            CHECK((style & WS_TABSTOP) == 0);
            break;
        case TKind::Edit:
            CHECK((style & WS_TABSTOP) != 0);
            CHECK((style & (ES_MULTILINE | ES_READONLY | ES_PASSWORD)) == 0);
            CHECK((style & ES_AUTOHSCROLL) != 0);
            break;
        // The dialog manager makes a push button with the focus the default one. The plain style
        // holds here because the window opens with the focus on DFSourceEdit.
        case TKind::PushButton:
            // BS_PUSHBUTTON, not BS_DEFPUSHBUTTON: no default button.
            CHECK((style & BS_TYPEMASK) == BS_PUSHBUTTON);
            CHECK((style & WS_TABSTOP) != 0);
            break;
        case TKind::CheckBox:
            // The automatic type changes its own tick on a click or Space; a plain BS_CHECKBOX
            // would leave that to its parent.
            CHECK((style & BS_TYPEMASK) == BS_AUTOCHECKBOX);
            CHECK((style & WS_TABSTOP) != 0);
            break;
        case TKind::StatusBar:
            CHECK(SendMessageW(control, SB_ISSIMPLE, 0, 0) != 0);
            CHECK((style & WS_TABSTOP) == 0);
            break;
        }
        // The status bar's text is read through StatusText, so its row's caption is not used. The
        // edit boxes have a null caption and skip the comparison.
        if (row.Kind == TKind::StatusBar)
            CHECK(Narrow(StatusText(control)).empty());
        else if (row.Caption) {
            CHECK(Narrow(TextOf(control)) == Narrow(row.Caption));
            CHECK_FALSE(HasAccelerator(TextOf(control)));
        }
    }
    // The check boxes are in the order of the run table.
    for (std::size_t i = 0; i < RunTable.size(); ++i) {
        // Ties three orders together: the run table, the form's layout and the rows above. For i =
        // 0 all must mean SystemCB.
        CHECK(U8(FormLayout[CheckBoxRow(i)].Name) == Controls[7 + i].Name);
        CHECK(mainForm.CheckBox(i) == GetDlgItem(window, Controls[7 + i].Id));
    }
}

TEST_CASE("fonts: Tahoma 8 points on every control, Label3 bold")
{
    TForm form;
    form.Open();
    for (const TControl &row : Controls) {
        CAPTURE(row.Name);
        const HWND control = GetDlgItem(form.Handle(), row.Id);
        // WM_GETFONT returns null for a control that was never given a font and draws with the
        // system one.
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        REQUIRE(font != nullptr);
        LOGFONTW logFont{};
        REQUIRE(GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont);
        CHECK(Narrow(logFont.lfFaceName) == "Tahoma");
        // A negative height means the character height without internal leading. 8 points at 96
        // dots per inch are 8 * 96 / 72 = 10.67, rounded to 11.
        CHECK(logFont.lfHeight == -11);
        CHECK(logFont.lfWeight == (row.Bold ? FW_BOLD : FW_NORMAL));
        CHECK_FALSE(logFont.lfItalic);
        CHECK_FALSE(logFont.lfUnderline);
        // Tahoma itself draws, not a substitute.
        CHECK(Narrow(RealisedFace(font)) == "Tahoma");
    }
}

// A picture of the window as it comes up, kept beside the test program.
TEST_CASE("a picture of the window")
{
    TForm form;
    // The default folders of an operator's machine, not the test's own.
    form.Host.SpecialFolders[TSpecialFolder::AppData] = u"C:\\Users\\operator\\AppData\\Roaming";
    form.Host.SpecialFolders[TSpecialFolder::CommonDocuments] = u"C:\\Users\\Public\\Documents";
    // Opened only after the folders are set, since the edit boxes are filled while the window is
    // created.
    form.Open();
    CHECK(Narrow(TextOf(form.Form().DFSourceEdit)) == "C:\\Users\\operator\\AppData\\Roaming\\Velmora 6\\");
    CHECK(Narrow(TextOf(form.Form().DFTargetEdit)) == "C:\\Users\\Public\\Documents\\Dravenholt\\Velmora 7\\");
    // Marks the frame, the background and all children for repainting and paints them before
    // returning, so the picture does not catch a control half drawn.
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    form.Pump(200);

    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    const std::wstring path = SaveWindowPicture(form.Handle(), L"window-windows.bmp", width, height, pixels);
    // The pixel reads below index the buffer without a bounds check, so the case must stop here if
    // no picture was made.
    REQUIRE(!path.empty());
    std::printf("picture of the window: %s\n", Narrow(path).c_str());

    // The client area is painted in the button face colour, and the controls'
    // text is drawn on it.
    POINT corner{0, 0};
    ClientToScreen(form.Handle(), &corner);
    RECT frame{};
    GetWindowRect(form.Handle(), &frame);
    // The picture starts at the frame's corner, while the table's places start at the client
    // area's. With the frame at 200,100 and the client corner at 203,126, the point 8,8 is read at
    // column 11, row 34.
    const int left = corner.x - frame.left, top = corner.y - frame.top;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in the lowest byte, the picture's pixels keep blue there. Red D4, green
    // D0, blue C8 is 0xC8D0D4 as a COLORREF and 0xD4D0C8 as a pixel.
    const DWORD facePixel = DWORD(GetRValue(face)) << 16 | DWORD(GetGValue(face)) << 8 | GetBValue(face);
    // Takes client coordinates and drops the top byte, which is no part of the colour.
    const auto at = [&](int x, int y) { return pixels[std::size_t(top + y) * width + std::size_t(left + x)] & 0xFFFFFF; };
    CHECK(at(450, 200) == facePixel); // right of the check boxes
    CHECK(at(8, 8) == facePixel);
    std::size_t dark = 0;
    // The loops cover Label1's place, 103 by 13 pixels from 16,16, and count those whose blue byte
    // is below 0x60.
    for (int y = 16; y < 29; ++y) // Label1
        for (int x = 16; x < 119; ++x)
            dark += (at(x, y) & 0xFF) < 0x60;
    // A low bar, 40 of 1339 pixels: it shows that text was drawn without depending on the exact
    // shapes of the letters.
    CHECK(dark > 40);
}
