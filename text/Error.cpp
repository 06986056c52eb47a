// The error kind and the stop request of a run. The stop request is set from a
// signal handler, and read by the loops of the imports at every row.
#include "text/Error.h"

#include "text/Unicode.h"

#include <atomic>
#include <new>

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

EError ShownError(std::exception_ptr raised)
{
    try {
        std::rethrow_exception(raised);
    } catch (const EError &error) {
        return error;
    } catch (const std::bad_alloc &) {
        return EError(u"Out of memory.");
    } catch (const std::exception &error) {
        return EError(Utf8ToUtf16(error.what()));
    } catch (...) {
        return EError(u"Unknown error.");
    }
}
