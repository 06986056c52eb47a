// The boxes both windows show, decided once: each kind's title and icon, the
// texts as they are shown, the general error display, the folder picker's
// title and the summary's "Save report..." from the file offered to the error
// that says why it was not written. A window draws its boxes with its own
// toolkit from these. The standard library and the run only.
#pragma once

#include "contract/Operator.h"
#include "host/SystemQueries.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// (In this order: each window's table of its icons follows it.)
enum class TBoxIcon { Error, Warning, Information };

// How a box of a kind looks: its title, its icon, and whether it asks (Yes and
// No) or tells (OK).
struct TBoxLook
{
    std::u16string_view Title;
    TBoxIcon Icon;
    bool Question;
};
const TBoxLook &BoxLookOf(TMessageKind kind);

// The title of the folder picker, for either folder.
inline constexpr std::u16string_view SelectFolderTitle = u"Select a folder";

// A text as a box shows it: without the line breaks at its end, which would
// show as an empty line on one system and not on the other.
std::u16string_view BoxText(std::u16string_view text);

// The general error display: its title, the program file's name up to its
// first "." with every character after the first in lower case
// ("VELMORA7-IMPORT.EXE": "Velmora7-import"); its text, the message ended by a
// period, then the context after an empty line ("\r" line breaks).
// toLower: the system's lower case of a text.
std::u16string ApplicationTitle(std::u16string_view programFileName,
                                const std::function<std::u16string(std::u16string_view)> &toLower);
std::u16string ErrorDisplayText(std::u16string_view message, std::u16string_view context);

// The summary's "Save report..." button, and the file name it offers, in the
// operator's documents folder.
inline constexpr std::u16string_view SaveReportCaption = u"Save report...";
inline constexpr std::u16string_view SaveReportTitle = u"Save report";
inline constexpr std::u16string_view ReportFileName = u"velmora7-import-report.json";
std::u16string SuggestedReportPath(TSystemQueries &system);

// "Save report..." clicked: choose asks the operator for the file (from the
// path suggested; the empty text when cancelled); a path the report may not
// take is refused, else the report is written aside and put in place. What
// went wrong is shown by showError in an error box over the summary, which
// stays up.
void SaveReportFlow(const TReportToSave &report, TSystemQueries &system,
                    const std::function<std::u16string(std::u16string_view suggested)> &choose,
                    const std::function<void(std::u16string_view text)> &showError);
