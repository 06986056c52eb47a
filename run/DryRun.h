// The second look of a dry run.
#pragma once

#include "run/ImportRun.h"

// After a dry run (RunImports with DryRun), a second look at the imports that
// the first did not read because their version-7 file would be kept, or at all
// of them when the version-7 folder would not be created: each read as if every
// question were answered Yes, without a word to the operator, so that the
// report tells their records too. The outcome stays that of the first look,
// but where a check would have stopped the real run before any import
// (TRunResult::WouldStop): then it is that of the real run, stopped, and no
// kind would be imported. An import whose source cannot be read gets a warning
// that says so; the look goes on with the imports after it. Nothing is looked
// at once a stop was asked for.
void LookAgain(TRunResult &result, TSystemQueries &system, std::u16string_view sourceText,
               std::u16string_view destText, const TSelection &ticked, const TRunOptions &options);
