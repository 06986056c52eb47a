// The second look of a dry run; see DryRun.h.
#include "run/DryRun.h"

#include "text/Error.h"
#include "text/TextUtil.h"

#include <algorithm>

namespace {
// The operator of the second look: every question answered Yes, nothing shown;
// the error that ends the look, if one does, kept.
class TSilentYes final : public TOperator, public TIgnoredRunEvents
{
public:
    // ShowError fills this when a run fails, and LookAgain reads it after that run for the
    // warning.
    std::u16string Error;

    bool SelectFolder(std::u16string_view, std::u16string &) override { return false; }
    TAnswer ShowMessageBox(TMessageKind, std::u16string_view) override { return TAnswer::OK; }
    TAnswer Ask(const TQuestion &) override { return TAnswer::Yes; }
    void ShowError(std::u16string_view message, std::u16string_view) override { Error = WithClosingPeriod(message); }
    void ShowSummary(std::u16string_view, std::u16string_view, const TReportToSave &) override {}
};
}

void LookAgain(TRunResult &result, TSystemQueries &system, std::u16string_view sourceText,
               std::u16string_view destText, const TSelection &ticked, const TRunOptions &options)
{
    TSelection rest{};
    // A declined folder ended the first look before any import, so every ticked kind is still to
    // be read. After a completed look, only a kind whose source was found but whose records were
    // not counted is left.
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        const TImportReport &import = result.Report.Imports[i];
        rest[i] = ticked[i]
                  && (result.FolderDeclined
                      || (result.Outcome == TRunOutcome::Completed && import.DryRun.SourceFound && !import.Counted));
    }
    // Each round either leaves the loop or clears at least one entry of rest, so the loop ends.
    while (std::find(rest.begin(), rest.end(), true) != rest.end() && !StopRequested()) {
        TSilentYes silent;
        // One object serves as operator and as events, new for each round, so an error kept from
        // an earlier round cannot be taken for this one's.
        const TRunResult again =
            RunImports({system, silent, silent}, sourceText, destText, rest, [](std::u16string_view) {}, options);
        // The size stands for no failed import, as no index reaches it.
        std::size_t failed = rest.size();
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (!rest[i])
                continue;
            TImportReport &import = result.Report.Imports[i];
            const TImportReport &found = again.Report.Imports[i];
            // A run ends at its first error, so at most one import is marked Failed and the kept
            // error is its own.
            if (found.Result == TImportResult::Failed) {
                failed = i;
                import.Warnings.push_back(u"The source could not be read: " + silent.Error);
            }
            // An import this round did not count keeps what the first look reported.
            if (!found.Counted)
                continue;
            if (import.Result == TImportResult::NotSelected)
                import.Result = TImportResult::NotImported;
            import.Counted = true;
            import.Counts = found.Counts;
            import.Skipped = found.Skipped;
            import.Warnings = found.Warnings;
            import.DryRun = found.DryRun;
            import.DryRun.WouldImport = false;
        }
        // A failure outside the imports leaves rest as it was, so another round could repeat it
        // without end.
        if (again.Outcome != TRunOutcome::Failed || failed == rest.size())
            break;
        // Imports run in index order, so those up to the failed one are done. With 0, 1 and 2
        // ticked and 1 failing, the next round runs only 2.
        std::fill(rest.begin(), rest.begin() + std::ptrdiff_t(failed) + 1, false);
    }
    // Where a check would stop the real run before any import, that is how the
    // real run ends.
    if (!result.WouldStop.empty() && result.Outcome == TRunOutcome::Completed) {
        result.Outcome = result.Report.Outcome = TRunOutcome::Stopped;
        // The counts and skipped records stay in the report; only the promise to import is
        // withdrawn.
        for (std::size_t i = 0; i < ticked.size(); ++i)
            if (ticked[i])
                result.Report.Imports[i].DryRun.WouldImport = false;
    }
}
