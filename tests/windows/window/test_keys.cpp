// Keys and clicks on the window, sent through the system's input queue and the
// program's message loop: Tab and Shift+Tab, Enter and Escape, the check boxes
// and the Close button.
#include "WindowTestSupport.h"

using namespace WindowTest;

namespace {
using TForm = TOpenForm<TScriptedHost>;

// The tab order: the version-6 row, the version-7 row, Import, Close, then the
// check boxes from top to bottom.
const char *const TabOrder[] = {
    "DFSourceEdit", "DFSourceBrowse", "DFTargetEdit", "DFTargetBrowse", "ImportBtn", "CloseBtn",
    "SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB", "TourneyCB", "BuddyCB", "BlacklistCB",
};

const char *const *const CheckBoxes = TabOrder + 6;
constexpr int CheckBoxCount = 8;

std::string NameOf(TMainForm &form, HWND window)
{
    for (const char *name : TabOrder)
        if (Control(form, name) == window)
            return name;
    if (window == form.Handle())
        return "<the window>";
    return window ? Narrow(ClassOf(window)) + " \"" + Narrow(TextOf(window)) + "\"" : "<none>";
}

std::vector<std::string> Ticks(TMainForm &form)
{
    std::vector<std::string> ticked;
    for (int i = 0; i < CheckBoxCount; ++i)
        if (IsTicked(Control(form, CheckBoxes[i])))
            ticked.push_back(CheckBoxes[i]);
    return ticked;
}
}

TEST_CASE("Tab and Shift+Tab move through the controls in the tab order")
{
    TForm form;
    form.Open();
    TMainForm &mainForm = form.Form();
    std::vector<std::string> expected, forward, backward;
    for (const char *name : TabOrder)
        expected.push_back(name);

    // The window comes up with the focus on the first control of the tab order,
    // the version-6 folder; Tab goes round from there and back to it.
    REQUIRE(NameOf(mainForm, GetFocus()) == "DFSourceEdit");
    forward.push_back("DFSourceEdit");
    for (std::size_t i = 0; i < std::size(TabOrder); ++i) {
        PressKey(VK_TAB);
        form.Pump();
        forward.push_back(NameOf(mainForm, GetFocus()));
    }
    CHECK(forward.back() == "DFSourceEdit");
    forward.pop_back();
    CHECK(forward == expected);

    for (std::size_t i = 0; i < std::size(TabOrder); ++i) {
        PressKey(VK_TAB, true);
        form.Pump();
        backward.push_back(NameOf(mainForm, GetFocus()));
    }
    std::vector<std::string> reversed(expected.rbegin(), expected.rend() - 1);
    reversed.push_back("DFSourceEdit");
    CHECK(backward == reversed);
    CHECK(form.Host.BoxLines().empty());
}

// No default and no cancel button: with the focus anywhere, Enter and Escape
// start nothing, close nothing and change nothing.
TEST_CASE("Enter and Escape do nothing")
{
    for (const char *focus : {"DFSourceEdit", "DFTargetEdit", "ImportBtn", "CloseBtn", "DFSourceBrowse", "SystemCB"}) {
        for (const WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
            CAPTURE(focus);
            CAPTURE(key == VK_RETURN ? "Enter" : "Escape");
            TForm form;
            form.Host.SpecialFolders[TSpecialFolder::AppData] = u"C:\\v6";
            form.Host.SpecialFolders[TSpecialFolder::CommonDocuments] = u"C:\\v7";
            form.Open();
            TMainForm &mainForm = form.Form();
            const HWND target = Control(mainForm, focus);
            // Reached with Tab, as the operator does: the dialog manager makes a
            // push button that gets the focus this way the default one.
            for (int i = 0; i < 20 && GetFocus() != target; ++i) {
                PressKey(VK_TAB);
                form.Pump(30);
            }
            REQUIRE(GetFocus() == target);
            const std::string source = Narrow(TextOf(mainForm.DFSourceEdit));
            const std::string dest = Narrow(TextOf(mainForm.DFTargetEdit));

            PressKey(key);
            const bool quit = form.Pump();

            CHECK_FALSE(quit);
            CHECK(IsWindow(form.Handle()));
            CHECK(IsWindowVisible(form.Handle()));
            CHECK(form.Host.BoxLines().empty());
            CHECK(form.Host.Errors.empty());
            CHECK(form.Host.FolderTitles.empty());
            CHECK(GetFocus() == target);
            CHECK(Narrow(TextOf(mainForm.DFSourceEdit)) == source);
            CHECK(Narrow(TextOf(mainForm.DFTargetEdit)) == dest);
            CHECK(Ticks(mainForm).size() == CheckBoxCount);
        }
    }
}

TEST_CASE("the check boxes start ticked; a click unticks one, and Space ticks it again")
{
    TForm form;
    form.Open();
    TMainForm &mainForm = form.Form();
    std::vector<std::string> all;
    for (int i = 0; i < CheckBoxCount; ++i)
        all.push_back(CheckBoxes[i]);
    REQUIRE(Ticks(mainForm) == all);

    for (int i = 0; i < CheckBoxCount; ++i) {
        CAPTURE(CheckBoxes[i]);
        const HWND box = Control(mainForm, CheckBoxes[i]);
        Click(box);
        form.Pump();
        std::vector<std::string> others = all;
        others.erase(others.begin() + i);
        CHECK(Ticks(mainForm) == others);
        CHECK(GetFocus() == box);
        PressKey(VK_SPACE);
        form.Pump();
        CHECK(Ticks(mainForm) == all);
    }
    CHECK(form.Host.BoxLines().empty());
}

TEST_CASE("the Close button closes the window and ends the message loop")
{
    TForm form;
    form.Open();
    const HWND window = form.Handle();
    Click(form.Form().CloseBtn);
    CHECK(form.Pump()); // the quit message of the program's message loop
    CHECK_FALSE(IsWindow(window));
    CHECK(form.Form().Handle() == nullptr);
    CHECK(form.Host.BoxLines().empty());
}
