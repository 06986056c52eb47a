// The host of a run that goes on a worker thread while the window stays alive:
// every operation the run asks for is done by the window's thread, the worker
// waiting for it (a box and its answer above all); progress, records left out
// and warnings are passed on without waiting, in their order among the rest.
// The window provides the two ways to its thread; what it posts refers to the
// window's host only, which must outlive it.
#pragma once

#include "host/Host.h"

#include <functional>

// It changes where every part of the host is answered, so it passes on each of
// them: a part it did not pass on would not compile.
class TMarshallingHost : public TSystemQueries, public TOperator, public TRunEvents
{
public:
    // call(f): runs f on the window's thread and returns when it is done.
    // post(f): has f run on the window's thread later, and returns at once.
    using TDispatch = std::function<void(const std::function<void()> &)>;

    TMarshallingHost(const THostParts &windowHost, TDispatch call, TDispatch post);

    bool IsVersion7Running() override;
    std::u16string GetSpecialFolderPath(TSpecialFolder folder) override;
    std::u16string ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                   std::u16string_view defaultValue) override;
    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    TAnswer Ask(const TQuestion &question) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;
    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override;
    void ReportCounts(const TImportName &import, const TImportCounts &counts) override;
    void ReportProgress(const TImportProgress &progress) override;
    void ReportSkipped(const TSkippedRecord &record) override;
    void ReportWarning(const TImportName &import, std::u16string_view text) override;
    void ReportDryRun(const TDryRunReport &report) override;
    void ReportNotImported(const TImportName &import, TNotImportedReason reason, std::u16string_view message) override;

    // The three parts, as the run is given them.
    THostParts Parts() { return {*this, *this, *this}; }

private:
    TSystemQueries &FSystem;
    TOperator &FOperator;
    TRunEvents &FEvents;
    TDispatch FCall;
    TDispatch FPost;
};
