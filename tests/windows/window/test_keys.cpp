// Keys and clicks on the window, sent through the system's input queue and the
// program's message loop: Tab and Shift+Tab, Enter and Escape, the check boxes
// and the Close button.
#include "WindowTestSupport.h"

using namespace WindowTest;

namespace {
using TForm = TOpenForm<TScriptedHost>;

struct TNamed
{
    const char *Name;
    HWND TMainForm::*Field;
};

// The tab order: the version-6 row, the version-7 row, Import, Close, then the
// check boxes from top to bottom.
const TNamed TabOrder[] = {
    {"DFSourceEdit", &TMainForm::DFSourceEdit},   {"DFSourceBrowse", &TMainForm::DFSourceBrowse},
    {"DFTargetEdit", &TMainForm::DFTargetEdit},   {"DFTargetBrowse", &TMainForm::DFTargetBrowse},
    {"ImportBtn", &TMainForm::ImportBtn},         {"CloseBtn", &TMainForm::CloseBtn},
    {"SystemCB", &TMainForm::SystemCB},           {"LanguageCB", &TMainForm::LanguageCB},
    {"AccountsCB", &TMainForm::AccountsCB},       {"PlayerNotesCB", &TMainForm::PlayerNotesCB},
    {"RingCB", &TMainForm::RingCB},               {"TourneyCB", &TMainForm::TourneyCB},
    {"BuddyCB", &TMainForm::BuddyCB},             {"BlacklistCB", &TMainForm::BlacklistCB},
};

const TNamed *const CheckBoxes = TabOrder + 6;
constexpr int CheckBoxCount = 8;

std::string NameOf(TMainForm &form, HWND window)
{
    for (const TNamed &control : TabOrder)
        if (form.*control.Field == window)
            return control.Name;
    if (window == form.Handle())
        return "<the window>";
    return window ? Narrow(ClassOf(window)) + " \"" + Narrow(TextOf(window)) + "\"" : "<none>";
}

std::vector<std::string> Ticks(TMainForm &form)
{
    std::vector<std::string> ticked;
    for (int i = 0; i < CheckBoxCount; ++i)
        if (IsTicked(form.*CheckBoxes[i].Field))
            ticked.push_back(CheckBoxes[i].Name);
    return ticked;
}
}

TEST_CASE("Tab and Shift+Tab move through the controls in the tab order")
{
    TForm form;
    form.Open();
    TMainForm &mainForm = form.Form();
    std::vector<std::string> expected, forward, backward;
    for (const TNamed &control : TabOrder)
        expected.push_back(control.Name);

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
    const struct
    {
        const char *Focus;
        HWND TMainForm::*Field;
    } focuses[] = {
        {"DFSourceEdit", &TMainForm::DFSourceEdit}, {"DFTargetEdit", &TMainForm::DFTargetEdit},
        {"ImportBtn", &TMainForm::ImportBtn},       {"CloseBtn", &TMainForm::CloseBtn},
        {"DFSourceBrowse", &TMainForm::DFSourceBrowse}, {"SystemCB", &TMainForm::SystemCB},
    };
    for (const auto &focus : focuses) {
        for (const WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
            CAPTURE(focus.Focus);
            CAPTURE(key == VK_RETURN ? "Enter" : "Escape");
            TForm form;
            form.Host.SpecialFolders[TSpecialFolder::AppData] = u"C:\\v6";
            form.Host.SpecialFolders[TSpecialFolder::CommonDocuments] = u"C:\\v7";
            form.Open();
            TMainForm &mainForm = form.Form();
            const HWND target = mainForm.*focus.Field;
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
        all.push_back(CheckBoxes[i].Name);
    REQUIRE(Ticks(mainForm) == all);

    for (int i = 0; i < CheckBoxCount; ++i) {
        CAPTURE(CheckBoxes[i].Name);
        const HWND box = mainForm.*CheckBoxes[i].Field;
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
