// The report of a run as the JSON document of the command line's --report,
// which report.schema.json describes.
#pragma once

#include "run/RunReport.h"

#include <functional>
#include <string>
#include <string_view>

// The version of the report's form: the "reportVersion" of its JSON, which
// report.schema.json describes.
inline constexpr int RunReportVersion = 2;

// The report as one JSON document (UTF-8), indented, each record left out on a
// line of its own; report.schema.json describes its fields.
std::string RunReportJson(const TRunReport &report);
// The same document in pieces, each given to write in turn as it is made, so
// that a report of millions of records is never held whole.
void WriteRunReportJson(const TRunReport &report, const std::function<void(std::string_view)> &write);
