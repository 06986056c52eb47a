// The stop request of a run: set from a signal handler, read by the loops of the
// imports at every row.
#include "Error.h"

#include <atomic>

namespace {
std::atomic<bool> Stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from a signal handler");
}

void RequestStop() noexcept { Stop.store(true, std::memory_order_relaxed); }

void ClearStopRequest() noexcept { Stop.store(false, std::memory_order_relaxed); }

bool StopRequested() noexcept { return Stop.load(std::memory_order_relaxed); }

void ThrowIfStopRequested()
{
    if (StopRequested())
        throw TStopRequested();
}
