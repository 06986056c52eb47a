// The options of the command line, read the way command lines are read (by
// CLI11): short options bundled ("-yq") and with their value attached ("-sDIR"),
// long ones with "=" ("--source=DIR"), "--" ending the options, the last of an
// option given twice taking effect ("-o" adds to the kinds). On Windows "/?"
// asks for the help as "--help" does.
#pragma once

#include "run/ImportRun.h"

#include <optional>
#include <string>
#include <vector>

struct TCliOptions
{
    std::optional<std::u16string> Source;
    std::optional<std::u16string> Dest;
    std::optional<TSelection> Only;   // at least one kind when given
    std::optional<std::u16string> Report;
    bool Yes = false;
    bool DryRun = false;
    bool Quiet = false;
    bool Verbose = false;
    bool Help = false;
    bool Version = false;

    // "--report -": the report goes to standard output.
    bool ReportToOutput() const { return Report && *Report == u"-"; }
};

// Reads the arguments, the program itself first (ProgramArguments). A value is
// taken exactly as given, bytes that are not UTF-8 included (they stay apart, as
// DecodeUtf8Escaping keeps them). On a usage error (an unknown option, kind or
// argument, a value missing or one given to an option that takes none, an empty
// list of kinds) returns its message.
std::optional<std::u16string> ParseCliArguments(const std::vector<std::u16string> &arguments, TCliOptions &options);
