// The run of the main window; see RunController.h.
#include "app/form/RunController.h"

#include "run/MarshallingHost.h"
#include "text/Error.h"

#include <system_error>
#include <utility>

std::exception_ptr TRunWork::Run(const THostParts &workerHost,
                                 const std::function<void(std::u16string_view)> &setStatus) const
{
    try {
        RunImports(workerHost, Source, Dest, Ticked, setStatus,
                   TRunOptions{.SummaryAfterStop = true, .Program = std::u16string(WindowProgram)});
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// The operator of a run on the window's side: every box and question goes on to
// the window's host as it is, but the summary, which the controller hands over.
class TRunController::TWindowSide final : public TOperator
{
public:
    TWindowSide(TRunController &controller, THost &windowHost)
        : FController(controller), FWindowHost(windowHost), FParts(windowHost, *this, windowHost)
    {
    }

    bool SelectFolder(std::u16string_view title, std::u16string &path) override
    {
        return FWindowHost.SelectFolder(title, path);
    }
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override
    {
        return FWindowHost.ShowMessageBox(kind, text);
    }
    TAnswer Ask(const TQuestion &question) override { return FWindowHost.Ask(question); }
    void ShowError(std::u16string_view message, std::u16string_view context) override
    {
        FWindowHost.ShowError(message, context);
    }
    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override
    {
        FController.HandOverSummary(summary, details, report);
    }

    THost &WindowHost() { return FWindowHost; }
    // The window's host, this operator in its place.
    const THostParts &Parts() const { return FParts; }

private:
    TRunController &FController;
    THost &FWindowHost;
    const THostParts FParts;
};

TRunController::TRunController(TFormView &view, THost &windowHost)
    : FView(view), FWindowSide(std::make_unique<TWindowSide>(*this, windowHost))
{
}

TRunController::~TRunController() = default;

bool TRunController::IsEnabled(TRunState state, const TFormControl &control)
{
    return state == TRunState::Idle || control.Name == u"CloseBtn" || control.Kind == TControlKind::StatusBar;
}

void TRunController::Enter(TRunState state)
{
    const TRunState before = std::exchange(FState, state);
    const bool starts = before == TRunState::Idle && state != TRunState::Idle;
    const bool ends = before != TRunState::Idle && state == TRunState::Idle;
    if (starts)
        FView.KeepFocus();
    for (std::size_t row = 0; row < FormControlCount; ++row) {
        const bool enabled = IsEnabled(state, FormLayout[row]);
        if (enabled != IsEnabled(before, FormLayout[row]))
            FView.SetEnabled(row, enabled);
    }
    if (starts)
        FView.ShowBusyCursor(true);
    if (ends) {
        FView.HideImportProgress();
        FView.RestoreFocus();
        FView.ShowBusyCursor(false);
    }
}

void TRunController::ImportClicked()
{
    if (Running())
        return;
    TRunWork work;
    work.Source = FView.ControlText(FormRow(u"DFSourceEdit"));
    work.Dest = FView.ControlText(FormRow(u"DFTargetEdit"));
    for (std::size_t kind = 0; kind < work.Ticked.size(); ++kind) {
        const std::size_t row = CheckBoxRow(kind);
        work.Ticked[kind] = row < FormControlCount && FView.IsChecked(row);
    }
    work.WindowHost = &FWindowSide->Parts();

    // The checks that ask nothing and read no data show their box over the
    // window as it is: the controls go only once the run begins.
    if (!CheckFoldersAtOnce(FWindowSide->WindowHost(), FWindowSide->WindowHost(), work.Source, work.Dest))
        return;

    ClearStopRequest();
    FCloseAfterRun = false;
    FCloseWanted = false;
    FStartFailure = nullptr;
    Enter(TRunState::Checking);
    try {
        FView.StartRun(work);
    } catch (const std::system_error &) {
        FStartFailure = std::current_exception();
        RunEnded();
    }
}

void TRunController::SetStatus(std::u16string_view text)
{
    FStatus = text;
    if (Running()) {
        if (text.empty())
            Enter(TRunState::Summary);
        else if (FState == TRunState::Checking)
            Enter(TRunState::Importing);
    }
    FView.HideImportProgress();
    // How far the run has come is not known until its first import tells.
    if (!text.empty() && Running())
        FView.ShowImportProgress(u"", -1);
    FView.ShowStatusText(text);
}

void TRunController::ShowProgress(std::u16string_view label, double fraction)
{
    if (Running() && !FStatus.empty())
        FView.ShowImportProgress(label, fraction);
}

void TRunController::HandOverSummary(std::u16string_view summary, std::u16string_view details,
                                     const TReportToSave &report)
{
    if (Running())
        Enter(TRunState::Summary);
    FWindowSide->WindowHost().ShowSummary(summary, details, report);
}

void TRunController::RunCall(const std::function<void()> &call)
{
    if (!FGone) {
        ++FInCall;
        try {
            call(); // the worker's host carries what its calls raise back to the worker
        } catch (...) {
        }
        --FInCall;
    }
    // A close that came while a box of the run was up is asked about now.
    if (FCloseWanted && FInCall == 0 && !FGone) {
        FCloseWanted = false;
        FView.CloseLater();
    }
}

void TRunController::RunEnded()
{
    std::exception_ptr escaped = FView.EndRun();
    if (!escaped)
        escaped = std::exchange(FStartFailure, nullptr);
    Enter(TRunState::Idle);
    ++FRunsEnded;
    // The run shows its own errors; this is what got past it.
    if (!FGone)
        ShowEscapedError(FWindowSide->WindowHost(), escaped);
    FView.AfterRun();
    if (FCloseAfterRun && !FGone)
        FView.Close();
}

bool TRunController::CloseRequested()
{
    if (!Running())
        return true;
    // The run goes on meanwhile; it may even end while the question is up.
    if (FAskingStop || FCloseAfterRun || FGone)
        return false;
    if (FInCall > 0) {
        FCloseWanted = true; // a box of the run is up: asked once it is answered
        return false;
    }
    FAskingStop = true;
    const TAnswer answer = FView.Ask(TMessageKind::Confirmation, StopQuestion);
    FAskingStop = false;
    if (answer != TAnswer::Yes || FGone)
        return false;
    if (!Running())
        return true;
    // The import under way is dropped and its old file kept; the summary of the
    // run follows, then the window closes.
    FCloseAfterRun = true;
    RequestStop();
    if (FState == TRunState::Checking || FState == TRunState::Importing)
        Enter(TRunState::Stopping);
    return false;
}

void TRunController::FormGoing()
{
    FGone = true;
    if (Running())
        RequestStop();
}
