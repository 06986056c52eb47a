// The run of the main window through its controller, with a scripted window in
// place of the Linux or the Windows one: the states of a run, what the operator
// may use in each, the status line and the progress, the question asked when
// the window is closed during a run, a run that an error ends, a stop, and the
// summary handed over at the end.
#include "TestSupport.h"

#include "app/form/RunController.h"
#include "text/Error.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

namespace {
// What a run disables: every control but the Close button and the status bar.
const std::set<std::string> RunDisables = {
    "Label1", "DFSourceEdit", "DFSourceBrowse", "Label2", "DFTargetEdit", "DFTargetBrowse", "ImportBtn", "Label3",
    "SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB", "TourneyCB", "BuddyCB", "BlacklistCB"};

const char *StateName(TRunState state)
{
    switch (state) {
    case TRunState::Idle:
        return "idle";
    case TRunState::Checking:
        return "checking";
    case TRunState::Importing:
        return "importing";
    case TRunState::Stopping:
        return "stopping";
    case TRunState::Summary:
        return "summary";
    }
    return "?";
}

// The window's host: the summary kept with its details and its report, and the
// errors with the state of the run they came in.
class TWindowHost : public TScriptedHost
{
public:
    struct TSummary
    {
        std::string Text;
        std::string Details;
        std::string Json;
    };
    std::vector<TSummary> Summaries;
    std::function<void()> OnSummary;
    std::function<void()> OnError;

    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override
    {
        Summaries.push_back({U8(summary), U8(details), report ? report.Json() : std::string()});
        if (OnSummary)
            OnSummary();
    }
    void ShowError(std::u16string_view message, std::u16string_view context) override
    {
        TScriptedHost::ShowError(message, context);
        if (OnError)
            OnError();
    }
};

// A window as its controller sees it: the operator's input, what takes input,
// the cursor, the status line and the progress; its questions get scripted
// answers. The worker either runs the imports, or (by default) waits for the
// test to let it end, and the test plays the run on the window's side; the
// test's thread is the window's, and takes what the worker sends (Pump).
class TScriptedView final : public TFormView
{
public:
    TWindowHost Host;
    TRunController Controller{*this, Host};

    // Two folders that exist: the checks made at once let the run start.
    TTempFolder Folders;
    std::u16string Source = MadeFolder("v6");
    std::u16string Dest = MadeFolder("v7");
    std::set<std::string> Unticked;
    std::set<std::string> Disabled;
    bool Busy = false;
    std::string Status;   // the status line as shown
    std::string Progress; // beside it: "<label> <fraction>"; empty when hidden
    // What the controller had the window do, in order; a row of controls
    // enabled or disabled is one line.
    std::vector<std::string> Log;
    std::deque<TAnswer> Answers; // to the window's questions; No when none is left
    std::function<void()> WhileAsking;
    std::exception_ptr Escaped; // what the played run lets escape
    int Closes = 0;

    TScriptedView()
    {
        // A played run: its work noted, its end when the test lets it.
        Controller.Work = [this](const TRunWork &work, const THostParts &, const auto &) {
            std::unique_lock lock(FLock);
            FWork = work;
            FChanged.notify_all();
            FChanged.wait(lock, [this] { return FLetEnd; });
            FLetEnd = false;
            return Escaped;
        };
    }
    ~TScriptedView()
    {
        LetEnd();
        Controller.FormGoing();
        Controller.WaitForWorker();
        ClearStopRequest();
    }

