// The command line's test support: the program run in a case's folders, from a pipe or on a terminal.
#include "CliTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {
// The program's arguments (itself first) and environment as execve takes them.
class TExecLists
{
public:
    // Copies all the texts first and only then collects pointers to them. Callers build the object
    // before they fork, so the child has nothing left to allocate and goes straight to execve.
    TExecLists(const QList<QByteArray> &arguments, const QProcessEnvironment &environment)
    {
        FTexts.emplace_back(CLI_PATH);
        for (const QByteArray &argument : arguments)
            FTexts.push_back(argument.toStdString());
        // Counts the program itself too: with two arguments it is 3, so FTexts[0] to FTexts[2] go
        // to FArgv and the rest to FEnvp.
        const std::size_t argumentCount = FTexts.size();
        for (const QString &variable : environment.toStringList())
            FTexts.push_back(variable.toStdString());
        // Pointers are taken only once FTexts has its final size. A later push_back could move the
        // strings, and a short string keeps its characters inside the object, so its pointer would
        // dangle.
        for (std::size_t i = 0; i < FTexts.size(); ++i)
            (i < argumentCount ? FArgv : FEnvp).push_back(FTexts[i].data());
        // execve finds the end of each list by its null pointer.
        FArgv.push_back(nullptr);
        FEnvp.push_back(nullptr);
    }
    // A copy would hold pointers into the strings of the object it was copied from.
    TExecLists(const TExecLists &) = delete;
    TExecLists &operator=(const TExecLists &) = delete;

    // In a child process: runs the program.
    [[noreturn]] void Exec()
    {
        ::execve(FArgv[0], FArgv.data(), FEnvp.data());
        ::_exit(127);
    }

private:
    // Owns the bytes that FArgv and FEnvp point into, so it must not change after the constructor.
    std::vector<std::string> FTexts;
    std::vector<char *> FArgv, FEnvp;
};
}

// Passes the arguments as raw bytes, so a test can use ones that are not valid UTF-8 and that a
// QString would not carry unchanged. The output goes through two files in the case's folder, which
// each run overwrites. If the fork fails or a signal ends the program, the result keeps its
// initial values.
TCliResult TCliCase::RunWithBytes(const QList<QByteArray> &arguments) const
{
    QList<QByteArray> expanded;
    for (const QByteArray &argument : arguments)
        expanded << QByteArray(argument)
                        .replace("<v6>", QFile::encodeName(Path(QStringLiteral("v6"))))
                        .replace("<v7>", QFile::encodeName(Path(QStringLiteral("v7"))))
                        .replace("<root>", QFile::encodeName(FDir.path()));
    TExecLists lists(expanded, Environment());
    const QByteArray outPath = QFile::encodeName(Path(QStringLiteral("out.txt")));
    const QByteArray errPath = QFile::encodeName(Path(QStringLiteral("err.txt")));
    TCliResult result;
    const pid_t child = ::fork();
    // The child's own failures show as exit codes: 126 when its input and output cannot be set up,
    // 127 when execve fails.
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        lists.Exec();
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return result;
    // The files are read only after the child has ended, so they hold its whole output.
    result.ExitCode = WEXITSTATUS(status);
    result.Out = ReadAll(QFile::decodeName(outPath));
    result.Err = ReadAll(QFile::decodeName(errPath));
    return result;
}

TCliResult TCliCase::Run(const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(CLI_PATH), Expand(arguments));
    TCliResult result;
    // A crash or a run longer than two minutes leaves the result at its initial values, without
    // the output so far.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.ExitCode = process.exitCode();
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    return result;
}

void WriteSettings(const QString &path, const QByteArray &content)
{
    // Null means no file at all, while an empty but non-null content still writes an empty file.
    if (content.isNull())
        return;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    WriteAll(path, content);
}

// Fills the version-6 folder with records that repeat a key, and with a ring game file that breaks
// off. Language.db must already exist, as its removal is verified.
void WriteSkips(const TCliCase &folders)
{
    const QString language = folders.Path(QStringLiteral("v6/Language.db"));
    QVERIFY(QFile::remove(language));
    // Property is no primary key here, or the second 'Welcome', in row 3, could not be inserted.
    ExecSql(language, QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                                     "INSERT INTO Language VALUES ('Welcome', 'Hello', '', '', '', ''),"
                                     "('Bye', 'Goodbye', '', '', '', ''), ('Welcome', 'again', '', '', '', '');"));
    ExecSql(folders.Path(QStringLiteral("v6/System.db")),
            QStringLiteral("CREATE TABLE Settings (Property, Value);"
                           "INSERT INTO Settings VALUES ('SiteName', 'Home'), ('AdminHash', 'h'),"
                           "('LoginChime', 'ding'), ('SiteName', 'again');"));
    WriteAll(folders.Path(QStringLiteral("v6/RingGames.xml")),
             "<RingGames>\r\n<RingGame>\r\n<GameID>A</GameID>\r\n</RingGame>\r\n<RingGame> <!-- copy -->\r\n<GameID>A</GameID>"
             "\r\n</RingGame>\r\n<RingGame>\r\n<GameID>B</GameID>\r\n");
}

