// The boxes both windows show; see Boxes.h.
#include "app/form/Boxes.h"

#include "host/Path.h"
#include "host/Process.h"
#include "run/ImportRun.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <string>

const TBoxLook &BoxLookOf(TMessageKind kind)
{
    // The kind's enum value is the index here, so the rows must stay in the order TMessageKind
    // declares its kinds. The table is static, which keeps the returned reference valid after the
    // call.
    static const TBoxLook looks[] = {
        {u"Error", TBoxIcon::Error, false},
        {u"Warning", TBoxIcon::Warning, true},
        {u"Confirm", TBoxIcon::Information, true},
        {u"Information", TBoxIcon::Information, false},
    };
    return looks[int(kind)];
}

std::u16string_view BoxText(std::u16string_view text)
{
    // Strips any mix of the two characters, so "Done.\r\n\n" becomes "Done." and a text of line
    // breaks alone becomes empty. The result still points into the caller's text.
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.remove_suffix(1);
    return text;
}

std::u16string ApplicationTitle(std::u16string_view programFileName,
                                const std::function<std::u16string(std::u16string_view)> &toLower)
{
    // Without a "." find gives npos and substr takes the whole name. A name that starts with "."
    // leaves nothing, and the empty check below keeps substr(1) from throwing.
    const std::u16string_view name = programFileName.substr(0, programFileName.find(u'.'));
    return name.empty() ? std::u16string() : std::u16string(name.substr(0, 1)) + toLower(name.substr(1));
}

std::u16string ErrorDisplayText(std::u16string_view message, std::u16string_view context)
{
    std::u16string text = WithClosingPeriod(message);
    if (!context.empty())
        text += u"\r\r" + std::u16string(context);
    return text;
}

std::u16string SuggestedReportPath(TSystemQueries &system)
{
    const std::u16string documents = system.GetSpecialFolderPath(TSpecialFolder::Personal);
    // With no documents folder the bare file name is offered, without a folder.
    return documents.empty() ? std::u16string(ReportFileName) : JoinPath(documents, ReportFileName);
}

void SaveReportFlow(const TReportToSave &report, TSystemQueries &system,
                    const std::function<std::u16string(std::u16string_view suggested)> &choose,
                    const std::function<void(std::u16string_view text)> &showError)
{
    const std::u16string path = choose(SuggestedReportPath(system));
    if (path.empty())
        return;
    if (const std::u16string refusal = report.RefusalOf(path); !refusal.empty()) {
        showError(refusal);
        return;
    }
    // Written aside and put in place once complete, as the command line writes
    // its report: the operator's alone.
    std::u16string reason;
    // Stays false when opening, writing or an exception fails the save, so all three end in the
    // one error box below.
    bool saved = false;
    try {
        TOutputFile file;
        // Nothing is written unless Open succeeded, so reason still holds what Open put there.
        saved = file.Open(path, reason)
                && file.WriteAndClose([&report](const auto &write) { report.WriteJson(write); }, reason);
    } catch (const std::exception &error) {
        reason = Ascii(error.what());
    }
    if (!saved)
        showError(ReportNotWrittenMessage(path, reason));
}
