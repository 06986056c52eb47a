#include "Error.h"
#include "ImportRun.h"
#include "TerminalHost.h"

#include "TextUtil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {
// Exit codes of the command line.
enum : int {
    ExitImported = 0,     // every selected import returned true, or none was selected
    ExitNotImported = 1,  // at least one import returned false
    ExitUsage = 2,        // unknown option or kind of data
    ExitStopped = 3,      // the run stopped before any import
    ExitError = 4,        // an error ended the run
};

int UsageError(const QString &message)
{
    std::fprintf(stderr, "%s\nTry '%s --help' for more information.\n", message.toUtf8().constData(),
                 QCoreApplication::applicationName().toUtf8().constData());
    return ExitUsage;
}

// The signal that asked the run to stop, or 0.
volatile std::sig_atomic_t StopSignal = 0;

void OnStopSignal(int signal)
{
    StopSignal = signal;
    RequestStop();
}

// SIGINT, SIGTERM and SIGHUP stop the run at the next row: the import under way
// drops what it built, and the destination keeps its old file. A question waiting
// for an answer is answered No.
void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a read waiting for an answer returns
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

QString KindNames()
{
    QStringList names;
    for (const TRunTableRow &row : RunTable)
        names << QString::fromLatin1(row.Kind);
    return names.join(u',');
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora7-import-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral("7.01"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmora 7 Import Utility 7.01: imports the data folder of a Velmora 6 server into the "
                       "data folder of a Velmora 7 server."));
    const QCommandLineOption sourceOption({QStringLiteral("s"), QStringLiteral("source")},
                                          QStringLiteral("Version 6 data folder."), QStringLiteral("DIR"));
    const QCommandLineOption destOption({QStringLiteral("d"), QStringLiteral("dest")},
                                        QStringLiteral("Version 7 data folder."), QStringLiteral("DIR"));
    const QCommandLineOption onlyOption(
        {QStringLiteral("o"), QStringLiteral("only")},
        QStringLiteral("Kinds of data to import, comma-separated, from: %1 (default: all).").arg(KindNames()),
        QStringLiteral("KINDS"));
    const QCommandLineOption yesOption({QStringLiteral("y"), QStringLiteral("yes")},
                                       QStringLiteral("Answer Yes to every question (overwrite, create folder)."));
    parser.addOption(sourceOption);
    parser.addOption(destOption);
    parser.addOption(onlyOption);
    parser.addOption(yesOption);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    // The arguments as given: bytes that are not UTF-8 are kept apart, so that a
    // folder name holding them is refused instead of silently becoming another one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << DecodeUtf8Escaping(QByteArrayView(argv[i]));
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    if (parser.isSet(helpOption))
        parser.showHelp(ExitImported);
    if (parser.isSet(versionOption))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

    TSelection ticked;
    ticked.fill(!parser.isSet(onlyOption));
    if (parser.isSet(onlyOption)) {
        for (const QString &value : parser.values(onlyOption)) {
            for (const QString &name : value.split(u',', Qt::SkipEmptyParts)) {
                const QString kind = name.trimmed();
                int index = 0;
                while (index < ImportCount && kind != QLatin1String(RunTable[index].Kind))
                    ++index;
                if (index == ImportCount)
                    return UsageError(
                        QStringLiteral("Unknown kind of data '%1'; the kinds are: %2.").arg(kind, KindNames()));
                ticked[index] = true;
            }
        }
    }

    TTerminalHost host(parser.isSet(yesOption));
    QString source, dest;
    try {
        source = parser.isSet(sourceOption) ? parser.value(sourceOption) : DefaultSourceFolder(host);
        dest = parser.isSet(destOption) ? parser.value(destOption) : DefaultDestFolder(host);
    } catch (const EError &error) {
        host.ShowError(error.Message(), error.Context());
        return ExitError;
    }
    for (const QString &path : {source, dest}) {
        if (HasEscapedBytes(path)) {
            host.ShowMessageBox(TMessageKind::Error, InvalidPathMessage(TrimControls(path)));
            return ExitUsage;
        }
    }

    CatchStopSignals();
    const TRunResult result = RunImports(host, source, dest, ticked, [](const QString &) {});
    if (result.Outcome == TRunOutcome::Interrupted) {
        std::fputs(LineBreaksToLf(result.Summary).toUtf8().constData(), stdout);
        std::fflush(stdout);
        const QString stopped = result.StoppedLabel.isEmpty()
                                    ? QStringLiteral("Stopped.")
                                    : QStringLiteral("Stopped while importing %1; its version 7 file was left "
                                                     "as it was.").arg(result.StoppedLabel);
        std::fprintf(stderr, "%s\n", stopped.toUtf8().constData());
    }
    if (StopSignal != 0)
        return 128 + StopSignal;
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
