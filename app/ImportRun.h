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
    const char *Label; // the kind as messages name it
    const char *DestFile; // the version-7 file it writes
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
    Interrupted, // a stop was asked for (RequestStop); the import running was dropped
};

struct TRunResult
{
    TRunOutcome Outcome = TRunOutcome::Stopped;
    QString Summary;          // one line per import that ran, each ended by "\r\n"
    bool AllImported = true;  // false when an import that ran returned false
    QString StoppedLabel;     // Interrupted: the label of the import that was stopped, if any
};

// The import run of both front ends: the checks before the run, the lock on the
// destination folder, the ticked imports in the order of RunTable, the status
// line and the summary box. Errors never escape: they are shown by the host's
// general error display. A stop that was asked for ends the run without the
// summary box; the summary of the imports that finished is in the result.
TRunResult RunImports(THost &host, const QString &sourceText, const QString &destText, const TSelection &ticked,
                      const std::function<void(const QString &)> &setStatus);

// The error that refuses a folder path holding bytes that are not UTF-8 (see
// DecodeUtf8Escaping), with those bytes shown as \xNN.
QString InvalidPathMessage(const QString &path);

// The default folder texts of the creation step: each read from the settings
// store, or built from a well-known folder. Raise EError for a value of the wrong
// type in the store.
QString DefaultSourceFolder(THost &host);
QString DefaultDestFolder(THost &host);