    // The imports of the folders run on the worker.
    void RunImports() { Controller.Work = RunImportsForWindow; }
    // The work the played run was given, once its worker has begun.
    TRunWork Work()
    {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return FWork.has_value(); });
        return *FWork;
    }
    // The played run's worker ends; the window takes what it sent until the run
    // is over.
    void LetEnd()
    {
        {
            const std::lock_guard lock(FLock);
            FLetEnd = true;
        }
        FChanged.notify_all();
    }
    void EndRun()
    {
        LetEnd();
        Pump();
    }
    // The window's loop: takes what the worker sends until the run is over.
    void Pump()
    {
        while (Controller.Running()) {
            {
                std::unique_lock lock(FLock);
                FChanged.wait(lock, [this] { return FWoken; });
                FWoken = false;
            }
            Controller.TakeWorkerEvents();
        }
    }

    std::u16string ControlText(std::size_t row) override
    {
        const std::u16string_view name = FormLayout[row].Name;
        return name == u"DFSourceEdit" ? Source : name == u"DFTargetEdit" ? Dest : std::u16string();
    }
    bool IsChecked(std::size_t row) override { return !Unticked.count(U8(FormLayout[row].Name)); }
    void SetControlText(std::size_t row, std::u16string_view text) override
    {
        Log.push_back("set " + U8(FormLayout[row].Name) + " " + U8(text));
        (FormLayout[row].Name == u"DFSourceEdit" ? Source : Dest) = text;
    }
    void SetEnabled(std::size_t row, bool enabled) override
    {
        const std::string line = enabled ? "enable controls" : "disable controls";
        if (Log.empty() || Log.back() != line)
            Log.push_back(line);
        if (enabled)
            Disabled.erase(U8(FormLayout[row].Name));
        else
            Disabled.insert(U8(FormLayout[row].Name));
    }
    void ShowBusyCursor(bool busy) override
    {
        Busy = busy;
        Log.push_back(busy ? "busy" : "not busy");
    }
    void KeepFocus() override { Log.push_back("keep focus"); }
    void RestoreFocus() override { Log.push_back("restore focus"); }
    void ShowStatusText(std::u16string_view text) override
    {
        Status = U8(text);
        Log.push_back("status " + Status);
    }
    void ShowImportProgress(std::u16string_view label, double fraction) override
    {
        std::ostringstream shown;
        shown << U8(label) << " " << fraction;
        Progress = shown.str();
        Log.push_back("progress " + Progress);
    }
    void HideImportProgress() override
    {
        Progress.clear();
        Log.push_back("hide progress");
    }
    TAnswer Ask(TMessageKind kind, std::u16string_view question) override
    {
        Log.push_back(std::string(kind == TMessageKind::Confirmation ? "ask Confirmation: " : "ask: ") + U8(question));
        if (const auto act = std::exchange(WhileAsking, nullptr))
            act();
        if (Answers.empty())
            return TAnswer::No;
        const TAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void WakeWindow() override
    {
        {
            const std::lock_guard lock(FLock);
            FWoken = true;
        }
        FChanged.notify_all();
    }
    void Close() override
    {
        ++Closes;
        Log.push_back("close");
    }
    void CloseLater() override { Log.push_back("close later"); }
    void AfterRun() override { Log.push_back("after run"); }

    std::string State() const { return StateName(Controller.State()); }

private:
    std::u16string MadeFolder(std::string_view name)
    {
        MakeFolder(Folders.Path(name));
        return Folders.Path(name);
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    std::optional<TRunWork> FWork;
    bool FLetEnd = false;
    bool FWoken = false;
};

// A version-6 folder with System.db and a Language.db whose second row repeats
// the key of the first, and a version-7 folder that does not exist yet.
struct TFolders
{
    TTempFolder Dir;
    std::u16string V6 = Dir.Path("v6");
    std::u16string V7 = Dir.Path("v7");

    TFolders()
    {
        MakeFolder(V6);
        ExecSql(Dir.Path("v6/System.db"),
                "CREATE TABLE Settings (Property, Value); INSERT INTO Settings VALUES ('Title', 'Room');");
        ExecSql(Dir.Path("v6/Language.db"),
                "CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                "INSERT INTO Language VALUES ('Welcome', 'Hello', 'Bonjour', 'Hallo', NULL, 'Ciao');"
                "INSERT INTO Language VALUES ('Welcome', 'Hi', NULL, NULL, NULL, NULL);");
    }
    // Only the kinds named ticked in the view, and the folders typed in.
    void Prepare(TScriptedView &view, const std::set<std::string> &ticked) const
    {
        view.Source = V6;
        view.Dest = V7;
        for (const char *box :
             {"SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB", "TourneyCB", "BuddyCB", "BlacklistCB"})
            if (!ticked.count(box))
                view.Unticked.insert(box);
        view.RunImports();
    }
};
}

