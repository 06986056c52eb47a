// The run of the main window; see RunController.h.
#include "app/form/RunController.h"

#include "app/form/Boxes.h"
#include "app/form/WorkerQueue.h"
#include "text/Error.h"

#include <system_error>
#include <type_traits>
#include <utility>

std::exception_ptr RunImportsForWindow(const TRunWork &work, const THostParts &workerHost,
                                       const std::function<void(std::u16string_view)> &setStatus)
{
    try {
        RunImports(workerHost, work.Source, work.Dest, work.Ticked, setStatus,
                   TRunOptions{.SummaryAfterStop = true, .Program = std::u16string(WindowProgram)});
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

namespace {
// An import's names, copied for an event passed on without waiting: the views
// the run gave do not outlive its call.
struct TNamesCopy
{
    explicit TNamesCopy(const TImportName &import) : Kind(import.Kind), Label(import.Label) {}
    TImportName View() const { return {Kind, Label}; }

    std::u16string Kind;
    std::u16string Label;
};
}

// The host of a run on its worker. What the system or the operator is asked is
// asked on the window's thread by the window's host, the worker waiting for the
// answer (what it raises there is raised again here); the summary goes to the
// controller. The run's events go on to the window's thread without waiting,
// each once: the progress of an import only as its latest counts; the records
// left out not at all (the run's report keeps them).
class TRunController::TWorkerHost final : public TSystemQueries, public TOperator, public TRunEvents
{
public:
    TWorkerHost(TRunController &controller, THost &windowHost)
        : FController(controller), FWindowHost(windowHost), FQueue([&controller] { controller.FView.WakeWindow(); })
    {
    }

    TWorkerQueue &Queue() { return FQueue; }
    THostParts Parts() { return {*this, *this, *this}; }

    // The worker's status line, in order with its boxes; its end, after all it sent.
    void SetStatus(std::u16string_view text)
    {
        FQueue.Post([&controller = FController, text = std::u16string(text)] { controller.SetStatus(text); });
    }
    void Ended()
    {
        FQueue.PostLast([&controller = FController] { controller.FWorkerEnded = true; });
    }

    bool IsVersion7Running() override
    {
        return Call([&] { return FWindowHost.IsVersion7Running(); });
    }
    std::u16string GetSpecialFolderPath(TSpecialFolder folder) override
    {
        return Call([&] { return FWindowHost.GetSpecialFolderPath(folder); });
    }
    std::u16string ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                   std::u16string_view defaultValue) override
    {
        return Call([&] { return FWindowHost.ReadSettingText(root, key, valueName, defaultValue); });
    }

    bool SelectFolder(std::u16string_view title, std::u16string &path) override
    {
        return Box([&] { return FWindowHost.SelectFolder(title, path); });
    }
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override
    {
        return Box([&] { return FWindowHost.ShowMessageBox(kind, text); });
    }
    TAnswer Ask(const TQuestion &question) override
    {
        return Box([&] { return FWindowHost.Ask(question); });
    }
    void ShowError(std::u16string_view message, std::u16string_view context) override
    {
        Box([&] { FWindowHost.ShowError(message, context); });
    }
    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override
    {
        Call([&] { FController.HandOverSummary(summary, details, report); });
    }

    void ReportProgress(const TImportProgress &progress) override
    {
        FQueue.PostReplacing([&controller = FController, label = std::u16string(progress.Label),
                              fraction = progress.Fraction] { controller.ShowProgress(label, fraction); });
    }
    // The run's report keeps the records left out; the window shows none of them.
    void ReportSkipped(const TSkippedRecord &) override {}
    void ReportCounts(const TImportName &import, const TImportCounts &counts) override
    {
        // The window's host hears of the import's end while its name still shows.
        FQueue.Post([&controller = FController, &host = FWindowHost, names = TNamesCopy(import), counts] {
            host.ReportCounts(names.View(), counts);
            controller.ImportEnded();
        });
    }
    void ReportWarning(const TImportName &import, std::u16string_view text) override
    {
        FQueue.Post([&host = FWindowHost, names = TNamesCopy(import), text = std::u16string(text)] {
            host.ReportWarning(names.View(), text);
        });
    }
    void ReportNotImported(const TImportName &import, TNotImportedReason reason, std::u16string_view message) override
    {
        FQueue.Post([&host = FWindowHost, names = TNamesCopy(import), reason, text = std::u16string(message)] {
            host.ReportNotImported(names.View(), reason, text);
        });
    }
    // The window makes no dry run.
    void ReportDryRun(const TDryRunReport &) override {}

private:
    // Runs f on the window's thread, as a call of the run (RunCall), and raises
    // again here what f raised there. Where the window has gone the run is
    // asked to stop already: it stops here.
    template <typename F>
    auto Call(F f) -> decltype(f())
    {
        using TResult = decltype(f());
        std::exception_ptr raised;
        std::conditional_t<std::is_void_v<TResult>, bool, TResult> result{};
        const std::function<void()> call = [&] {
            FController.RunCall([&] {
                try {
                    if constexpr (std::is_void_v<TResult>)
                        f();
                    else
                        result = f();
                } catch (...) {
                    raised = std::current_exception();
                }
            });
        };
        if (!FQueue.Call(call))
            ThrowIfStopRequested();
        if (raised)
            std::rethrow_exception(raised);
        if constexpr (!std::is_void_v<TResult>)
            return result;
    }
    // A box of the run: the status bar shows what is under way, and while the
    // box is up nothing is.
    template <typename F>
    auto Box(F f) -> decltype(f())
    {
        return Call([&] {
            if (FController.Running() && !FController.FStatus.empty())
                FController.FView.HideImportProgress();
            return f();
        });
    }

    TRunController &FController;
    THost &FWindowHost;
    TWorkerQueue FQueue;
};

TRunController::TRunController(TFormView &view, THost &windowHost) : FView(view), FWindowHost(windowHost) {}

TRunController::~TRunController()
{
    FormGoing();
    WaitForWorker();
}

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

void TRunController::FormCreate()
{
    try {
        FView.SetControlText(FormRow(u"DFSourceEdit"), DefaultSourceFolder(FWindowHost));
        FView.SetControlText(FormRow(u"DFTargetEdit"), DefaultDestFolder(FWindowHost));
    } catch (const EError &error) {
        FWindowHost.ShowError(error.Message(), error.Context());
    }
}

void TRunController::BrowseClicked(std::size_t editRow)
{
    if (Running())
        return;
    std::u16string path = FView.ControlText(editRow);
    if (path.empty())
        path = FWindowHost.GetSpecialFolderPath(TSpecialFolder::Personal);
    FView.FinishPainting();
    if (FWindowHost.SelectFolder(SelectFolderTitle, path))
        FView.SetControlText(editRow, path);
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

    // The checks that ask nothing and read no data show their box over the
    // window as it is: the controls go only once the run begins.
    if (!CheckFoldersAtOnce(FWindowHost, FWindowHost, work.Source, work.Dest))
        return;

    ClearStopRequest();
    FCloseAfterRun = false;
    FCloseWanted = false;
    FStartFailure = nullptr;
    FWorkerEnded = false;
    Enter(TRunState::Checking);
    FWorkerHost = std::make_unique<TWorkerHost>(*this, FWindowHost);
    try {
        FWorker = StartThread([this, host = FWorkerHost.get(), work, run = Work] {
            std::exception_ptr escaped = run(work, host->Parts(), [host](std::u16string_view text) {
                host->SetStatus(text);
            });
            // Read by the window's thread once it has taken the last message.
            FRunEscaped = std::move(escaped);
            host->Ended();
        });
    } catch (const std::system_error &) {
        FStartFailure = std::current_exception();
        RunEnded();
    }
}

void TRunController::TakeWorkerEvents()
{
    if (!FWorkerHost)
        return;
    ++FTaking;
    // While the stop question is up the run's boxes wait for its answer.
    FWorkerHost->Queue().Take(FAskingStop);
    --FTaking;
    if (FWorkerEnded && FTaking == 0) {
        FWorkerEnded = false;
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

void TRunController::ImportEnded()
{
    // Its name and its bar go: the status bar shows what is under way.
    if (Running() && !FStatus.empty())
        FView.HideImportProgress();
}

void TRunController::HandOverSummary(std::u16string_view summary, std::u16string_view details,
                                     const TReportToSave &report)
{
    if (Running())
        Enter(TRunState::Summary);
    FWindowHost.ShowSummary(summary, details, report);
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
    WaitForWorker();
    FWorkerHost.reset();
    std::exception_ptr escaped = std::exchange(FRunEscaped, nullptr);
    if (!escaped)
        escaped = std::exchange(FStartFailure, nullptr);
    Enter(TRunState::Idle);
    ++FRunsEnded;
    // The run shows its own errors; this is what got past it.
    if (!FGone)
        ShowEscapedError(FWindowHost, escaped);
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
    // The run's boxes held back meanwhile come now.
    if (FWorkerHost && !FGone)
        FWorkerHost->Queue().Wake();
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
    if (FWorkerHost)
        FWorkerHost->Queue().Abandon();
}

void TRunController::WaitForWorker()
{
    if (FWorker.joinable())
        FWorker.join();
}
