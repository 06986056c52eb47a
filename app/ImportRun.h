#pragma once

#include "Imports.h"

#include <QString>
#include <array>
#include <functional>

class THost;

// One row of the run table: the kinds of data in the order of a run.
struct TRunTableRow
{
    const char *Kind; // the command line's name for the kind
    bool (*Import)(const ImportFolders &folders, THost &host);
    const char *ImportedLine;
    const char *NotImportedLine;
};

constexpr int ImportCount = 8;
extern const std::array<TRunTableRow, ImportCount> RunTable;

using TSelection = std::array<bool, ImportCount>;

enum class TRunOutcome {
    Completed, // every ticked import ran (or none was ticked)
    Stopped,   // a check before the imports ended the run
    Failed,    // an error ended the run and was shown by the general error display
};

struct TRunResult
{
    TRunOutcome Outcome = TRunOutcome::Stopped;
    QString Summary;          // one line per import that ran, each ended by "\r\n"
    bool AllImported = true;  // false when an import that ran returned false
};

// The import run of both front ends: the checks before the run, the ticked imports
// in the order of RunTable, the status line and the summary box. Errors never
// escape: they are shown by the host's general error display.
TRunResult RunImports(THost &host, const QString &sourceText, const QString &destText, const TSelection &ticked,
                      const std::function<void(const QString &)> &setStatus);

// The default folder texts of the creation step: each read from the settings
// store, or built from a well-known folder. Raise EError for a value of the wrong
// type in the store.
QString DefaultSourceFolder(THost &host);
QString DefaultDestFolder(THost &host);