TEST_CASE("a run from Import until the window takes input again")
{
    TScriptedView view;
    view.Unticked = {"AccountsCB", "RingCB"};
    CHECK(view.State() == "idle");
    CHECK_FALSE(view.Controller.Running());

    view.Controller.ImportClicked();
    CHECK(view.State() == "checking");
    CHECK(view.Controller.Running());
    // The focus is noted before the controls go, the busy cursor comes with them.
    CHECK(view.Log == std::vector<std::string>{"keep focus", "disable controls", "busy"});
    CHECK(view.Disabled == RunDisables);
    CHECK(view.Busy);
    const TRunWork work = view.Work();
    CHECK(work.Source == view.Source);
    CHECK(work.Dest == view.Dest);
    CHECK(work.Ticked == TSelection{true, true, false, true, false, true, true, true});

    // Import again, during the run, starts nothing.
    view.Log.clear();
    view.Controller.ImportClicked();
    CHECK(view.Log.empty());

    // No progress is shown before the run sets its status line.
    view.Controller.ShowProgress(u"System settings", 0.5);
    CHECK(view.Log.empty());

    view.Controller.SetStatus(u"Importing...");
    CHECK(view.State() == "importing");
    CHECK(view.Status == "Importing...");
    CHECK(view.Progress == " -1"); // a moving bar until the first import tells
    view.Controller.ShowProgress(u"Language settings", 0.25);
    CHECK(view.Progress == "Language settings 0.25");
    CHECK(view.Log
          == std::vector<std::string>{"hide progress", "progress  -1", "status Importing...",
                                      "progress Language settings 0.25"});

    // The status line cleared: the summary, or the error that ended the run,
    // comes; the controls stay off until the run has ended.
    view.Controller.SetStatus(u"");
    CHECK(view.State() == "summary");
    CHECK(view.Status.empty());
    CHECK(view.Progress.empty());
    CHECK(view.Disabled == RunDisables);
    CHECK(view.Busy);

    view.Log.clear();
    view.EndRun();
    CHECK(view.State() == "idle");
    CHECK(view.Log
          == std::vector<std::string>{"enable controls", "hide progress", "restore focus", "not busy", "after run"});
    CHECK(view.Disabled.empty());
    CHECK_FALSE(view.Busy);
    CHECK(view.Controller.RunsEnded() == 1);
    CHECK(view.Closes == 0);
    CHECK(view.Host.Errors.empty());

    // Progress that comes after the run is not shown.
    view.Log.clear();
    view.Controller.ShowProgress(u"Language settings", 1);
    CHECK(view.Log.empty());
}

TEST_CASE("a whole run: the states it goes through, and the summary handed over with its details")
{
    TFolders folders;
    TScriptedView view;
    folders.Prepare(view, {"LanguageCB"});
    view.Host.Answers = {TAnswer::Yes}; // create the version-7 folder
    std::vector<std::string> seen;
    view.Host.OnBox = [&](const TScriptedHost::TBox &) { seen.push_back("box: " + view.State()); };
    view.Host.OnCounts = [&](std::u16string_view) { seen.push_back("counts: " + view.State() + ", " + view.Status); };
    std::set<std::string> disabledAtSummary;
    view.Host.OnSummary = [&] {
        seen.push_back("summary: " + view.State());
        disabledAtSummary = view.Disabled;
    };

    view.Controller.ImportClicked();
    view.Pump();

    CHECK(seen
          == std::vector<std::string>{"box: checking", "counts: importing, Importing...", "summary: summary"});
    CHECK(disabledAtSummary == RunDisables);
    CHECK(view.State() == "idle");
    CHECK(view.Disabled.empty());
    REQUIRE(view.Host.Summaries.size() == 1);
    const TWindowHost::TSummary &summary = view.Host.Summaries[0];
    CHECK(summary.Text == "Language settings imported\r\n");
    CHECK(summary.Details
          == "Language settings: 2 read, 1 stored, 1 skipped (duplicate key)\r\n"
             "  Language, rowid 2: duplicate key: Welcome\r\n");
    CHECK(summary.Json.find("\"program\": \"" + U8(WindowProgram) + "\"") != std::string::npos);
    CHECK(summary.Json.find("\"outcome\": \"completed\"") != std::string::npos);
    // The summary goes to the window's host, not as a box of the run.
    CHECK(view.Host.BoxLines()
          == std::vector<std::string>{"Confirm: Version 7 data folder does not exist:\r" + U8(folders.V7)
                                      + "\r\rWould you like to create it now?"});
    CHECK(view.Host.Errors.empty());
    CHECK(QueryRows(folders.V7 + u"/Language.db", "SELECT Property, Lang1 FROM Language")
          == std::vector<std::string>{"Welcome|Hello"});
}

