// The layout of the main window; see FormLayout.h.
#include "app/form/FormLayout.h"

#include "run/ImportRun.h"

#include <algorithm>

// Fills the fixed controls first and the check boxes after them, so the check box of kind k is at
// row FormFixedControls.size() + k.
const std::array<TFormControl, FormControlCount> &TFormLayout::Rows()
{
    // Built once, on the first call, and shared by every later one. The rows hold views, so the
    // run table's names, captions and keys must live as long as this table.
    static const std::array<TFormControl, FormControlCount> rows = [] {
        std::array<TFormControl, FormControlCount> made{};
        std::copy(FormFixedControls.begin(), FormFixedControls.end(), made.begin());
        for (std::size_t kind = 0; kind < RunTable.size(); ++kind) {
            const TImportKind &row = RunTable[kind];
            // For kind 2 the top is 152 + 24 * 2 = 200 and the tab order 7 + 2 = 9.
            made[FormFixedControls.size() + kind] = {row.CheckBox.Name,
                                                     TControlKind::CheckBox,
                                                     CheckBoxesLeft,
                                                     CheckBoxesTop + CheckBoxStep * int(kind),
                                                     row.CheckBox.Width,
                                                     CheckBoxHeight,
                                                     row.CheckBox.Caption,
                                                     FirstCheckBoxTabOrder + int(kind),
                                                     row.Kind()};
        }
        return made;
    }();
    return rows;
}

// The match is exact, case included. Not found gives one past the last row, so test the result
// before indexing FormLayout with it.
std::size_t FormRow(std::u16string_view name)
{
    for (std::size_t row = 0; row < FormControlCount; ++row)
        if (FormLayout[row].Name == name)
            return row;
    return FormControlCount;
}

std::size_t CheckBoxRow(std::size_t kind)
{
    // The bound on kind is tested before RunTable[kind] is read; an index too large matches no row
    // and falls through to FormControlCount.
    for (std::size_t row = 0; row < FormControlCount; ++row)
        if (FormLayout[row].Kind == TControlKind::CheckBox && kind < RunTable.size()
            && FormLayout[row].RunKind == RunTable[kind].get().Kind())
            return row;
    return FormControlCount;
}

std::vector<std::size_t> TabOrderRows()
{
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < FormControlCount; ++row)
        if (FormLayout[row].TabOrder != NoTabStop)
            rows.push_back(row);
    // Sorts row numbers, not controls; rows with equal tab orders would keep their layout order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](std::size_t a, std::size_t b) { return FormLayout[a].TabOrder < FormLayout[b].TabOrder; });
    return rows;
}
