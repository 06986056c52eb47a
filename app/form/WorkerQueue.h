// The one way from a run's worker thread to the window's thread: what the
// worker sends is queued in its order and run on the window's thread when the
// window takes it. A call waits for its end; a post does not. The worker wakes
// the window (the window's own way to reach its thread) only when nothing it
// sent is waiting already, so a run that sends a great many events costs the
// window's message queue one message at a time, and nothing is ever lost to a
// full queue. The standard library only.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class TWorkerQueue
{
public:
    // wake: has Take called on the window's thread soon; called from the worker
    // (or from the window's thread, by Wake), it never waits for the window.
    explicit TWorkerQueue(std::function<void()> wake);
    TWorkerQueue(const TWorkerQueue &) = delete;
    TWorkerQueue &operator=(const TWorkerQueue &) = delete;

    // From the worker. Post: f runs on the window's thread later. Replacing: the
    // same, but f takes the place of the last thing sent when that was sent by
    // PostReplacing too and is still waiting (the progress of an import: only
    // its latest counts). Both drop f once the window has gone.
    void Post(std::function<void()> f);
    void PostReplacing(std::function<void()> f);
    // The worker's last message: queued even after the window has gone.
    void PostLast(std::function<void()> f);
    // Runs f on the window's thread and returns when it is done: true. False,
    // at once and f not run, when the window has gone or goes before taking it.
    bool Call(const std::function<void()> &f);

    // On the window's thread: runs what was sent, in its order; with holdCalls
    // it stops before a call (and wakes nothing: Wake once they may run).
    // Within a call of the worker's, a nested Take runs nothing: the worker
    // waits for that call, and what it sent before came first.
    void Take(bool holdCalls = false);
    // Has Take called again soon, for the calls held back.
    void Wake();
    // The window is going: calls waiting return false, calls sent later too, and
    // posts are dropped. The call the window is running ends as it would.
    void Abandon();

    // How many things wait to be taken.
    std::size_t Waiting() const;

private:
    struct TCall
    {
        const std::function<void()> *Function = nullptr;
        bool Taken = false;
        bool Done = false;
    };
    struct TItem
    {
        std::function<void()> Posted; // or
        TCall *Call = nullptr;
        bool Replaceable = false;
        bool Last = false;
    };

    void Push(TItem item);

    std::function<void()> FWake;
    mutable std::mutex FLock;
    std::condition_variable FCallDone;
    std::deque<TItem> FItems;
    bool FWakePending = false;
    bool FGone = false;
    bool FInCall = false; // the window's thread is running a call of the worker's
};