// The checks that ask nothing and read no data come before the run starts:
// their box is up over the window as it was, every control taking input, and
// no run follows. The others, and every check that passes, are the run's.
TEST_CASE("the checks made at once, before a run")
{
    const struct
    {
        const char *Name;
        bool Running;
        const char *Source; // "<v6>", "<v7>", "<missing>" stand for folders of the test's
        const char *Dest;
        std::string Box;    // empty: the run starts
    } rows[] = {
        {"the server running", true, "<v6>", "<v7>",
         "Error: Version 7 is currently running. You must close it down before importing data."},
        {"the server running, and blank folders", true, " ", "",
         "Error: Version 7 is currently running. You must close it down before importing data."},
        {"a blank source", false, " \t", "<v7>", "Error: Data folder paths cannot be blank"},
        {"a blank destination", false, "<v6>", "", "Error: Data folder paths cannot be blank"},
        {"the same folder twice", false, "<v6>", "<v6>/",
         "Error: Version 7 data folder cannot be the same as the version 6 data folder."},
        {"the same folder by another text", false, "<v6>", "<v6>/.",
         "Error: Version 7 data folder cannot be the same as the version 6 data folder."},
        {"a missing source, the same text twice", false, "<missing>", "<missing>",
         "Error: Version 7 data folder cannot be the same as the version 6 data folder."},
        {"a missing source", false, "<missing>", "<v7>", "Error: Version 6 data folder does not exist:\r<missing>"},
        // The run asks first whether to create the destination.
        {"a missing destination", false, "<v6>", "<missing>", ""},
        {"both there", false, "<v6>", "<v7>", ""},
    };
    for (const auto &row : rows) {
        const std::string name = row.Name;
        CAPTURE(name);
        TScriptedView view;
        const auto folder = [&](std::string text) {
            for (const auto &[name, path] : {std::pair<std::string, std::u16string>{"<v6>", view.Source},
                                             {"<v7>", view.Dest},
                                             {"<missing>", view.Folders.Path("missing")}})
                for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name))
                    text.replace(at, name.size(), U8(path));
            return text;
        };
        const std::u16string source = U16(folder(row.Source)), dest = U16(folder(row.Dest));
        view.Source = source;
        view.Dest = dest;
        view.Host.Running = row.Running;
        std::vector<std::string> seen;
        view.Host.OnBox = [&](const TScriptedHost::TBox &) {
            seen.push_back(view.State() + (view.Disabled.empty() ? ", every control on" : ", controls off")
                           + (view.Busy ? ", busy" : ""));
        };

        view.Controller.ImportClicked();

        if (row.Box.empty()) {
            CHECK(view.Host.BoxLines().empty());
            CHECK(view.State() == "checking");
            CHECK(view.Work().Source == source);
            continue;
        }
        CHECK(view.Host.BoxLines() == std::vector<std::string>{folder(row.Box)});
        CHECK(seen == std::vector<std::string>{"idle, every control on"});
        CHECK(view.Log.empty()); // no control, cursor or status line touched
        CHECK(view.State() == "idle");
        CHECK(view.Controller.RunsEnded() == 0);
    }
}

