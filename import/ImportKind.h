// A kind of data as one record: its import (the frame and the function that
// runs it), the lines that tell the summary how it went, and the check box
// that ticks it in the window. Each import's file defines its kind's record;
// the run table (run/RunTable.h) lists them in the order of a run, and
// everything that names the kinds (the window's check boxes, the command
// line's kinds and help, the summary, the report, the benchmarks) reads them
// from there.
#pragma once

#include "import/ImportFrame.h"

#include <string>
#include <string_view>

// The check box of a kind. The window places the check boxes one below the
// other, in the order of the run table, at the form's left edge and in its
// font; their names are the ones the tests find them by.
struct TKindCheckBox
{
    std::u16string_view Name;    // "SystemCB"
    std::u16string_view Caption; // "&&" shows one "&" and makes no accelerator
    int Width;                   // in pixels at 96 dots per inch
};

struct TImportKind
{
    const TImportFrame *Frame; // the import's key, label, files and messages
    bool (*Import)(const ImportFolders &folders, const THostParts &host);
    std::u16string_view ImportedLine;    // "System settings imported"
    std::u16string_view NotImportedLine; // "System settings NOT imported"
    TKindCheckBox CheckBox;

    // The kind's key: the command line's name for it, the report's.
    const std::u16string &Kind() const { return Frame->Kind; }
    const std::u16string &Label() const { return Frame->Label; }
    // The kind as the summary's lines name it: "Player Notes" of "Player Notes
    // imported".
    std::u16string_view SummaryName() const
    {
        std::u16string_view name = ImportedLine;
        name.remove_suffix(std::u16string_view(u" imported").size());
        return name;
    }
};
