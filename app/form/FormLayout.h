// The layout of the main window, one table read by the window of every
// platform: each control's name, kind, place and size, caption and place in the
// tab order, in the order the windows create their controls. Its check boxes
// come from the run table, one for each kind, one below the other; the buttons
// and the status bar sit below the last of them.
#pragma once

#include "Version.h"
#include "run/RunTable.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

enum class TControlKind { Label, Edit, Button, CheckBox, StatusBar };

// A control without a place in the tab order.
inline constexpr int NoTabStop = -1;

struct TFormControl
{
    std::u16string_view Name;      // the control's name, by which the tests find it
    TControlKind Kind;
    int Left, Top, Width, Height;  // in the client area, in pixels at 96 dots per inch
    std::u16string_view Caption;   // "&&" shows one "&" and makes no accelerator
    int TabOrder;                  // its tab-order number (the lower, the earlier), or NoTabStop
    std::u16string_view RunKind{}; // a check box: the kind of the run table it ticks
    bool Bold = false;             // its caption in the bold face of the form's font
};

// The check boxes of the kinds, in the order of the run table: the first at
// CheckBoxesTop, each next one CheckBoxStep lower; below the last of them the
// Import and Close buttons, then the status bar at the bottom of the window.
inline constexpr int CheckBoxesLeft = 16;
inline constexpr int CheckBoxesTop = 152;
inline constexpr int CheckBoxStep = 24;
inline constexpr int CheckBoxHeight = 17;
inline constexpr int FirstCheckBoxTabOrder = 7;
inline constexpr int ButtonsTop = CheckBoxesTop + CheckBoxStep * ImportCount + 16;
inline constexpr int StatusBarTop = ButtonsTop + 42;
inline constexpr int StatusBarHeight = 19;

// The window: its caption, the size of its client area, and the font of its
// controls (Tahoma, 8 points: 11 pixels at 96 dots per inch).
inline constexpr std::u16string_view FormCaption = u"Velmora 7 Import Utility " VELMORA_VERSION;
inline constexpr int FormClientWidth = 618;
inline constexpr int FormClientHeight = StatusBarTop + StatusBarHeight;
inline constexpr std::u16string_view FormFontFace = u"Tahoma";
inline constexpr int FormFontPoints = 8;
inline constexpr int FormFontPixels = (FormFontPoints * 96 + 36) / 72;

// The controls before the check boxes, created in this order. The Windows
// window takes its tab order from the order of creation, so the rows with a
// tab stop come here in their tab order, and the check boxes after them.
inline constexpr auto FormFixedControls = std::to_array<TFormControl>({
    // name, kind, left, top, width, height, caption, tab order[, kind of the run table][, bold]
    {u"Label1", TControlKind::Label, 16, 16, 103, 13, u"Version 6 Data Folder", NoTabStop},
    {u"DFSourceEdit", TControlKind::Edit, 16, 32, 505, 21, u"", 0},
    {u"DFSourceBrowse", TControlKind::Button, 528, 32, 75, 25, u"Browse", 1},
    {u"Label2", TControlKind::Label, 16, 72, 103, 13, u"Version 7 Data Folder", NoTabStop},
    {u"DFTargetEdit", TControlKind::Edit, 16, 88, 505, 21, u"", 2},
    {u"DFTargetBrowse", TControlKind::Button, 528, 88, 75, 25, u"Browse", 3},
    {u"ImportBtn", TControlKind::Button, 180, ButtonsTop, 113, 25, u"Import", 4},
    {u"StatusBar1", TControlKind::StatusBar, 0, StatusBarTop, FormClientWidth, StatusBarHeight, u"", NoTabStop},
    {u"CloseBtn", TControlKind::Button, 324, ButtonsTop, 113, 25, u"Close", 6},
    {u"Label3", TControlKind::Label, 16, 128, 389, 13, u"Import these selected Velmora 6 settings into Velmora 7:",
     NoTabStop, {}, true},
});
inline constexpr std::size_t FormControlCount = FormFixedControls.size() + RunTable.size();

// The whole layout: the fixed controls, then the check boxes of the kinds from
// top to bottom in the order of a run, all ticked at first. It is made at its
// first use (the kinds' keys are the imports' own texts, there only once the
// program runs), and read as a table: FormLayout[row].
class TFormLayout
{
public:
    const TFormControl &operator[](std::size_t row) const { return Rows()[row]; }
    auto begin() const { return Rows().begin(); }
    auto end() const { return Rows().end(); }
    static constexpr std::size_t size() { return FormControlCount; }

private:
    static const std::array<TFormControl, FormControlCount> &Rows();
};
inline constexpr TFormLayout FormLayout{};

// The row of the control of that name; FormControlCount when there is none.
std::size_t FormRow(std::u16string_view name);
// The row of the check box of a kind, given by its index in the run table;
// FormControlCount when the layout has none.
std::size_t CheckBoxRow(std::size_t kind);
// The rows of the controls with a tab stop, in the tab order.
std::vector<std::size_t> TabOrderRows();
