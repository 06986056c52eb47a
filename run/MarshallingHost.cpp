// The host of a run on a worker thread; see MarshallingHost.h.
#include "run/MarshallingHost.h"

#include "text/Error.h"

#include <exception>
#include <string>

namespace {
// An import's names, copied for an event passed on without waiting: the views
// the run gave do not outlive its call.
struct TNamesCopy
{
    TNamesCopy(std::u16string_view kind, std::u16string_view label) : Kind(kind), Label(label) {}
    explicit TNamesCopy(const TImportName &import) : TNamesCopy(import.Kind, import.Label) {}
    // The views point into this object's own strings, so they hold only as long as the copy lives.
    // In a posted function the closure owns the copy, which covers the whole call to the window's
    // host.
    TImportName View() const { return {Kind, Label}; }

    std::u16string Kind;
    std::u16string Label;
};

// Runs f through call, and raises again on this thread what f raised there.
template <typename F>
auto Call(const TMarshallingHost::TDispatch &call, F f) -> decltype(f())
{
    // What f raises is caught inside the function given to call, so it never unwinds through the
    // window's dispatch. The locals here may be captured by reference because call returns only
    // once f is done.
    std::exception_ptr raised;
    // A void result cannot be held in a variable, hence the two branches.
    if constexpr (std::is_void_v<decltype(f())>) {
        call([&] {
            try {
                f();
            } catch (...) {
                raised = std::current_exception();
            }
        });
        if (raised)
            std::rethrow_exception(raised);
    } else {
        // The result is made first and assigned on the other thread, so the return type of f must
        // be default constructible and assignable.
        decltype(f()) result{};
        call([&] {
            try {
                result = f();
            } catch (...) {
                raised = std::current_exception();
            }
        });
        // Tested before the result is returned: after an exception the result still holds its
        // default value, which must not pass for an answer.
        if (raised)
            std::rethrow_exception(raised);
        return result;
    }
}
}

// Keeps references to the window's three parts, not copies, so they must outlive this object.
TMarshallingHost::TMarshallingHost(const THostParts &windowHost, TDispatch call, TDispatch post)
    : FSystem(windowHost.System), FOperator(windowHost.Operator), FEvents(windowHost.Events), FCall(std::move(call)),
      FPost(std::move(post))
{
}

bool TMarshallingHost::IsVersion7Running()
{
    return Call(FCall, [&] { return FSystem.IsVersion7Running(); });
}

std::u16string TMarshallingHost::GetSpecialFolderPath(TSpecialFolder folder)
{
    return Call(FCall, [&] { return FSystem.GetSpecialFolderPath(folder); });
}

std::u16string TMarshallingHost::ReadSettingText(TSettingRoot root, std::u16string_view key,
                                                 std::u16string_view valueName, std::u16string_view defaultValue)
{
    return Call(FCall, [&] { return FSystem.ReadSettingText(root, key, valueName, defaultValue); });
}

bool TMarshallingHost::SelectFolder(std::u16string_view title, std::u16string &path)
{
    // The window's thread writes straight into the caller's path, which is sound only because the
    // worker waits here.
    return Call(FCall, [&] { return FOperator.SelectFolder(title, path); });
}

TAnswer TMarshallingHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    return Call(FCall, [&] { return FOperator.ShowMessageBox(kind, text); });
}

TAnswer TMarshallingHost::Ask(const TQuestion &question)
{
    return Call(FCall, [&] { return FOperator.Ask(question); });
}

void TMarshallingHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    Call(FCall, [&] { FOperator.ShowError(message, context); });
}

void TMarshallingHost::ShowSummary(std::u16string_view summary, std::u16string_view details,
                                   const TReportToSave &report)
{
    Call(FCall, [&] { FOperator.ShowSummary(summary, details, report); });
}

void TMarshallingHost::ReportCounts(const TImportName &import, const TImportCounts &counts)
{
    // Waits, unlike the other counts of progress, so import and counts can go by reference without
    // a copy.
    Call(FCall, [&] { FEvents.ReportCounts(import, counts); });
}

// The posted function captures the events part itself and not this object, so it does not depend
// on this object when it runs later. An exception raised there does not come back to the worker,
// as it would through Call.
void TMarshallingHost::ReportProgress(const TImportProgress &progress)
{
    // Passed on without waiting: the copy goes on meanwhile.
    FPost([&host = FEvents, names = TNamesCopy(progress.Kind, progress.Label), progress] {
        // The captured progress is const inside the lambda, so a second copy is made whose names
        // can be pointed at the closure's strings.
        TImportProgress passed = progress;
        passed.Kind = names.Kind;
        passed.Label = names.Label;
        host.ReportProgress(passed);
    });
}

void TMarshallingHost::ReportSkipped(const TSkippedRecord &record)
{
    // Without waiting as well: an import may leave out many records.
    FPost([&host = FEvents, record] { host.ReportSkipped(record); });
}

void TMarshallingHost::ReportWarning(const TImportName &import, std::u16string_view text)
{
    // The text is turned into an owned string for the same reason as the names: the caller's view
    // may be gone when the window's thread gets to it.
    FPost([&host = FEvents, names = TNamesCopy(import), text = std::u16string(text)] {
        host.ReportWarning(names.View(), text);
    });
}

void TMarshallingHost::ReportDryRun(const TDryRunReport &report)
{
    Call(FCall, [&] { FEvents.ReportDryRun(report); });
}

void TMarshallingHost::ReportNotImported(const TImportName &import, TNotImportedReason reason,
                                         std::u16string_view message)
{
    FPost([&host = FEvents, names = TNamesCopy(import), reason, text = std::u16string(message)] {
        host.ReportNotImported(names.View(), reason, text);
    });
}
