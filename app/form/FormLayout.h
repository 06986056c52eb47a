// The layout of the main window, one table read by the window of every
// platform: each control's name, kind, place and size, caption and place in the
// tab order, in the order the windows create their controls. The check boxes
// are the rows that name a kind of the run table, one for each; a new kind of
// data needs, on the window's side, one new check-box row here. The standard
// library only.
#pragma once

#include "Version.h"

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

// The window: its caption, the size of its client area, and the font of its
// controls (Tahoma, 8 points: 11 pixels at 96 dots per inch).
inline constexpr std::u16string_view FormCaption = u"Velmora 7 Import Utility " VELMORA_VERSION;
inline constexpr int FormClientWidth = 618;
inline constexpr int FormClientHeight = 421;
inline constexpr std::u16string_view FormFontFace = u"Tahoma";
inline constexpr int FormFontPoints = 8;
inline constexpr int FormFontPixels = (FormFontPoints * 96 + 36) / 72;

// Created in this order. The Windows window takes its tab order from the order
// of creation, so the rows with a tab stop come here in their tab order.
inline constexpr auto FormLayout = std::to_array<TFormControl>({
    // name, kind, left, top, width, height, caption, tab order[, kind of the run table][, bold]
    {u"Label1", TControlKind::Label, 16, 16, 103, 13, u"Version 6 Data Folder", NoTabStop},
    {u"DFSourceEdit", TControlKind::Edit, 16, 32, 505, 21, u"", 0},
    {u"DFSourceBrowse", TControlKind::Button, 528, 32, 75, 25, u"Browse", 1},
    {u"Label2", TControlKind::Label, 16, 72, 103, 13, u"Version 7 Data Folder", NoTabStop},
    {u"DFTargetEdit", TControlKind::Edit, 16, 88, 505, 21, u"", 2},
    {u"DFTargetBrowse", TControlKind::Button, 528, 88, 75, 25, u"Browse", 3},
    {u"ImportBtn", TControlKind::Button, 180, 360, 113, 25, u"Import", 4},
    {u"StatusBar1", TControlKind::StatusBar, 0, 402, 618, 19, u"", NoTabStop},
    {u"CloseBtn", TControlKind::Button, 324, 360, 113, 25, u"Close", 6},
    {u"Label3", TControlKind::Label, 16, 128, 389, 13, u"Import these selected Velmora 6 settings into Velmora 7:",
     NoTabStop, {}, true},
    // The kinds of data, from top to bottom in the order of a run, all ticked at first.
    {u"SystemCB", TControlKind::CheckBox, 16, 152, 330, 17, u"System settings (System.db)", 7, u"system"},
    {u"LanguageCB", TControlKind::CheckBox, 16, 176, 330, 17, u"Language settings (Language.db)", 8, u"language"},
    {u"AccountsCB", TControlKind::CheckBox, 16, 200, 330, 17, u"Player && house accounts, admin profiles (Accounts.db)",
     9, u"accounts"},
    {u"PlayerNotesCB", TControlKind::CheckBox, 16, 224, 265, 17, u"Player notes (PlayerNotes.db -> PlayerData.db)", 10,
     u"notes"},
    {u"RingCB", TControlKind::CheckBox, 16, 248, 330, 17, u"Ring game settings (RingGames.xml -> RingGames.db)", 11,
     u"ring"},
    {u"TourneyCB", TControlKind::CheckBox, 16, 272, 330, 17,
     u"Tournament settings (Tournaments.xml -> Tournaments.db)", 12, u"tournaments"},
    {u"BuddyCB", TControlKind::CheckBox, 16, 296, 330, 17, u"Buddy list settings (BuddyLists.xml -> EMailLists.db)",
     13, u"buddies"},
    {u"BlacklistCB", TControlKind::CheckBox, 16, 320, 330, 17, u"Blacklist settings (Blacklist.xml -> Blacklist.db)",
     14, u"blacklist"},
});
inline constexpr std::size_t FormControlCount = FormLayout.size();

// The row of the control of that name; FormControlCount when there is none.
std::size_t FormRow(std::u16string_view name);
// The row of the check box of a kind, given by its index in the run table;
// FormControlCount when the layout has none.
std::size_t CheckBoxRow(std::size_t kind);
// The rows of the controls with a tab stop, in the tab order.
std::vector<std::size_t> TabOrderRows();