// Runs the program on a pseudo-terminal of the given width and collects what it prints until it
// closes the terminal or stays silent for two minutes. Error output is mixed in unless errFile
// names a file for it. An empty answer leaves prompts unanswered; answerEach replies to every
// prompt instead of the first only.
TTerminalResult RunOnTerminal(const TCliCase &folders, const QStringList &arguments, int columns,
                              const QByteArray &term, const QByteArray &answer, const QString &errFile,
                              bool answerEach)
{
    QProcessEnvironment environment = folders.Environment();
    environment.insert(QStringLiteral("TERM"), QString::fromLatin1(term));
    QList<QByteArray> expanded;
    for (const QString &argument : folders.Expand(arguments))
        expanded << argument.toUtf8();
    TExecLists lists(expanded, environment);
    // Close-on-exec applies to this descriptor only: the duplicate the child makes as descriptor 2
    // stays open in the program.
    const int errFd = errFile.isEmpty() ? -1
                                        : ::open(QFile::encodeName(errFile).constData(),
                                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    TTerminalResult result;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (errFd >= 0)
            ::dup2(errFd, 2);
        lists.Exec();
    }
    if (errFd >= 0)
        ::close(errFd);
    if (child < 0)
        return result;
    bool answered = answer.isEmpty();
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 120000) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break; // EIO: the child closed the terminal
        result.Output.append(buffer, got);
        // Tests all the output so far, not just the last read, so a prompt that arrives as "[y/"
        // and then "N] " is still recognised.
        if (!answered && result.Output.endsWith("[y/N] ")) {
            answered = ::write(master, answer.constData(), std::size_t(answer.size())) == answer.size() && !answerEach;
        }
    }
    ::close(master);
    // The terminal is closed before this wait, so a child still running after the silence gets a
    // hangup, which ends it by default.
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    return result;
}

// Replays the output as a terminal would show it, knowing only newline, carriage return and erase
// to end of line. "abc", a return, "x" and an erase give "x"; without the erase they give "xbc".
// Lines are not wrapped.
QStringList Screen(const QByteArray &output)
{
    QStringList lines;
    QString line;
    qsizetype column = 0;
    const QString text = QString::fromUtf8(output);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            lines << line;
            line.clear();
            column = 0;
        } else if (c == u'\r') {
            column = 0;
        } else if (text.mid(i, 3) == QLatin1String("\x1b[K")) {
            line.truncate(column);
            // With the loop's own step this passes the three characters of the sequence.
            i += 2;
        } else {
            // The column never exceeds the line's length, so a character either overwrites one or
            // extends the line by one.
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
        }
    }
    if (!line.isEmpty())
        lines << line;
    for (QString &shown : lines)
        while (shown.endsWith(u' '))
            shown.chop(1);
    return lines;
}

// Collects the successive states of a progress line: texts that follow a carriage return, up to
// any newline, and contain a percent sign. The piece before the first return is left out, and so
// is one starting with a newline, which is just the end of a "\r\n".
QStringList LiveLines(const QByteArray &output)
{
    QStringList live;
    const QStringList pieces = QString::fromUtf8(output).split(u'\r');
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        QString piece = pieces[i].section(u'\n', 0, 0).remove(QStringLiteral("\x1b[K"));
        if (!pieces[i].startsWith(u'\n') && piece.contains(u'%'))
            live << piece;
    }
    return live;
}

// Flattens a report into lines a test can compare, in a fixed field order whatever the order in
// the JSON. Kinds that were not selected give no lines.
QStringList ReportLines(const QJsonObject &report)
{
    QStringList lines;
    for (const QJsonValue &value : report.value(QStringLiteral("imports")).toArray()) {
        const QJsonObject import = value.toObject();
        const QString kind = import.value(QStringLiteral("kind")).toString();
        if (import.value(QStringLiteral("result")).toString() == u"not selected")
            continue;
        for (const char *field : {"result", "read", "stored", "skipped", "sourceFound", "destinationExists",
                                  "wouldImport"}) {
            const QJsonValue member = import.value(QLatin1String(field));
            if (!member.isUndefined())
                lines << QStringLiteral("%1: %2 %3").arg(kind, QLatin1String(field), member.toVariant().toString());
        }
        for (const QJsonValue &skipped : import.value(QStringLiteral("skippedRecords")).toArray()) {
            const QJsonObject record = skipped.toObject();
            const bool inFile = record.contains(QStringLiteral("file"));
            // Kind K, table T, rowid 3, reason R and detail D give "K: T:3 R [D]", or "K: T:3 part
            // R [D]" when only part of the record was skipped. All values go into one arg call, so
            // a "%1" inside a detail stays as it is.
            lines << QStringLiteral("%1: %2:%3%4 %5 [%6]")
                         .arg(kind, record.value(QLatin1String(inFile ? "file" : "table")).toString(),
                              QString::number(record.value(QLatin1String(inFile ? "line" : "rowid")).toInteger()),
                              record.value(QStringLiteral("wholeRecord")).toBool() ? QString() : QStringLiteral(" part"),
                              record.value(QStringLiteral("reason")).toString(),
                              record.value(QStringLiteral("detail")).toString());
        }
        for (const QJsonValue &warning : import.value(QStringLiteral("warnings")).toArray())
            lines << kind + QStringLiteral(": warning ") + warning.toString();
    }
    return lines;
}

// Text that is not JSON gives a warning and an empty object; a schema mismatch marks the test as
// failed, but the object is still returned.
QJsonObject ReadReport(const QString &path)
{
    QJsonParseError error;
    const QByteArray json = ReadAll(path);
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("%s: %s", qPrintable(path), qPrintable(error.errorString()));
    // Calls qFail directly because the QFAIL macro contains a plain return, which a function with
    // a return value cannot use.
    if (const QString mismatch = ReportSchemaMismatch(json); !mismatch.isEmpty())
        QTest::qFail(qPrintable(path + QStringLiteral(" does not match the report's schema: ") + mismatch), __FILE__,
                     __LINE__);
    return document.object();
}
