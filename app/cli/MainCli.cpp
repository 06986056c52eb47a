// velmora7-import-cli: the import run without a window, for Linux and Windows.
// The same checks, imports and summary as the window; boxes become lines on
// standard error, the summary goes to standard output.
#include "app/ImportRun.h"
#include "host/Process.h"
#include "host/TerminalHost.h"
#include "text/Error.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <optional>
#include <vector>

namespace {
// Exit codes of the command line; a run stopped by signal n exits with 128 + n.
enum : int {
    ExitImported = 0,    // every selected import returned true, or none was selected
    ExitNotImported = 1, // at least one import returned false
    ExitUsage = 2,       // unknown option or kind of data, or a folder path that is not UTF-8
    ExitStopped = 3,     // the run stopped before any import
    ExitError = 4,       // an error ended the run
};

constexpr std::u16string_view ProgramName = u"velmora7-import-cli";

struct TOptions
{
    std::optional<std::u16string> Source;
    std::optional<std::u16string> Dest;
    std::optional<TSelection> Only;
    bool Yes = false;
    bool Help = false;
    bool Version = false;
};

std::u16string HelpText()
{
    return u"Usage: " + std::u16string(ProgramName)
           + u" [options]\n"
             u"Velmora 7 Import Utility 7.01: imports the data folder of a Velmora 6 server into the data folder "
             u"of a Velmora 7 server.\n"
             u"\n"
             u"Options:\n"
             u"  -s, --source <DIR>  Version 6 data folder.\n"
             u"  -d, --dest <DIR>    Version 7 data folder.\n"
             u"  -o, --only <KINDS>  Kinds of data to import, comma-separated, from:\n"
             u"                      "
           + RunTableKinds()
           + u"\n"
             u"                      (default: all).\n"
             u"  -y, --yes           Answer Yes to every question (overwrite, create folder).\n"
             u"  -h, --help          Displays help on command-line options.\n"
             u"  -v, --version       Displays version information.\n";
}

// Reads the arguments; on a usage error, returns its message.
std::optional<std::u16string> ParseArguments(const std::vector<std::u16string> &arguments, TOptions &options)
{
    const auto select = [&](std::u16string_view list) -> std::optional<std::u16string> {
        if (!options.Only)
            options.Only = TSelection{};
        for (std::u16string_view rest = list;;) {
            const std::size_t comma = rest.find(u',');
            const std::u16string_view kind = TrimControls(rest.substr(0, comma));
            if (!kind.empty()) {
                const int index = RunTableIndexOfKind(kind);
                if (index < 0)
                    return u"Unknown kind of data '" + std::u16string(kind) + u"'; the kinds are: " + RunTableKinds()
                           + u".";
                (*options.Only)[std::size_t(index)] = true;
            }
            if (comma == rest.npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        return std::nullopt;
    };

    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::u16string_view argument = arguments[i];
        std::optional<std::u16string_view> attached; // "--source=DIR"
        if (argument.substr(0, 2) == u"--") {
            if (const std::size_t equals = argument.find(u'='); equals != argument.npos) {
                attached = argument.substr(equals + 1);
                argument = argument.substr(0, equals);
            }
        }
        const auto is = [&](std::u16string_view shortName, std::u16string_view longName) {
            return argument == shortName || argument == longName;
        };
        const auto value = [&]() -> std::optional<std::u16string> {
            if (attached)
                return std::u16string(*attached);
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        const auto missing = [&] { return u"Missing value after '" + std::u16string(argument) + u"'."; };
        if (is(u"-s", u"--source") || is(u"-d", u"--dest") || is(u"-o", u"--only")) {
            const std::optional<std::u16string> text = value();
            if (!text)
                return missing();
            if (is(u"-s", u"--source"))
                options.Source = text;
            else if (is(u"-d", u"--dest"))
                options.Dest = text;
            else if (auto error = select(*text))
                return error;
        } else if (attached) {
            return u"Unexpected value after '" + std::u16string(argument) + u"'.";
        } else if (is(u"-y", u"--yes")) {
            options.Yes = true;
        } else if (is(u"-h", u"--help")) {
            options.Help = true;
        } else if (is(u"-v", u"--version")) {
            options.Version = true;
        } else if (argument.size() > 1 && argument[0] == u'-') {
            return u"Unknown option '" + std::u16string(argument.substr(argument[1] == u'-' ? 2 : 1)) + u"'.";
        } else {
            return u"Unexpected argument '" + std::u16string(argument) + u"'.";
        }
    }
    return std::nullopt;
}

int UsageError(std::u16string_view message)
{
    WriteText(stderr, std::u16string(message) + u"\nTry '" + std::u16string(ProgramName)
                          + u" --help' for more information.\n");
    return ExitUsage;
}
}

int main(int argc, char *argv[])
{
    TOptions options;
    if (const auto error = ParseArguments(ProgramArguments(argc, argv), options))
        return UsageError(*error);
    if (options.Help) {
        WriteText(stdout, HelpText());
        return ExitImported;
    }
    if (options.Version) {
        WriteText(stdout, std::u16string(ProgramName) + u" 7.01\n");
        return ExitImported;
    }

    TTerminalHost host(options.Yes);
    std::u16string source, dest;
    try {
        source = options.Source ? *options.Source : DefaultSourceFolder(host);
        dest = options.Dest ? *options.Dest : DefaultDestFolder(host);
    } catch (const EError &error) {
        host.ShowError(error.Message(), error.Context());
        return ExitError;
    }
    for (const std::u16string &path : {source, dest}) {
        if (HasEscapedBytes(path)) {
            host.ShowMessageBox(TMessageKind::Error, InvalidPathMessage(TrimControls(path)));
            return ExitUsage;
        }
    }

    TSelection ticked;
    ticked.fill(true);
    if (options.Only)
        ticked = *options.Only;

    CatchStopSignals();
    const TRunResult result = RunImports(host, source, dest, ticked, [](std::u16string_view) {});
    if (result.Outcome == TRunOutcome::Interrupted) {
        WriteText(stdout, LineBreaksToLf(result.Summary));
        WriteText(stderr, result.StoppedLabel.empty()
                              ? std::u16string(u"Stopped.\n")
                              : u"Stopped while importing " + result.StoppedLabel
                                    + u"; its version 7 file was left as it was.\n");
    }
    if (StopSignal() != 0)
        return 128 + StopSignal();
    switch (result.Outcome) {
    case TRunOutcome::Completed:
        return result.AllImported ? ExitImported : ExitNotImported;
    case TRunOutcome::Stopped:
        return ExitStopped;
    case TRunOutcome::Failed:
    case TRunOutcome::Interrupted:
        break;
    }
    return ExitError;
}
