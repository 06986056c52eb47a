// What the run and the imports ask of the world, in three parts by who answers:
// - the system (TSystemQueries, host/SystemQueries.h): a running server, the
//   well-known folders, the settings store;
// - the operator (TOperator, contract/Operator.h): the boxes, the questions of
//   the run (TQuestion), the folder picker, the error display and the summary;
// - whoever follows the run (TRunEvents, contract/RunEvents.h): counts,
//   progress, the records left out, warnings, what a dry run found.
// A front end provides all three in one object (THost); the run and the imports
// are given the three parts (THostParts), so that a layer that changes one part
// (the run's report listens to the events; a window's worker thread sends the
// operator's part to the window's thread) replaces that part alone. This header
// bundles the three: a file that uses THost or THostParts includes it alone.
#pragma once

#include "contract/Operator.h"
#include "contract/RunEvents.h"
#include "host/SystemQueries.h"

// A front end's host: the three parts in one object. The events it does not
// follow are let go.
class THost : public TSystemQueries, public TOperator, public TIgnoredRunEvents
{
};

// The three parts as the run and the imports are given them: those of one host,
// or each part from its own object.
struct THostParts
{
    THostParts(THost &host) : System(host), Operator(host), Events(host) {}
    THostParts(TSystemQueries &system, TOperator &op, TRunEvents &events) : System(system), Operator(op), Events(events)
    {
    }

    TSystemQueries &System;
    TOperator &Operator;
    TRunEvents &Events;
};
