// The way from a run's worker to the window's thread; see WorkerQueue.h.
#include "app/form/WorkerQueue.h"

#include <utility>

TWorkerQueue::TWorkerQueue(std::function<void()> wake) : FWake(std::move(wake)) {}

void TWorkerQueue::Push(TItem item)
{
    bool wake = false;
    {
        const std::lock_guard lock(FLock);
        if (FGone && !item.Last)
            return;
        if (item.Replaceable && !FItems.empty() && FItems.back().Replaceable)
            FItems.back() = std::move(item);
        else
            FItems.push_back(std::move(item));
        wake = !std::exchange(FWakePending, true);
    }
    if (wake)
        FWake();
}

void TWorkerQueue::Post(std::function<void()> f) { Push({std::move(f), nullptr, false, false}); }

void TWorkerQueue::PostReplacing(std::function<void()> f) { Push({std::move(f), nullptr, true, false}); }

void TWorkerQueue::PostLast(std::function<void()> f) { Push({std::move(f), nullptr, false, true}); }

bool TWorkerQueue::Call(const std::function<void()> &f)
{
    TCall call{&f};
    Push({{}, &call, false, false});
    std::unique_lock lock(FLock);
    // Once taken, the window's thread runs the call to its end, whatever comes.
    FCallDone.wait(lock, [&] { return call.Done || (FGone && !call.Taken); });
    return call.Done;
}

void TWorkerQueue::Take(bool holdCalls)
{
    std::unique_lock lock(FLock);
    if (FInCall)
        return;
    // Whenever this returns, what is left waits for the next wake: one the
    // worker sends with its next item, or Wake for calls held back. A wake
    // that came while a call was up was taken by the nested Take, which ran
    // nothing: the items are run here all the same.
    FWakePending = false;
    while (!FItems.empty()) {
        TItem &front = FItems.front();
        if (front.Call) {
            if (holdCalls) {
                FWakePending = false;
                return;
            }
            TCall *call = front.Call;
            FItems.pop_front();
            call->Taken = true;
            FInCall = true;
            lock.unlock();
            try {
                (*call->Function)(); // carries what it raises back to the worker itself
            } catch (...) {
            }
            lock.lock();
            FInCall = false;
            call->Done = true;
            FCallDone.notify_all();
        } else {
            std::function<void()> posted = std::move(front.Posted);
            FItems.pop_front();
            lock.unlock();
            try {
                posted();
            } catch (...) {
                // A step of the progress that could not be shown.
            }
            lock.lock();
        }
    }
    FWakePending = false;
}

void TWorkerQueue::Wake()
{
    {
        const std::lock_guard lock(FLock);
        FWakePending = true;
    }
    FWake();
}

void TWorkerQueue::Abandon()
{
    const std::lock_guard lock(FLock);
    FGone = true;
    // Nothing but the worker's last message is taken any more.
    std::deque<TItem> kept;
    for (TItem &item : FItems)
        if (item.Last)
            kept.push_back(std::move(item));
    FItems = std::move(kept);
    FCallDone.notify_all();
}

std::size_t TWorkerQueue::Waiting() const
{
    const std::lock_guard lock(FLock);
    return FItems.size();
}
