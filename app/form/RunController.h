// The run of the main window, the same on every platform: the states of a run
// from the click on Import until the window takes input again, what the operator
// may use in each, the status line and the progress beside it, the question
// asked when the window is closed during a run, and the summary handed over at
// the end; the worker thread the run goes on and the host it talks to there,
// whose every event reaches the window's thread once, through one queue; the
// creation step and the Browse buttons. A window binds its controls to it
// through TFormView, and gives it its one way to reach its own thread. The
// standard library and the run only.
#pragma once

#include "app/form/FormLayout.h"
#include "host/Host.h"
#include "run/ImportRun.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

enum class TRunState {
    Idle,      // no run: the window takes input
    Checking,  // Import was clicked: the run checks the folders, and may ask about them
    Importing, // the run imports the kinds ticked: "Importing...", the import under way and its progress
    Stopping,  // the operator chose to stop the run: the import under way is dropped
    Summary,   // the run has cleared its status line: its summary, or the error that ended it, is up
};

// The question asked when the window is closed during a run, and the program
// named in the report of a run.
inline constexpr std::u16string_view StopQuestion = u"Stop the import?";
inline constexpr std::u16string_view WindowProgram = u"velmora7-import " VELMORA_VERSION;

// A run as the window's worker thread does it, taken from the window when Import
// was clicked.
struct TRunWork
{
    std::u16string Source; // the folder texts as typed
    std::u16string Dest;
    TSelection Ticked{};   // in the order of the run table
};

// The work of the worker: the import run through the worker's host, its status
// line set through setStatus. Gives what escaped the run, which shows its own
// errors. RunImportsForWindow is the window's; tests put their own.
using TWorkerRun = std::function<std::exception_ptr(const TRunWork &work, const THostParts &workerHost,
                                                    const std::function<void(std::u16string_view)> &setStatus)>;
std::exception_ptr RunImportsForWindow(const TRunWork &work, const THostParts &workerHost,
                                       const std::function<void(std::u16string_view)> &setStatus);

// What the window does for its run controller, always on the window's thread.
// Controls are given by their row in FormLayout.
class TFormView
{
public:
    // The operator's input: the text of an edit; whether a check box is ticked.
    virtual std::u16string ControlText(std::size_t row) = 0;
    virtual bool IsChecked(std::size_t row) = 0;
    // A control takes input, or not.
    virtual void SetEnabled(std::size_t row, bool enabled) = 0;
    // The busy cursor over the whole window, its controls' own cursors included.
    virtual void ShowBusyCursor(bool busy) = 0;
    // Before the controls are disabled for a run: notes where the focus is (and
    // may move it to the window itself). Once they are back: gives it back.
    virtual void KeepFocus() = 0;
    virtual void RestoreFocus() = 0;
    // The text of an edit, as the creation step and the Browse buttons set it.
    virtual void SetControlText(std::size_t row, std::u16string_view text) = 0;
    // Before the folder picker opens: the window finishes repainting.
    virtual void FinishPainting() {}
    // The status line, painted at once: a box may follow.
    virtual void ShowStatusText(std::u16string_view text) = 0;
    // Beside it, the import under way and how far it has come, from 0 to 1 (below
    // 0: not known, a moving bar); hidden.
    virtual void ShowImportProgress(std::u16string_view label, double fraction) = 0;
    virtual void HideImportProgress() = 0;
    // A question of the window's own (not one of the run's), in a box whose
    // default button is No: Yes only when the operator chose it; No for No,
    // Enter, Escape or the box closed.
    virtual TAnswer Ask(TMessageKind kind, std::u16string_view question) = 0;
    // From the worker's thread (or the window's): has the controller's
    // TakeWorkerEvents run on the window's thread soon, never waiting for it.
    // Once the window is gone it may do nothing.
    virtual void WakeWindow() = 0;
    // Closes the window: the run is over, and the operator chose to stop it by
    // closing the window.
    virtual void Close() = 0;
    // Has a close come again later, by the window's own way: one asked for while
    // a box of the run was up.
    virtual void CloseLater() = 0;
    // Told when a run has ended and the window takes input again.
    virtual void AfterRun() {}

protected:
    ~TFormView() = default;
};