TEST_CASE("closing the window")
{
    SUBCASE("no run: it closes, and nothing is asked")
    {
        TScriptedView view;
        CHECK(view.Controller.CloseRequested());
        CHECK(view.Log.empty());
    }

    // During a run the stop question is asked once; the window closes at once
    // only when the run ended while it was up, else after the run on Yes.
    const struct
    {
        const char *Name;
        TAnswer Answer;
        bool EndsWhileAsking;
        bool ClosesAtOnce;
        const char *StateAfter;
        bool Stops;
        int ClosesAfterRun;
    } rows[] = {
        {"No: the run goes on", TAnswer::No, false, false, "importing", false, 0},
        {"Yes: the run stops, then the window closes", TAnswer::Yes, false, false, "stopping", true, 1},
        {"Yes, the run having ended meanwhile: the window closes", TAnswer::Yes, true, true, "idle", false, 0},
        {"No, the run having ended meanwhile: the window stays", TAnswer::No, true, false, "idle", false, 0},
    };
    for (const auto &row : rows) {
        CAPTURE(row.Name);
        TScriptedView view;
        view.Controller.ImportClicked();
        view.Controller.SetStatus(u"Importing...");
        view.Log.clear();
        view.Answers = {row.Answer};
        bool askingSeen = false, askedAgain = true;
        view.WhileAsking = [&] {
            askingSeen = view.Controller.AskingStop();
            // A second close while the question is up asks nothing more.
            askedAgain = view.Controller.CloseRequested();
            if (row.EndsWhileAsking)
                view.EndRun();
        };

        CHECK(view.Controller.CloseRequested() == row.ClosesAtOnce);
        CHECK(askingSeen);
        CHECK_FALSE(askedAgain);
        CHECK_FALSE(view.Controller.AskingStop());
        CHECK(view.State() == row.StateAfter);
        CHECK(StopRequested() == row.Stops);
        CHECK(std::count(view.Log.begin(), view.Log.end(), "ask Confirmation: Stop the import?") == 1);
        if (row.Stops) {
            // Once the operator chose to stop, a close asks nothing more.
            CHECK_FALSE(view.Controller.CloseRequested());
            CHECK(std::count(view.Log.begin(), view.Log.end(), "ask Confirmation: Stop the import?") == 1);
        }
        if (view.Controller.Running()) {
            view.Controller.SetStatus(u"");
            CHECK(view.State() == "summary");
            view.EndRun();
        }
        CHECK(view.Closes == row.ClosesAfterRun);
        CHECK(view.Disabled.empty());
    }
}

TEST_CASE("a close while a box of the run is up is asked about once the box is answered")
{
    TScriptedView view;
    view.Controller.ImportClicked();
    view.Controller.SetStatus(u"Importing...");
    view.Log.clear();
    bool called = false;
    view.Controller.RunCall([&] {
        called = true;
        CHECK_FALSE(view.Controller.CloseRequested());
        CHECK(view.Log.empty()); // nothing asked while the run's box is up
    });
    CHECK(called);
    CHECK(view.Log == std::vector<std::string>{"close later"});

    // A call that raises does not reach the window's loop: the worker's host
    // carries what it raised back to the worker.
    view.Controller.RunCall([] { throw EError(u"the box failed"); });
    CHECK(view.Log == std::vector<std::string>{"close later"});

    view.Answers = {TAnswer::Yes};
    CHECK_FALSE(view.Controller.CloseRequested());
    CHECK(view.Log.back() == "ask Confirmation: Stop the import?");
    CHECK(view.State() == "stopping");
}

TEST_CASE("a run that an error ends")
{
    SUBCASE("an error of the run: shown in the summary's place, then the window takes input again")
    {
        TFolders folders;
        TScriptedView view;
        ExecSql(folders.Dir.Path("v6/Language.db"), "DROP TABLE Language; CREATE TABLE Other (X);");
        folders.Prepare(view, {"LanguageCB"});
        MakeFolder(folders.V7);
        std::string stateAtError;
        view.Host.OnError = [&] { stateAtError = view.State(); };

        view.Controller.ImportClicked();
        view.Pump();

        CHECK(view.Host.Errors == std::vector<std::string>{"SQLite3 error: no such table: Language"});
        CHECK(stateAtError == "summary");
        CHECK(view.Host.Summaries.empty());
        CHECK(view.State() == "idle");
        CHECK(view.Disabled.empty());
        CHECK(view.Closes == 0);
    }

    // What got past the run, or a worker that could not be started, is shown by
    // the window's general error display once the run has ended.
    const struct
    {
        const char *Name;
        bool StartFails;
        std::exception_ptr Escaped;
        std::string Shown;
    } rows[] = {
        {"no worker could be started", true, nullptr, "no thread for the run"},
        {"what escaped the run", false, std::make_exception_ptr(std::bad_alloc()), "Out of memory."},
    };
    for (const auto &row : rows) {
        CAPTURE(row.Name);
        TScriptedView view;
        if (row.StartFails)
            view.Controller.StartThread = [](std::function<void()>) -> std::thread {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "no thread for the run");
            };
        view.Controller.ImportClicked();
        if (!row.StartFails) {
            view.Escaped = row.Escaped;
            view.EndRun();
        }
        REQUIRE(view.Host.Errors.size() == 1);
        CHECK(view.Host.Errors[0].find(row.Shown) != std::string::npos);
        CHECK(view.State() == "idle");
        CHECK(view.Disabled.empty());
        CHECK_FALSE(view.Busy);
        CHECK(view.Controller.RunsEnded() == 1);
        CHECK(view.Log.back() == "after run");
    }
}

