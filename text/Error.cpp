// The error kind and the stop request of a run. The stop request is set from a
// signal handler, and read by the loops of the imports at every row.
#include "text/Error.h"

#include "text/Unicode.h"

#include <atomic>

EError::EError(std::u16string message, std::u16string context)
    : FMessage(std::move(message)), FContext(std::move(context)), FUtf8(Utf16ToUtf8(FMessage))
{
}

namespace {
std::atomic<bool> Stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from a signal handler");
}

void RequestStop() noexcept { Stop.store(true, std::memory_order_relaxed); }

bool StopRequested() noexcept { return Stop.load(std::memory_order_relaxed); }

void ClearStopRequest() noexcept { Stop.store(false, std::memory_order_relaxed); }

void ThrowIfStopRequested()
{
    if (StopRequested())
        throw TStopRequested();
}
