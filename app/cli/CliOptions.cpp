// The options of the command line; see CliOptions.h.
#include "app/cli/CliOptions.h"

#include "host/Process.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace {
// The parser takes bytes. Each argument goes to it as UTF-8, a lone surrogate
// of the text (a byte that was not UTF-8, kept apart by DecodeUtf8Escaping on
// Linux; half a pair on Windows) as the three bytes it would take as a
// character, which no UTF-8 holds; the parser splits arguments only at ASCII
// characters, so every value comes back exactly as it was given.
//
// A byte 0xFF, which neither form holds, marks the empty value of "--name=": the
// parser would take the next argument for it instead.
constexpr char EmptyValueMark = '\xFF';

std::string ParserText(std::u16string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(bytes, text.substr(i, 2));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            bytes += char(0xE0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        } else {
            AppendUtf8(bytes, text.substr(i, 1));
        }
    }
    if (bytes.size() > 2 && bytes.compare(0, 2, "--") == 0 && bytes.find('=') == bytes.size() - 1)
        bytes += EmptyValueMark;
    return bytes;
}

std::u16string TextOfParser(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        if (bytes[i] == EmptyValueMark) {
            ++i;
        } else if (byte(i) == 0xED && i + 2 < bytes.size() && byte(i + 1) >= 0xA0) {
            text += char16_t(0xD000 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F));
            i += 3;
        } else {
            const int length = std::max(Utf8SequenceLength(bytes, i), 1);
            text += DecodeUtf8Escaping(bytes.substr(i, std::size_t(length)));
            i += std::size_t(length);
        }
    }
    return text;
}

// The parser with the arguments it could not place.
class TParser : public CLI::App
{
public:
    using CLI::App::App;
    // Unknown options, each as given, with "--" the first time it ends the options.
    const std::vector<std::pair<CLI::detail::Classifier, std::string>> &Unplaced() const { return missing_; }
};

std::u16string Quoted(std::u16string_view text) { return u"'" + ShowEscapedBytes(text) + u"'"; }

// The option of an argument the parser did not know: a long one by its name, a
// short one by its letter ("-Z" of "-yZ").
std::u16string UnknownOption(CLI::detail::Classifier classifier, std::u16string_view argument)
{
    if (classifier == CLI::detail::Classifier::LONG)
        return std::u16string(argument.substr(0, argument.find(u'=')));
    const std::size_t letter = argument.size() > 2 && IsHighSurrogate(argument[1]) && IsLowSurrogate(argument[2]) ? 2 : 1;
    return std::u16string(argument.substr(0, 1 + letter));
}

// The option whose value is missing: it ends the last argument ("-s", "-ys",
// "--report"), since a value is taken from the next argument whatever it is.
std::u16string OptionOfMissingValue(std::u16string_view last)
{
    if (last.substr(0, 2) == u"--" || last.size() < 2)
        return std::u16string(last);
    return u"-" + std::u16string(last.substr(last.size() - 1));
}

// Adds the kinds of a comma-separated list to the selection; an unknown kind is
// a usage error.
std::optional<std::u16string> SelectKinds(std::u16string_view list, TSelection &selection)
{
    for (std::u16string_view rest = list;;) {
        const std::size_t comma = rest.find(u',');
        const std::u16string_view kind = TrimControls(rest.substr(0, comma));
        if (!kind.empty()) {
            const int index = RunTableIndexOfKind(kind);
            if (index < 0)
                return u"Unknown kind of data " + Quoted(kind) + u"; the kinds are: " + RunTableKinds() + u".";
            selection[std::size_t(index)] = true;
        }
        if (comma == rest.npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return std::nullopt;
}
}

std::optional<std::u16string> ParseCliArguments(const std::vector<std::u16string> &arguments, TCliOptions &options)
{
    TParser parser;
    parser.set_help_flag(); // the help is the program's own
    parser.allow_windows_style_options(false); // "/srv/v6" is a folder, not an option
    parser.allow_extras(true); // unknown options are told here, each as given

    std::string source, dest, report;
    std::vector<std::string> only, unexpected;
    const auto takeLast = CLI::MultiOptionPolicy::TakeLast;
    CLI::Option *const sourceOption = parser.add_option("-s,--source", source)->multi_option_policy(takeLast);
    CLI::Option *const destOption = parser.add_option("-d,--dest", dest)->multi_option_policy(takeLast);
    CLI::Option *const reportOption = parser.add_option("--report", report)->multi_option_policy(takeLast);
    CLI::Option *const onlyOption = parser.add_option("-o,--only", only)
                                        ->expected(1)
                                        ->allow_extra_args(false)
                                        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    for (const auto &[names, flag] : {std::pair{"-y,--yes", &options.Yes}, std::pair{"-n,--dry-run", &options.DryRun},
                                      std::pair{"-q,--quiet", &options.Quiet}, std::pair{"-v,--verbose", &options.Verbose},
                                      std::pair{"-h,--help", &options.Help}, std::pair{"-V,--version", &options.Version}})
        parser.add_flag(names, *flag)->disable_flag_override();
    parser.add_option("arguments", unexpected);

    const std::u16string_view helpArgument = SystemHelpArgument();
    std::vector<std::string> texts;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const bool help = i > 0 && !optionsEnded && !helpArgument.empty() && arguments[i] == helpArgument;
        texts.push_back(help ? std::string("--help") : ParserText(arguments[i]));
        optionsEnded = optionsEnded || (i > 0 && arguments[i] == u"--");
    }
    std::vector<const char *> argv;
    for (const std::string &text : texts)
        argv.push_back(text.c_str());

    try {
        parser.parse(int(argv.size()), argv.data());
    } catch (const CLI::ArgumentMismatch &error) {
        const std::string what = error.what();
        if (const std::size_t at = what.find(" was given a disallowed flag override"); at != what.npos)
            return u"Unexpected value after '--" + TextOfParser(what.substr(0, at)) + u"'.";
        if (arguments.size() > 1 && what.find("required") != what.npos)
            return u"Missing value after " + Quoted(OptionOfMissingValue(arguments.back())) + u".";
        return TextOfParser(what);
    } catch (const CLI::Error &error) {
        return TextOfParser(error.what());
    }

    for (const auto &[classifier, argument] : parser.Unplaced()) {
        if (classifier != CLI::detail::Classifier::POSITIONAL_MARK)
            return u"Unknown option " + Quoted(UnknownOption(classifier, TextOfParser(argument))) + u".";
    }
    if (!unexpected.empty())
        return u"Unexpected argument " + Quoted(TextOfParser(unexpected.front())) + u".";

    if (sourceOption->count() > 0)
        options.Source = TextOfParser(source);
    if (destOption->count() > 0)
        options.Dest = TextOfParser(dest);
    if (reportOption->count() > 0)
        options.Report = TextOfParser(report);
    if (onlyOption->count() > 0) {
        // An empty list (an empty variable in a script) would select nothing and
        // succeed: it is refused.
        TSelection selection{};
        for (const std::string &list : only) {
            if (auto error = SelectKinds(TextOfParser(list), selection))
                return error;
        }
        if (std::find(selection.begin(), selection.end(), true) == selection.end())
            return u"No kind of data after -o (--only); the kinds are: " + RunTableKinds() + u".";
        options.Only = selection;
    }
    return std::nullopt;
}