TEST_CASE("a stop asked by closing the window during a whole run")
{
    TFolders folders;
    TScriptedView view;
    folders.Prepare(view, {"SystemCB", "LanguageCB"});
    MakeFolder(folders.V7);
    std::vector<std::string> seen;
    view.Host.OnCounts = [&](std::u16string_view label) {
        if (label != u"System settings")
            return;
        view.Answers = {TAnswer::Yes};
        CHECK_FALSE(view.Controller.CloseRequested());
        seen.push_back("closed: " + view.State());
    };
    view.Host.OnSummary = [&] { seen.push_back("summary: " + view.State()); };
    // The worker goes on past an import's counts once the window has taken
    // them: the stop comes between the two imports.
    std::promise<void> taken;
    view.Controller.Work = [counted = taken.get_future().share()](const TRunWork &work, const THostParts &host,
                                                                  const auto &setStatus) {
        class TWaitAfterCounts final : public TRunEvents
        {
        public:
            TWaitAfterCounts(TRunEvents &events, std::shared_future<void> counted)
                : FEvents(events), FCounted(std::move(counted))
            {
            }
            void ReportCounts(const TImportName &import, const TImportCounts &counts) override
            {
                FEvents.ReportCounts(import, counts);
                FCounted.wait();
            }
            void ReportProgress(const TImportProgress &progress) override { FEvents.ReportProgress(progress); }
            void ReportSkipped(const TSkippedRecord &record) override { FEvents.ReportSkipped(record); }
            void ReportDryRun(const TDryRunReport &report) override { FEvents.ReportDryRun(report); }
            void ReportWarning(const TImportName &import, std::u16string_view text) override
            {
                FEvents.ReportWarning(import, text);
            }
            void ReportNotImported(const TImportName &import, TNotImportedReason reason,
                                   std::u16string_view message) override
            {
                FEvents.ReportNotImported(import, reason, message);
            }

        private:
            TRunEvents &FEvents;
            std::shared_future<void> FCounted;
        } events(host.Events, counted);
        return RunImportsForWindow(work, THostParts(host.System, host.Operator, events), setStatus);
    };
    const auto onCounts = view.Host.OnCounts;
    view.Host.OnCounts = [&](std::u16string_view label) {
        onCounts(label);
        taken.set_value();
    };

    view.Controller.ImportClicked();
    CHECK(view.Closes == 0);
    view.Pump();

    CHECK(seen == std::vector<std::string>{"closed: stopping", "summary: summary"});
    REQUIRE(view.Host.Summaries.size() == 1);
    // Stopped between two imports: the second one never ran.
    const std::string stopped = "Language settings not run\r\nThe import was stopped by the operator.\r\n";
    CHECK(view.Host.Summaries[0].Text == "System settings imported\r\n" + stopped);
    // The details: the count line of the import that ran, then the same lines.
    const std::string &details = view.Host.Summaries[0].Details;
    CHECK(details.rfind("System settings: 1 read, ", 0) == 0);
    CHECK(details.size() > stopped.size());
    CHECK(details.substr(details.size() - std::min(details.size(), stopped.size())) == stopped);
    CHECK(view.Host.Summaries[0].Json.find("\"outcome\": \"interrupted\"") != std::string::npos);
    CHECK(FolderEntries(folders.V7) == std::vector<std::string>{"System.db"});
    // The run over, the window closes.
    CHECK(view.State() == "idle");
    CHECK(view.Closes == 1);
}

TEST_CASE("the window going away during a run")
{
    TScriptedView view;
    view.Controller.ImportClicked();
    view.Controller.SetStatus(u"Importing...");
    view.Controller.FormGoing();
    CHECK(StopRequested());
    CHECK(view.Controller.Gone());
    // The run's calls are not run any more, and a close asks nothing.
    bool called = false;
    view.Controller.RunCall([&] { called = true; });
    CHECK_FALSE(called);
    view.Log.clear();
    CHECK_FALSE(view.Controller.CloseRequested());
    CHECK(view.Log.empty());

    // Its end shows nothing and closes nothing: the window is going already.
    view.Escaped = std::make_exception_ptr(std::bad_alloc());
    view.EndRun();
    CHECK(view.State() == "idle");
    CHECK(view.Host.Errors.empty());
    CHECK(view.Closes == 0);
    CHECK(view.Log.back() == "after run");
}
