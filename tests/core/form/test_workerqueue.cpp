// The one way from a run's worker to the window's thread: what the worker sends
// is taken in its order, a run's flood of progress costs one wake and keeps
// only the latest, the calls wait for the window and are held back while it
// asks its own question, and a window that goes lets every waiting call return.
#include "TestSupport.h"

#include "app/form/WorkerQueue.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
// A queue whose wakes are counted; the test's thread is the window's.
struct TWindowSide
{
    std::atomic<int> Wakes{0};
    TWorkerQueue Queue{[this] { ++Wakes; }};
    std::vector<std::string> Seen;

    std::function<void()> Note(std::string what)
    {
        return [this, what] { Seen.push_back(what); };
    }
    // Takes what was sent until count things are seen.
    void TakeUntil(std::size_t count)
    {
        while (Seen.size() < count) {
            Queue.Take();
            std::this_thread::yield();
        }
    }
};
}

TEST_CASE("what the worker sends is taken in its order, the progress only as its latest")
{
    TWindowSide window;
    window.Queue.Post(window.Note("status Importing..."));
    for (int step = 1; step <= 1000; ++step)
        window.Queue.PostReplacing(window.Note("progress " + std::to_string(step)));
    window.Queue.Post(window.Note("counts"));
    window.Queue.PostReplacing(window.Note("progress next"));
    // Nothing taken yet: one wake for all of it.
    CHECK(window.Wakes == 1);
    CHECK(window.Queue.Waiting() == 4);

    std::thread worker([&] {
        const bool done = window.Queue.Call(window.Note("box"));
        window.Queue.PostLast(window.Note(done ? "ended" : "ended without the box"));
    });
    window.TakeUntil(6);
    worker.join();
    window.Queue.Take();
    CHECK(window.Seen
          == std::vector<std::string>{"status Importing...", "progress 1000", "counts", "progress next", "box",
                                      "ended"});
}

TEST_CASE("calls held back while the window asks its own question")
{
    TWindowSide window;
    std::atomic<bool> returned = false;
    std::thread worker([&] {
        window.Queue.Post(window.Note("progress"));
        window.Queue.Call(window.Note("box"));
        returned = true;
    });
    while (window.Queue.Waiting() < 2)
        std::this_thread::yield();
    // The question is up: what came before the call is taken, the call waits.
    window.Queue.Take(true);
    CHECK(window.Seen == std::vector<std::string>{"progress"});
    CHECK(window.Queue.Waiting() == 1);
    CHECK_FALSE(returned);

    const int wakes = window.Wakes;
    window.Queue.Wake();
    CHECK(window.Wakes == wakes + 1);
    window.Queue.Take();
    worker.join();
    CHECK(returned);
    CHECK(window.Seen == std::vector<std::string>{"progress", "box"});
}

TEST_CASE("a window that goes: waiting calls return unrun, and only the last message is kept")
{
    TWindowSide window;
    std::atomic<int> results = -1;
    std::thread worker([&] {
        window.Queue.Post(window.Note("progress"));
        const bool first = window.Queue.Call(window.Note("box"));
        // Sent after the window went: not run, and not waited for.
        const bool second = window.Queue.Call(window.Note("second box"));
        window.Queue.Post(window.Note("counts"));
        window.Queue.PostLast(window.Note("ended"));
        results = int(first) * 2 + int(second);
    });
    while (window.Queue.Waiting() < 2)
        std::this_thread::yield();
    window.Queue.Abandon();
    worker.join();
    CHECK(results == 0);
    window.Queue.Take();
    CHECK(window.Seen == std::vector<std::string>{"ended"});
}

TEST_CASE("a call the window is running ends as it would, though the window goes meanwhile")
{
    TWindowSide window;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        done = window.Queue.Call([&] {
            // The window goes while its box is up; a nested take runs nothing.
            window.Queue.Abandon();
            window.Queue.Take();
            window.Seen.push_back("box answered");
        });
    });
    window.TakeUntil(1);
    worker.join();
    CHECK(done);
    CHECK(window.Seen == std::vector<std::string>{"box answered"});
}

TEST_CASE("a wake taken while a call was up is not lost")
{
    TWindowSide window;
    std::atomic<bool> posted = false, running = false;
    std::thread worker([&] {
        window.Queue.Post([&] {
            // The call is sent while the window runs what came before it: it
            // wakes the window once more.
            running = true;
            while (window.Queue.Waiting() == 0)
                std::this_thread::yield();
            window.Seen.push_back("progress");
        });
        while (!running)
            std::this_thread::yield();
        window.Queue.Call([&] {
            // Inside the box the window's loop takes that wake, and runs nothing.
            window.Queue.Take();
            window.Seen.push_back("box");
        });
        window.Queue.Post(window.Note("status"));
        posted = true;
    });
    window.TakeUntil(2);
    while (!posted)
        std::this_thread::yield();
    worker.join();
    // The post after the call woke the window: it is not left waiting.
    CHECK(int(window.Wakes) == 3);
    window.Queue.Take();
    CHECK(window.Seen == std::vector<std::string>{"progress", "box", "status"});
}