class TRunController
{
public:
    // windowHost: the window's host, on the window's thread.
    TRunController(TFormView &view, THost &windowHost);
    // Waits for a worker still running, which the window's going stopped.
    ~TRunController();
    TRunController(const TRunController &) = delete;
    TRunController &operator=(const TRunController &) = delete;

    TRunState State() const { return FState; }
    // From the click on Import until the run has ended and the window takes input.
    bool Running() const { return FState != TRunState::Idle; }
    // The stop question is up: the run's boxes wait for its answer.
    bool AskingStop() const { return FAskingStop; }
    // The window is going away: no box of the run is shown, no call of it run.
    bool Gone() const { return FGone; }
    // How many runs have ended since the controller was made.
    int RunsEnded() const { return FRunsEnded; }
    // The status line the run set ("Importing...", or empty).
    const std::u16string &Status() const { return FStatus; }

    // The work of the worker (RunImportsForWindow unless a test sets another),
    // and how its thread is started (raising std::system_error where none can).
    TWorkerRun Work = RunImportsForWindow;
    std::function<std::thread(std::function<void()>)> StartThread = [](std::function<void()> f) {
        return std::thread(std::move(f));
    };

    // The creation step: the folders' edits get the folders of the settings; an
    // error reading them goes to the general error display.
    void FormCreate();
    // A Browse button: the folder picker, at the folder the edit names (the
    // documents folder for none); the folder chosen goes into the edit.
    void BrowseClicked(std::size_t editRow);
    // The operator clicked Import: the checks that ask nothing and read no data
    // (CheckFoldersAtOnce) are made at once, their box over the window as it
    // is; then the run starts on its worker with the folders and kinds of the
    // window. Nothing happens during a run.
    void ImportClicked();
    // The window is to close: true when it may. During a run it stays: the stop
    // question is asked (once the run's box is answered, when one is up), and Yes
    // stops the run at its next record; the summary follows, then the window
    // closes. A run that ended while the question was up lets it close at once.
    bool CloseRequested();
    // The window is going away: a run under way is asked to stop, its calls come
    // back at once without being run, and nothing of it reaches the window.
    void FormGoing();
    // Waits for the worker to end (after FormGoing: at once, or at the run's
    // next record).
    void WaitForWorker();

    // On the window's thread, when WakeWindow asked for it: what the worker sent
    // meanwhile, in its order.
    void TakeWorkerEvents();

    // What the worker's events do on the window's thread: its status line; the
    // progress of the import under way; an import that ended; a box of the run
    // (a call it waits for); its end, after all it sent.
    void SetStatus(std::u16string_view text);
    void ShowProgress(std::u16string_view label, double fraction);
    void ImportEnded();
    void RunCall(const std::function<void()> &call);
    void RunEnded();

private:
    class TWorkerHost;

    // Whether a control takes input in a state: during a run only the Close
    // button, which asks to stop it, and the status bar, which shows it.
    static bool IsEnabled(TRunState state, const TFormControl &control);
    // Into a state: the controls that take input in it, and at a run's start or
    // end the focus, the busy cursor and the progress.
    void Enter(TRunState state);
    // The run's summary, with its details and its report, on to the window's
    // host; the controls stay off until it is answered.
    void HandOverSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report);

    TFormView &FView;
    THost &FWindowHost;
    TRunState FState = TRunState::Idle;
    std::u16string FStatus;
    int FRunsEnded = 0;
    int FInCall = 0;                   // depth of the worker's calls being run
    bool FAskingStop = false;          // the stop question is up
    bool FCloseWanted = false;         // a close came during a call: asked once the call is done
    bool FCloseAfterRun = false;       // the operator chose to stop: the window closes after the run
    bool FGone = false;
    bool FWorkerEnded = false;         // the worker's last message was taken
    int FTaking = 0;                   // depth of TakeWorkerEvents
    std::unique_ptr<TWorkerHost> FWorkerHost; // alive until the worker has been joined
    std::thread FWorker;
    std::exception_ptr FRunEscaped;    // written by the worker before its last message
    std::exception_ptr FStartFailure;  // no worker could be started
};
