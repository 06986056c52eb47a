// The layout table of the main window, which both windows build their controls
// from: names, places, the tab order, and one check box for each kind of the
// run table.
#include "TestSupport.h"

#include "app/form/FormLayout.h"
#include "run/ImportRun.h"

#include <set>

TEST_CASE("the controls: names, places and captions")
{
    std::set<std::u16string_view> names;
    for (std::size_t row = 0; row < FormControlCount; ++row) {
        const TFormControl &control = FormLayout[row];
        CAPTURE(U8(control.Name));
        CHECK(!control.Name.empty());
        CHECK(names.insert(control.Name).second);
        CHECK(FormRow(control.Name) == row);

        // Inside the client area, and over no other control.
        CHECK(control.Left >= 0);
        CHECK(control.Top >= 0);
        CHECK(control.Width > 0);
        CHECK(control.Height > 0);
        CHECK(control.Left + control.Width <= FormClientWidth);
        CHECK(control.Top + control.Height <= FormClientHeight);
        for (std::size_t other = 0; other < row; ++other) {
            const TFormControl &placed = FormLayout[other];
            CAPTURE(U8(placed.Name));
            CHECK((control.Left >= placed.Left + placed.Width || placed.Left >= control.Left + control.Width
                   || control.Top >= placed.Top + placed.Height || placed.Top >= control.Top + control.Height));
        }

        // Every caption but an edit's shows; none makes an accelerator ("&&" shows one "&").
        const bool captioned = control.Kind != TControlKind::Edit && control.Kind != TControlKind::StatusBar;
        CHECK(control.Caption.empty() != captioned);
        for (std::size_t i = 0; i < control.Caption.size(); ++i)
            if (control.Caption[i] == u'&')
                CHECK((i + 1 < control.Caption.size() && control.Caption[++i] == u'&'));
    }
    CHECK(FormRow(u"NoSuchControl") == FormControlCount);
    CHECK(FormRow(u"") == FormControlCount);
}

// The Windows window takes its tab order from the order in which it creates
// the controls, the layout's: the rows with a tab stop come in their tab order.
TEST_CASE("the tab order")
{
    std::vector<std::string> inTabOrder, inTableOrder;
    for (const std::size_t row : TabOrderRows())
        inTabOrder.push_back(U8(FormLayout[row].Name));
    for (const TFormControl &control : FormLayout)
        if (control.TabOrder != NoTabStop)
            inTableOrder.push_back(U8(control.Name));
    CHECK(inTabOrder
          == std::vector<std::string>{"DFSourceEdit", "DFSourceBrowse", "DFTargetEdit", "DFTargetBrowse", "ImportBtn",
                                      "CloseBtn", "SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB",
                                      "TourneyCB", "BuddyCB", "BlacklistCB"});
    CHECK(inTableOrder == inTabOrder);
    std::vector<int> numbers;
    for (const std::size_t row : TabOrderRows())
        numbers.push_back(FormLayout[row].TabOrder);
    CHECK(numbers == std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    // Labels and the status bar take no focus.
    for (const TFormControl &control : FormLayout)
        if (control.Kind == TControlKind::Label || control.Kind == TControlKind::StatusBar)
            CHECK(control.TabOrder == NoTabStop);
}

TEST_CASE("one check box for each kind of the run table, from top to bottom in its order")
{
    int previousTop = -1;
    for (std::size_t kind = 0; kind < RunTable.size(); ++kind) {
        CAPTURE(U8(RunTable[kind].get().Kind()));
        const std::size_t row = CheckBoxRow(kind);
        REQUIRE(row < FormControlCount);
        CHECK(FormLayout[row].Kind == TControlKind::CheckBox);
        CHECK(FormLayout[row].RunKind == RunTable[kind].get().Kind());
        CHECK(FormLayout[row].Top > previousTop);
        previousTop = FormLayout[row].Top;
    }
    CHECK(CheckBoxRow(RunTable.size()) == FormControlCount);
    // No check box without its kind, and no other control with one.
    std::size_t checkBoxes = 0;
    for (const TFormControl &control : FormLayout) {
        CAPTURE(U8(control.Name));
        if (control.Kind == TControlKind::CheckBox) {
            ++checkBoxes;
            CHECK(RunTableIndexOfKind(control.RunKind) >= 0);
        } else {
            CHECK(control.RunKind.empty());
        }
    }
    CHECK(checkBoxes == RunTable.size());
}
