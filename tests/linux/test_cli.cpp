// velmora7-import-cli as an operator or a script runs it: a real process with its
// own XDG folders, standard input not a terminal (or, for its progress and its
// questions, all three streams on a pseudo-terminal). Its options, its two output
// streams, its report and its exit status.
#include "QtTestSupport.h"
#include "run/ImportRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {
// 'Welcome' fills every column and 'Bye' leaves three NULL, so an import of this small table
// already meets both cases.
const QString LanguageRows =
    QStringLiteral("CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, "
                   "Lang4 TEXT, Lang5 TEXT);"
                   "INSERT INTO Language VALUES ('Welcome', 'Hello', 'Bonjour', 'Hallo', 'Hola', 'Ciao');"
                   "INSERT INTO Language VALUES ('Bye', 'Goodbye', 'Au revoir', NULL, NULL, NULL);");
// The rows as QueryRows gives them, ordered by Property. QueryRows shows a NULL as "<null>", so
// the three empty columns of 'Bye' state that the import turns the source's NULLs into empty
// strings.
const QStringList ImportedRows{QStringLiteral("Bye|Goodbye|Au revoir|||"),
                               QStringLiteral("Welcome|Hello|Bonjour|Hallo|Hola|Ciao")};

// The summary of a run of all kinds on the fixture, where only Language.db exists. Tests compare
// it with the whole of standard output, so the order of the lines and the two wordings, "NOT
// imported" and "NOT found/imported", are part of what is checked.
const QByteArray AllEightSummary("System settings NOT imported\n"
                                 "Language settings imported\n"
                                 "Accounts NOT imported\n"
                                 "Player Notes NOT imported\n"
                                 "Ring game settings NOT found/imported\n"
                                 "Tournament settings NOT found/imported\n"
                                 "Buddy list settings NOT found/imported\n"
                                 "Blacklist settings NOT found/imported\n");

// The program's arguments (itself first) and environment as execve takes them.
class TExecLists
{
public:
    // Gathers every text first, the program's arguments and then its environment, and only then
    // takes pointers to them. The lists are built before the fork, so that the child has nothing
    // left to allocate before it calls execve.
    TExecLists(const QList<QByteArray> &arguments, const QProcessEnvironment &environment)
    {
        // The program's own path is both the first argument and, in Exec, the file that is run.
        FTexts.emplace_back(CLI_PATH);
        for (const QByteArray &argument : arguments)
            FTexts.push_back(argument.toStdString());
        // Marks where the arguments end in FTexts. With two arguments it is 3: places 0 to 2 go to
        // FArgv and everything after them to FEnvp.
        const std::size_t argumentCount = FTexts.size();
        for (const QString &variable : environment.toStringList())
            FTexts.push_back(variable.toStdString());
        // This loop must come after the last push_back. A growing vector moves its strings, and a
        // short string keeps its characters inside itself, so pointers taken earlier would dangle.
        for (std::size_t i = 0; i < FTexts.size(); ++i)
            (i < argumentCount ? FArgv : FEnvp).push_back(FTexts[i].data());
        // execve finds the end of each list by its null pointer.
        FArgv.push_back(nullptr);
        FEnvp.push_back(nullptr);
    }
    // A copy would hold pointers into the strings of the object it was copied from, and they would
    // dangle once that object is gone.
    TExecLists(const TExecLists &) = delete;
    TExecLists &operator=(const TExecLists &) = delete;

    // In a child process: runs the program.
    [[noreturn]] void Exec()
    {
        ::execve(FArgv[0], FArgv.data(), FEnvp.data());
        ::_exit(127);
    }

private:
    // Owns the characters that both pointer lists refer to; it must not change after the
    // constructor.
    std::vector<std::string> FTexts;
    std::vector<char *> FArgv, FEnvp;
};

// How a run of the program ended and what it wrote. The exit code stays at -1 when the program did
// not start, was killed by a signal or ran out of time, so a comparison with any expected status
// fails then.
struct TCliResult
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// One case's folders: a version-6 folder with a good Language.db, an empty
// version-7 folder, and the XDG folders of the process.
class TCliCase
{
public:
    // Makes the folders and the one source database that most tests import. Other sources are
    // absent on purpose: a test that needs them writes them into "v6" itself.
    TCliCase()
    {
        for (const char *name : {"v6", "v7", "home", "config", "etc", "data", "run"})
            QDir().mkpath(Path(QLatin1String(name)));
        // The XDG rules want a runtime folder that only its owner can enter, with permissions
        // 0700.
        QFile::setPermissions(Path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ExecSql(Path(QStringLiteral("v6/Language.db")), LanguageRows);
    }

    // Tells only whether the temporary folder could be made. It is to be asked before the case is
    // used, since the paths below it mean nothing otherwise.
    bool IsValid() const { return FDir.isValid(); }
    // An empty relative path gives the case's root itself. All of it is removed when the case goes
    // out of scope.
    QString Path(const QString &relative) const { return FDir.filePath(relative); }

    // "<root>", "<v6>" and "<v7>" stand for the case's folders.
    QString Expand(QString text) const
    {
        // The text is a copy, so it can be changed in place. "<v6>/Language.db" becomes the full
        // path of the case's source, which lets data rows name files before the case's folder
        // exists.
        return text.replace(QStringLiteral("<v6>"), Path(QStringLiteral("v6")))
            .replace(QStringLiteral("<v7>"), Path(QStringLiteral("v7")))
            .replace(QStringLiteral("<root>"), FDir.path());
    }
    // Goes through QString, so the text must be valid UTF-8; RunWithBytes replaces the
    // placeholders on the bytes instead.
    QByteArray Expand(const QByteArray &text) const { return Expand(QString::fromUtf8(text)).toUtf8(); }

    // The file on which the program looks for the server's lock, inside the case's own runtime
    // folder: a server really running on this machine does not disturb the tests.
    QString LockPath() const { return Path(QStringLiteral("run/Dravenholt - Velmora 7.lock")); }

    // The process's own home and XDG folders.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Drops every XDG variable of the session, also those not set again below, so that none
        // leads the program to folders outside the case. keys() returns a list of its own, so
        // removing while looping is allowed.
        for (const QString &name : environment.keys())
            if (name.startsWith(QLatin1String("XDG_")))
                environment.remove(name);
        environment.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), Path(QStringLiteral("etc")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
        return environment;
    }

    QStringList Expand(const QStringList &arguments) const
    {
        QStringList expanded;
        for (const QString &argument : arguments)
            expanded << Expand(argument);
        return expanded;
    }

    // The files of the version-7 folder (or another), each with its bytes;
    // sub-folders by their names.
    QMap<QString, QByteArray> Snapshot(const QString &relative = QStringLiteral("v7")) const
    {
        // Keyed by the path relative to the folder, so two snapshots are equal exactly when no
        // entry was added, removed or renamed and no file's bytes changed. Tests take one before a
        // run and one after it.
        QMap<QString, QByteArray> files;
        // Hidden and System are needed to see everything a run could leave behind: names that
        // begin with a dot, broken links and special files.
        QDirIterator it(Path(relative), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // A folder gets a fixed text for its value, so an empty folder left behind shows up as
            // a difference too.
            files.insert(QDir(Path(relative)).relativeFilePath(path),
                         QFileInfo(path).isDir() ? QByteArray("(folder)") : ReadAll(path));
        }
        return files;
    }

    // Runs the program with arguments given as bytes, which need not be UTF-8.
    TCliResult RunWithBytes(const QList<QByteArray> &arguments) const
    {
        // The placeholders are replaced on the bytes. A trip through QString would turn a byte
        // such as 0xFF into a replacement character, and the program would never see it.
        QList<QByteArray> expanded;
        for (const QByteArray &argument : arguments)
            expanded << QByteArray(argument)
                            .replace("<v6>", QFile::encodeName(Path(QStringLiteral("v6"))))
                            .replace("<v7>", QFile::encodeName(Path(QStringLiteral("v7"))))
                            .replace("<root>", QFile::encodeName(FDir.path()));
        // Made before the fork, so that the child only opens files, redirects its streams and runs
        // the program.
        TExecLists lists(expanded, Environment());
        // The streams go to files in the case's root, outside "v6" and "v7". Files need no reader
        // while the program runs, so waitpid can simply wait for the end.
        const QByteArray outPath = QFile::encodeName(Path(QStringLiteral("out.txt")));
        const QByteArray errPath = QFile::encodeName(Path(QStringLiteral("err.txt")));
        TCliResult result;
        const pid_t child = ::fork();
        if (child == 0) {
            // Standard input is the null device, so the program finds no terminal to ask on.
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // A failed redirection ends the child with 126, and a failed execve with 127. Neither
            // is a status the tests expect of the program, so such trouble shows as a wrong exit
            // code.
            if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
                ::_exit(126);
            lists.Exec();
        }
        int status = 0;
        // When the fork fails or a signal ends the child, the result keeps its exit code of -1 and
        // empty streams.
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return result;
        result.ExitCode = WEXITSTATUS(status);
        result.Out = ReadAll(QFile::decodeName(outPath));
        result.Err = ReadAll(QFile::decodeName(errPath));
        return result;
    }

    // The usual way to run the program: placeholders replaced, the case's environment, no terminal
    // on any stream. QProcess collects both outputs while it waits, so a long output cannot block
    // the program.
    TCliResult Run(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        // Without this the program would have an open pipe as its input; the null device gives it
        // an end of input at once.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(CLI_PATH), Expand(arguments));
        TCliResult result;
        // Two minutes at most. A program that is still running then, or that crashed, gives the
        // default result with -1.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.ExitCode = process.exitCode();
        result.Out = process.readAllStandardOutput();
        result.Err = process.readAllStandardError();
        return result;
    }

private:
    QTemporaryDir FDir;
};

void WriteSettings(const QString &path, const QByteArray &content)
{
    // Null stands for "no file", which tests use to reach the defaults; an empty non-null content
    // does write a file.
    if (content.isNull())
        return;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    WriteAll(path, content);
}

// A version-6 folder whose imports leave records out: system settings with two
// properties that version 7 does not have and a repeated one, language settings
// with a repeated key, and ring games with a repeated GameID and a record that
// the end of the file cuts off.
void WriteSkips(const TCliCase &folders)
{
    const QString language = folders.Path(QStringLiteral("v6/Language.db"));
    // The fixture's table has to go first: its primary key would refuse the repeated 'Welcome', so
    // the new one is made without a key.
    QVERIFY(QFile::remove(language));
    ExecSql(language, QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                                     "INSERT INTO Language VALUES ('Welcome', 'Hello', '', '', '', ''),"
                                     "('Bye', 'Goodbye', '', '', '', ''), ('Welcome', 'again', '', '', '', '');"));
    // The rowids follow the order of the values, and the tests quote them: 'AdminHash' is 2,
    // 'LoginChime' 3 and the repeated 'SiteName' 4. Only rowid 1 is left to be stored.
    ExecSql(folders.Path(QStringLiteral("v6/System.db")),
            QStringLiteral("CREATE TABLE Settings (Property, Value);"
                           "INSERT INTO Settings VALUES ('SiteName', 'Home'), ('AdminHash', 'h'),"
                           "('LoginChime', 'ding'), ('SiteName', 'again');"));
    WriteAll(folders.Path(QStringLiteral("v6/RingGames.xml")),
             "<RingGames>\r\n<RingGame>\r\n<GameID>A</GameID>\r\n</RingGame>\r\n<RingGame> <!-- copy -->\r\n<GameID>A</GameID>"
             "\r\n</RingGame>\r\n<RingGame>\r\n<GameID>B</GameID>\r\n");
}

// What the command line writes on its terminal, and how it ended.
struct TTerminalResult
{
    // Stays at -1 when the child could not be started or did not exit by itself.
    int ExitCode = -1;
    QByteArray Output; // all three streams, as the terminal got them
};

// Runs the command line with a pseudo-terminal of the given width as its
// standard input, output and error, or with standard error going to errFile
// when one is given; answer is typed once a question waits for it (at every
// question with answerEach).
TTerminalResult RunOnTerminal(const TCliCase &folders, const QStringList &arguments, int columns,
                              const QByteArray &term, const QByteArray &answer = {}, const QString &errFile = {},
                              bool answerEach = false)
{
    QProcessEnvironment environment = folders.Environment();
    // The case's environment takes TERM from the session; the row's value replaces it, as it
    // decides whether escape codes may be written.
    environment.insert(QStringLiteral("TERM"), QString::fromLatin1(term));
    QList<QByteArray> expanded;
    for (const QString &argument : folders.Expand(arguments))
        expanded << argument.toUtf8();
    TExecLists lists(expanded, environment);
    // Opened before the fork so that the child only has to duplicate it. O_CLOEXEC closes this
    // descriptor when the program starts, while the duplicate made on 2 does not carry the flag
    // and stays open.
    const int errFd = errFile.isEmpty() ? -1
                                        : ::open(QFile::encodeName(errFile).constData(),
                                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    TTerminalResult result;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    // The child gets the new terminal as its three standard streams and as its controlling
    // terminal; this process keeps the other end, from which it reads what is shown and to which
    // it types.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        // Only standard error leaves the terminal; input and output stay on it.
        if (errFd >= 0)
            ::dup2(errFd, 2);
        lists.Exec();
    }
    // This process has no use for its own copy once the child exists.
    if (errFd >= 0)
        ::close(errFd);
    if (child < 0)
        return result;
    // With no answer given, the question counts as answered from the start and nothing is ever
    // typed.
    bool answered = answer.isEmpty();
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        // The two minutes apply to each wait for output, not to the run as a whole, so a long
        // import that keeps reporting is not cut short. After a silence of that length the loop
        // ends, and closing the master hangs up the terminal.
        if (::poll(&ready, 1, 120000) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break; // EIO: the child closed the terminal
        // Holds the typed answer too, because the terminal echoes it: this is why the expected
        // screens show "[y/N] y".
        result.Output.append(buffer, got);
        // A prompt is the end of the output with no line break after it. The test is on everything
        // read so far, so it also holds when the prompt arrives in several pieces.
        if (!answered && result.Output.endsWith("[y/N] ")) {
            // With answerEach the flag stays false even after a complete write, so the next prompt
            // gets the same answer. Without it, one complete write ends the typing.
            answered = ::write(master, answer.constData(), std::size_t(answer.size())) == answer.size() && !answerEach;
        }
    }
    ::close(master);
    int status = 0;
    // A child ended by a signal leaves the exit code at -1.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    return result;
}

// The lines a terminal shows after the output: "\r" goes back to the start of
// the line, "ESC [ K" erases to its end, every other character overwrites the
// one under the cursor; spaces at the end of a line are not seen.
QStringList Screen(const QByteArray &output)
{
    // Plays the output character by character on one line with a cursor. "abc", "\r", "x" and the
    // erase code give "x": the x overwrites the a, and the code cuts what is right of the cursor.
    // Wrapping at the terminal's width is not played, so a long line stays one line.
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
            // The text stays until something overwrites it. A terminal sends "\r\n" for each line
            // break, and there the return alone changes nothing that is shown.
            column = 0;
        } else if (text.mid(i, 3) == QLatin1String("\x1b[K")) {
            line.truncate(column);
            // Skips two of the three characters of the code; the loop's own step takes the third.
            i += 2;
        } else {
            // The cursor never stands beyond the end of the line, so a character either replaces
            // one or is added at the end.
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
        }
    }
    // A last line without a line break still counts, provided it shows something.
    if (!line.isEmpty())
        lines << line;
    // A program may clear the rest of a line by writing spaces over it; on the screen that looks
    // the same as an erased line.
    for (QString &shown : lines)
        while (shown.endsWith(u' '))
            shown.chop(1);
    return lines;
}

// The progress lines that the output shows and then rewrites: the text after
// each "\r" that is not the end of a line, up to the next "\r" or "\n".
QStringList LiveLines(const QByteArray &output)
{
    QStringList live;
    const QStringList pieces = QString::fromUtf8(output).split(u'\r');
    // Starts at 1 because the first piece stands before any "\r". In "\rX: 50%\rX: 2 read\r\n" the
    // pieces after it are "X: 50%", "X: 2 read" and "\n", and only the first of these is a
    // progress line.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        QString piece = pieces[i].section(u'\n', 0, 0).remove(QStringLiteral("\x1b[K"));
        // A piece that begins with "\n" belongs to an ordinary line end. The percent sign tells a
        // progress line from the count line written in its place.
        if (!pieces[i].startsWith(u'\n') && piece.contains(u'%'))
            live << piece;
    }
    return live;
}

// A report as lines "<kind>: <field> <value>" of the fields of each import that
// ran, and "<kind>: <file or table>:<line or rowid> <reason> [<detail>]" for each
// record it left out ("part" after the place for a part of a record).
QStringList ReportLines(const QJsonObject &report)
{
    // Turns the nested report into flat lines, so that a test can compare all of it with one list
    // and a difference shows as a readable line. For each import the fields come first, then the
    // records left out, then the warnings.
    QStringList lines;
    for (const QJsonValue &value : report.value(QStringLiteral("imports")).toArray()) {
        const QJsonObject import = value.toObject();
        const QString kind = import.value(QStringLiteral("kind")).toString();
        // Kinds that were not selected are in the report too; leaving them out keeps the expected
        // lists to what a test asked for.
        if (import.value(QStringLiteral("result")).toString() == u"not selected")
            continue;
        // The order here fixes the order of the lines, whatever the order in the JSON. A member
        // that is absent gives no line, so the last three, which a dry run adds, do not appear for
        // a real run.
        for (const char *field : {"result", "read", "stored", "skipped", "sourceFound", "destinationExists",
                                  "wouldImport"}) {
            const QJsonValue member = import.value(QLatin1String(field));
            if (!member.isUndefined())
                lines << QStringLiteral("%1: %2 %3").arg(kind, QLatin1String(field), member.toVariant().toString());
        }
        for (const QJsonValue &skipped : import.value(QStringLiteral("skippedRecords")).toArray()) {
            const QJsonObject record = skipped.toObject();
            const bool inFile = record.contains(QStringLiteral("file"));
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

QJsonObject ReadReport(const QString &path)
{
    // Returns the object even when a check fails, since a function with a result cannot leave
    // through the usual macros: qFail marks the test as failed and the caller goes on.
    QJsonParseError error;
    const QByteArray json = ReadAll(path);
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Only a message, to show where the text breaks off. A file that is not JSON gives an empty
    // object.
    if (error.error != QJsonParseError::NoError)
        qWarning("%s: %s", qPrintable(path), qPrintable(error.errorString()));
    if (const QString mismatch = ReportSchemaMismatch(json); !mismatch.isEmpty())
        QTest::qFail(qPrintable(path + QStringLiteral(" does not match the report's schema: ") + mismatch), __FILE__,
                     __LINE__);
    return document.object();
}
}

// What the command line reports after importing the two rows of the fixture.
const QByteArray LanguageCounts("Language settings: 2 read, 2 stored, 0 skipped\n");

// Runs the real program and compares its exit status, its streams and the files it leaves.
// Functions ending in "_data" fill the table for the test of the same name, which runs once for
// each row. Each test function makes its own TCliCase, so no row sees files of another; what a
// test needs beyond the fixture it writes before the run.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out"); // a part of standard output; empty: nothing at all
        QTest::addColumn<QByteArray>("err"); // a part of standard error; empty: nothing at all

        // The test puts "--report" and its file before these arguments, so each row also shows
        // that the program does not get as far as writing a report.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("--only") << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("--source") << QByteArray();
        // The whole line is given here, while the row for "-V" looks only for the number.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("velmora7-import-cli 7.01\n")
                                   << QByteArray();
        QTest::newRow("-V") << QStringList{"-V"} << 0 << QByteArray("7.01") << QByteArray();
        QTest::newRow("unknown option") << QStringList{"-s", "<v6>", "-d", "<v7>", "--bogus"} << 2 << QByteArray()
                                        << QByteArray("bogus");
        QTest::newRow("unknown kind") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language,nosuchkind"} << 2
                                      << QByteArray() << QByteArray("nosuchkind");
        // "-s" has to stay the last argument, or the next one would be taken as its value.
        QTest::newRow("missing value") << QStringList{"-d", "<v7>", "-s"} << 2 << QByteArray() << QByteArray("-s");
        QTest::newRow("positional argument")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "extra"} << 2 << QByteArray() << QByteArray("extra");
        // The test has already given a complete "--report" in front; this second one, at the very
        // end, is the one without a file.
        QTest::newRow("--report without its file") << QStringList{"-s", "<v6>", "-d", "<v7>", "--report"} << 2
                                                   << QByteArray() << QByteArray("Missing value after '--report'.");
        QTest::newRow("a value after --dry-run")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--dry-run=yes"} << 2 << QByteArray()
            << QByteArray("Unexpected value after '--dry-run'.");
        QTest::newRow("an empty value after --yes")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--yes="} << 2 << QByteArray()
            << QByteArray("Unexpected value after '--yes'.");
        // The letters of a bundle are read one by one: "y" is known, and "Z" is named by itself,
        // not as part of "-yZq".
        QTest::newRow("an unknown option in a bundle")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-yZq"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Unknown option '-Z'.\n");
        // The value is not part of the name, so the message stops before "=all".
        QTest::newRow("an unknown long option with a value")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--overwrite=all"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Unknown option '--overwrite'.\n");
        // In "-ys" the "s" wants a value, but nothing follows it in the bundle or after it.
        QTest::newRow("a value missing at the end of a bundle")
            << QStringList{"-d", "<v7>", "-ys"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Missing value after '-s'.\n");
        // After "--" everything is a plain argument, even what looks like an option, and the
        // program takes no plain arguments.
        QTest::newRow("an option after --")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--", "-y"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Unexpected argument '-y'.\n");
        // Only Windows takes "/?" for the help.
        QTest::newRow("/?") << QStringList{"/?"} << 2 << QByteArray()
                            << QByteArray("velmora7-import-cli: Unexpected argument '/?'.\n");
        // The message lists the kinds in the order of the run. Both ways to give an empty list
        // below must lead to it.
        const QByteArray noKind("velmora7-import-cli: No kind of data after -o (--only); the kinds are: system,"
                                "language,accounts,notes,ring,tournaments,buddies,blacklist.\n");
        QTest::newRow("an empty list of kinds after =")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--only=", "-y"} << 2 << QByteArray() << noKind;
        // Commas with only blanks between them name no kind, so this is the same error as an empty
        // list, not an unknown kind.
        QTest::newRow("a list of kinds of commas and blanks")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", " , ,"} << 2 << QByteArray() << noKind;
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // A usage error, the help and the version write no report.
        const TCliResult result = folders.Run(QStringList{"--report", "<root>/report.json"} + arguments);
        // The report was asked for with a path that could be written, so its absence means that
        // the program ended before it began a run.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("report.json"))));
        QCOMPARE(result.ExitCode, exitCode);
        // An empty expectation is strict: nothing at all may be on the stream. Otherwise the text
        // only has to occur somewhere.
        if (out.isEmpty())
            QCOMPARE(result.Out, QByteArray());
        else
            QVERIFY2(result.Out.contains(out), result.Out.constData());
        if (err.isEmpty())
            QCOMPARE(result.Err, QByteArray());
        else
            QVERIFY2(result.Err.contains(err), result.Err.constData());
        // A usage error names the program, then where to read how it is used.
        if (exitCode == 2) {
            QVERIFY2(result.Err.startsWith("velmora7-import-cli: "), result.Err.constData());
            QVERIFY2(result.Err.endsWith(".\nTry 'velmora7-import-cli --help'.\n"),
                     result.Err.constData());
            // Two line breaks: the error is a single line and the hint is the other.
            QCOMPARE(result.Err.count('\n'), 2);
        }
        // Nothing was imported.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
    }

    // The checks that stop the run before any import: exit status 3, the box on
    // standard error, nothing on standard output.
    void stopped_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("serverRunning");
        QTest::addColumn<QByteArray>("err");
        // A lock of either kind on the server's lock file means it runs.
        QTest::newRow("server running with a shared lock")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>"} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");

        // Shared by the rows that reach the same folder in different ways: by equal text, through
        // a symbolic link and through a "." in the path.
        const QByteArray same("Error: Version 7 data folder cannot be the same as the version 6 data folder.\n");
        // Both folders are blank as well, so this row fixes the order of the checks: the running
        // server is reported first.
        QTest::newRow("server running, blank folders")
            << QStringList{"-s", "", "-d", " "} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");
        QTest::newRow("server running, --yes")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>"} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");
        // Blanks and tabs alone count as blank, as an empty text does.
        QTest::newRow("blank source") << QStringList{"-s", " \t ", "-d", "<v7>"} << false
                                      << QByteArray("Error: Data folder paths cannot be blank\n");
        QTest::newRow("blank destination") << QStringList{"-s", "<v6>", "-d", ""} << false
                                           << QByteArray("Error: Data folder paths cannot be blank\n");
        // The trailing slash and blank are ignored in the comparison, so the two texts name one
        // folder.
        QTest::newRow("same text") << QStringList{"-s", "<v6>", "-d", "<v6>/ "} << false << same;
        // The texts differ and only the link makes them one folder, so comparing the paths as text
        // would not be enough.
        QTest::newRow("same folder through a link")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/link-to-v6"} << false << same;
        QTest::newRow("same folder through a dot")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/./v6"} << false << same;
        QTest::newRow("missing source") << QStringList{"-y", "-s", "<root>/absent", "-d", "<v7>"} << false
                                        << QByteArray("Error: Version 6 data folder does not exist:\n<root>/absent\n");
        // An empty value is the option's, not the next argument.
        QTest::newRow("an empty value after =")
            << QStringList{"-s", "<v6>", "--dest=", "-o", "language"} << false
            << QByteArray("Error: Data folder paths cannot be blank\n");
        // The folder was given with a slash at its end and is shown without it. Declining stops
        // the run with status 3, and the test checks that not even the parent "new" was made.
        QTest::newRow("missing destination declined")
            << QStringList{"-s", "<v6>", "-d", "<root>/new/v7/"} << false
            << QByteArray("Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                          "Would you like to create it now? No (standard input is not a terminal)\n"
                          "(standard input is not a terminal: answered No; use --yes to create it)\n");
        // "<root>/file" is an ordinary file, so no folder can be made below it. The question is
        // answered by "--yes", and the failure comes after it.
        QTest::newRow("destination cannot be created")
            << QStringList{"--yes", "-s", "<v6>", "-d", "<root>/file/v7"} << false
            << QByteArray("Version 7 data folder does not exist:\n<root>/file/v7\n\n"
                          "Would you like to create it now? Yes (--yes)\n"
                          "Error creating folder path:\n<root>/file/v7\n");
    }

    void stopped()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, serverRunning);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // The link and the file are made for every row, though only some name them; rows that do
        // not are not affected.
        QVERIFY(QFile::link(folders.Path(QStringLiteral("v6")), folders.Path(QStringLiteral("link-to-v6"))));
        WriteAll(folders.Path(QStringLiteral("file")), "not a folder\n");
        // Kept to show after the run that the source was only read.
        const QByteArray source = ReadAll(folders.Path(QStringLiteral("v6/Language.db")));
        // Opening creates the lock file, so it exists in every row. Where the server is not to run
        // it is merely not locked, which shows that the lock counts and not the file. The lock
        // lasts until this object closes the file at the end of the test.
        TServerLock server(folders.LockPath());
        if (serverRunning)
            QVERIFY(server.Lock(QByteArray(QTest::currentDataTag()).contains("shared") ? LOCK_SH : LOCK_EX));

        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 3);
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
        // No parent folder may be left from a destination that was declined.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("new"))));
        // The source folder holds nothing but its database: reading it must not leave a journal or
        // another file of SQLite beside it.
        QCOMPARE(QDir(folders.Path(QStringLiteral("v6"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"Language.db"});
        QCOMPARE(ReadAll(folders.Path(QStringLiteral("v6/Language.db"))), source);
    }

    // A folder argument holding bytes that are not UTF-8 is refused, with the
    // bytes shown, in every form the option takes; a byte sequence that stands
    // for such bytes on the way through the option parser is taken as itself.
    // Such bytes in an unknown option or argument are shown so too.
    void argumentsThatAreNotUtf8_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("err");

        // Put after the folder arguments in the rows that use it, so that a complete command line
        // is given and the folder is all that is wrong.
        const QList<QByteArray> language{"-o", "language"};
        // The path follows on a line of its own, with each byte that is not valid text written as
        // a backslash, "x" and two hex digits.
        const QByteArray invalid("Error: Data folder path is not valid UTF-8 text:\n");
        QTest::newRow("-s DIR") << QList<QByteArray>{"-s", "<v6>\xFF", "-d", "<v7>"} + language
                                << invalid + "<v6>\\xFF\n";
        // The value is attached to the option. 0xC3 would begin a character of two bytes, but the
        // argument ends there, so it is shown as a byte.
        QTest::newRow("-sDIR") << QList<QByteArray>{"-s<v6>\xC3", "-d", "<v7>"} + language
                               << invalid + "<v6>\\xC3\n";
        // "\xC3\xA9" is a valid character and stays as it is in the message; only the lone "\xE9"
        // after it is written out.
        QTest::newRow("--dest=DIR") << QList<QByteArray>{"-s", "<v6>", "--dest=<root>/caf\xC3\xA9-\xE9"} + language
                                    << invalid + QByteArray("<root>/caf\xC3\xA9-\\xE9\n");
        // These three bytes follow the pattern of UTF-8 but would give U+DC80, half of a surrogate
        // pair, which UTF-8 does not allow. Each of them is shown as itself.
        QTest::newRow("bytes of an encoded surrogate")
            << QList<QByteArray>{"-yd", "<v7>/\xED\xB2\x80", "-s<v6>"} + language << invalid + "<v7>/\\xED\\xB2\\x80\n";
        // The value "=1" is left out of the message, as it is for an unknown option in plain text.
        QTest::newRow("an unknown option")
            << QList<QByteArray>{"-s", "<v6>", "-d", "<v7>", "--caf\xE9=1"}
            << QByteArray("velmora7-import-cli: Unknown option '--caf\\xE9'.\n"
                          "Try 'velmora7-import-cli --help'.\n");
        QTest::newRow("an argument") << QList<QByteArray>{"-s", "<v6>", "-d", "<v7>", "\xFF\xFE"}
                                     << QByteArray("velmora7-import-cli: Unexpected argument '\\xFF\\xFE'.\n"
                                                   "Try 'velmora7-import-cli --help'.\n");
    }

    void argumentsThatAreNotUtf8()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // These arguments cannot pass through a QStringList without being changed, hence the run
        // with bytes.
        const TCliResult result = folders.RunWithBytes(arguments);
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, QByteArray());
        // Status 2, as for a wrong command line, and not the 3 of the checks on folders: the
        // argument itself is refused.
        QCOMPARE(result.ExitCode, 2);
        QCOMPARE(FolderEntries(folders.Path(QStringLiteral("v7"))), QStringList());
    }

    // One run at a time per destination folder: a run that finds it locked by
    // another is refused before any import.
    void anotherRunHoldsTheDestination()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // The lock is on the folder itself, opened as a directory, so it needs no lock file that
        // would stay behind in the data folder.
        const int fd = ::open(QFile::encodeName(folders.Path(QStringLiteral("v7"))).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // This process stands for the other run. flock belongs to the open descriptor, so the
        // program, which opens the folder anew, finds it locked.
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
        // The slash at the end does not make it another folder, and the message shows the path
        // without it.
        const TCliResult result = folders.Run({"-y", "-s", "<v6>", "-d", "<v7>/"});
        ::close(fd);
        QCOMPARE(result.Err,
                 folders.Expand(QByteArray("Error: Another import into this version 7 data folder is running:\n<v7>\n")));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 3);
        // The refusal comes before anything is written, so the destination is still empty.
        QCOMPARE(FolderEntries(folders.Path(QStringLiteral("v7"))), QStringList());
    }

    // The server's lock file is only ever tested: when something other than a
    // regular file stands in its place (a pipe would block a plain open), the
    // server is taken not to run.
    void serverLockThatIsNotAFile()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // The pipe has the exact name of the server's lock file and nobody at its other end, so a
        // plain open for reading would wait for ever.
        QCOMPARE(::mkfifo(QFile::encodeName(folders.LockPath()).constData(), 0600), 0);
        const TCliResult result = folders.Run({"-s", "<v6>", "-d", "<v7>", "-o", "language"});
        QCOMPARE(result.Out, QByteArray("Language settings imported\n"));
        QCOMPARE(result.ExitCode, 0);
    }

    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // null: not compared
        QTest::addColumn<QString>("dest");   // where Language.db is expected; empty: nowhere

        QTest::newRow("language") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << 0
                                  << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        QTest::newRow("long options, blanks and trailing slashes")
            << QStringList{"--source", " <v6>/ ", "--dest=<v7>/", "--only", "language"} << 0
            << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        // In "-yqs<v6>" the letters y and q are flags, and s takes the rest as its value. The
        // expected error output is empty but not null, so it is compared: with "-q" there is no
        // count line.
        QTest::newRow("bundled flags, values attached, and -- at the end")
            << QStringList{"-yqs<v6>", "-d<v7>", "-olanguage", "--"} << 0 << QByteArray("Language settings imported\n")
            << QByteArray("") << "<v7>";
        // The first source does not exist and is never looked at, because the later one replaces
        // it, whichever form of the option is used.
        QTest::newRow("the last of a folder given twice")
            << QStringList{"-s", "<root>/absent", "--source=<v6>", "-d", "<v7>", "-o", "language"} << 0
            << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        // Unlike the folders, a repeated "-o" adds to the selection. The status is 1 because the
        // fixture has no Blacklist.xml.
        QTest::newRow("the kinds of -o given twice add up")
            << QStringList{"-o", "blacklist", "-s", "<v6>", "-d", "<v7>", "--only", "language"} << 1
            << QByteArray("Language settings imported\nBlacklist settings NOT found/imported\n") << QByteArray()
            << "<v7>";
        // Two folders are missing, "new" and "v7" in it, and both are made. The question and its
        // answer are still told before the count line.
        QTest::newRow("destination created with --yes")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/new/v7", "-o", "language"} << 0
            << QByteArray("Language settings imported\n")
            << QByteArray("Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                          "Would you like to create it now? Yes (--yes)\n")
                   + LanguageCounts
            << "<root>/new/v7";
        // Status 1 although Language.db was imported: the other seven kinds have no source in the
        // fixture.
        QTest::newRow("all eight by default") << QStringList{"-s", "<v6>", "-d", "<v7>"} << 1 << AllEightSummary
                                              << QByteArray() << "<v7>";
        // The list names the blacklist first, but the run keeps its own order, and the summary
        // follows the run.
        QTest::newRow("two kinds, in the order of the run")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "blacklist,language"} << 1
            << QByteArray("Language settings imported\nBlacklist settings NOT found/imported\n") << QByteArray()
            << "<v7>";
        // An empty list (an empty variable in a script) is no selection of nothing.
        QTest::newRow("none selected") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", ""} << 2 << QByteArray()
                                       << QByteArray("velmora7-import-cli: No kind of data after -o (--only); the "
                                                     "kinds are: system,language,accounts,notes,ring,tournaments,"
                                                     "buddies,blacklist.\n"
                                                     "Try 'velmora7-import-cli --help'.\n")
                                       << "";
    }

    void run()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QString, dest);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const TCliResult result = folders.Run(arguments);
        // A null expectation skips the comparison; an empty one demands that nothing was written.
        if (!err.isNull())
            QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        if (dest.isEmpty()) {
            QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
        } else {
            const QString database = folders.Expand(dest) + QStringLiteral("/Language.db");
            // Reads the new database itself, so the test does not rely on what the program says it
            // did. Ordering by the first column puts 'Bye' before 'Welcome', as in ImportedRows.
            QCOMPARE(QueryRows(database, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        }
    }

    void overwrite_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");

        // Without a terminal the question is answered No. That is no error: the run goes on to its
        // end and reports with status 1 that something was not imported.
        QTest::newRow("declined") << false << 1 << QByteArray("Language settings NOT imported\n");
        QTest::newRow("--yes") << true << 0 << QByteArray("Language settings imported\n");
    }

    void overwrite()
    {
        QFETCH(bool, yes);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const QString existing = folders.Path(QStringLiteral("v7/Language.db"));
        // A table with one column and the row 'mine': neither could come from the import, so what
        // is found afterwards tells which file it is.
        ExecSql(existing, QStringLiteral("CREATE TABLE Language (Property TEXT); INSERT INTO Language VALUES ('mine');"));
        // A kept file is compared byte for byte, so even a write that left its rows alone would be
        // noticed.
        const QByteArray before = ReadAll(existing);
        QStringList arguments{"-s", "<v6>", "-d", "<v7>", "-o", "language"};
        if (yes)
            arguments << QStringLiteral("--yes");

        const TCliResult result = folders.Run(arguments);
        // The question is the same in both rows. The answer follows on its line with the reason
        // for it; a count line appears only when the import went ahead.
        QCOMPARE(result.Err, QByteArray("WARNING: Language.db database file already exists in destination "
                                        "folder. Do you want to overwrite it?")
                                 + (yes ? " Yes (--yes)\n" + LanguageCounts
                                        : QByteArray(" No (standard input is not a terminal)\n"
                                                     "(standard input is not a terminal: answered No; use --yes to "
                                                     "replace)\n")));
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        if (yes)
            QCOMPARE(QueryRows(existing, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        else
            QCOMPARE(ReadAll(existing), before);
    }

    // An error in the copy phase ends the run: exit status 4, no summary. The
    // error says which import met it, and in which file.
    void errorEndsRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onlyLine"); // the error is all of standard error
        QTest::addColumn<QByteArray>("out"); // what was done, and what was not

        // Names the file that was to be made and says that it was not, as the run ends without the
        // usual summary.
        const QByteArray failed("Language settings failed: its version 7 file Language.db was not created\n");
        QTest::newRow("language") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << true << failed;
        // The system settings come before the failure and were merely not found, so they keep
        // their usual line; the six kinds after the language settings are listed as not run.
        QTest::newRow("all eight") << QStringList{"-s", "<v6>", "-d", "<v7>"} << false
                                   << "System settings NOT imported\n" + failed
                                          + "Accounts not run\nPlayer notes not run\nRing games not run\n"
                                            "Tournaments not run\nBuddy lists not run\nBlacklist not run\n";
        // A dry run meets the same error when it reads the source. Its first line, which says that
        // nothing was imported, still comes before the rest.
        QTest::newRow("a dry run") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language,ring", "-n"} << true
                                   << "Dry run: nothing was imported; the version 7 data folder is as it was.\n"
                                          + failed + "Ring games not run\n";
    }

    void errorEndsRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onlyLine);
        QFETCH(QByteArray, out);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const QString source = folders.Path(QStringLiteral("v6/Language.db"));
        QVERIFY(QFile::remove(source));
        // A valid database without the table the import reads: the file is found and opened, and
        // the error comes from the query.
        ExecSql(source, QStringLiteral("CREATE TABLE Other (x);"));

        const TCliResult result = folders.Run(arguments + QStringList{"--report", "<root>/report.json"});
        // The report is written all the same, with the error and where it happened.
        const QJsonObject report = ReadReport(folders.Path(QStringLiteral("report.json")));
        QCOMPARE(report.value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
        QCOMPARE(report.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(),
                 QStringLiteral("SQLite3 error: no such table: Language"));
        // The context names the import and its source file, the two things the error's own text
        // does not tell.
        QCOMPARE(report.value(QStringLiteral("error")).toObject().value(QStringLiteral("context")).toString(),
                 folders.Expand(QStringLiteral("While importing Language settings from:\n<v6>/Language.db")));
        QVERIFY(ReportLines(report).contains(QStringLiteral("language: result failed")));
        // The report's entry of the kind that failed says why.
        QCOMPARE(report.value(QStringLiteral("imports")).toArray().at(1).toObject().value(QStringLiteral("message")),
                 QJsonValue(QStringLiteral("SQLite3 error: no such table: Language")));
        // The same message and context as in the report, but with "Error: " in front and a full
        // stop after the message.
        const QByteArray line = folders.Expand(QByteArray("Error: SQLite3 error: no such table: Language.\n"
                                                          "While importing Language settings from:\n"
                                                          "<v6>/Language.db\n"));
        // In a run of all kinds other lines come first, so there the error only has to be the end
        // of standard error.
        if (onlyLine)
            QCOMPARE(result.Err, line);
        else
            QVERIFY2(result.Err.endsWith(line), result.Err.constData());
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, 4);
    }

    // Without -s or -d the folders come from the settings files, or the defaults.
    void defaults_data()
    {
        QTest::addColumn<QByteArray>("user");    // Velmora 6.conf; null: no file
        QTest::addColumn<QByteArray>("machine"); // Velmora 7.conf; null: no file
        QTest::addColumn<bool>("dataHomeSource"); // a Language.db in "<data home>/Velmora 6"
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QStringList language{"-o", "language"};
        const QByteArray imported("Language settings imported\n");
        // The settings are read with types, and a folder must be a single text. This ends with
        // status 4, as a failure, and not with the 3 of a check.
        const QByteArray invalid("Error: Invalid data type for 'DataFolder'\n");
        // Here the keys stand under "[General]"; the rows below leave the heading out, and both
        // forms must work.
        QTest::newRow("both from the settings files")
            << QByteArray("[General]\nDataFolder=<v6>/\n") << QByteArray("[General]\nDataFolder=<v7>\n") << false
            << language << 0 << imported << LanguageCounts;
        // A null user file means that none exists, so the source falls back to the folder in the
        // data home.
        QTest::newRow("source from the data home")
            << QByteArray() << QByteArray("DataFolder=<v7>/\n") << true << language << 0 << imported << LanguageCounts;
        // The user file exists but does not have the key. That is the same as no setting, and not
        // an empty one.
        QTest::newRow("source from the data home, key missing")
            << QByteArray("Other=<v6>\n") << QByteArray("DataFolder=<v7>/\n") << true << language << 0 << imported
            << LanguageCounts;
        // Both settings files hold values that would end the run with an error. It succeeds, so a
        // setting is not examined when its option is given.
        QTest::newRow("options before the settings files")
            << QByteArray("DataFolder=a, b\n") << QByteArray("DataFolder=@ByteArray(x)\n") << false
            << QStringList{"-o", "language", "-s", "<v6>", "-d", "<v7>"} << 0 << imported << LanguageCounts;
        // The key is there with an empty value: it is used as it is and refused as blank, with no
        // fall back to the data home.
        QTest::newRow("empty value") << QByteArray("DataFolder=\n") << QByteArray("DataFolder=<v7>\n") << false
                                     << language << 3 << QByteArray()
                                     << QByteArray("Error: Data folder paths cannot be blank\n");
        // QSettings reads a value with an unquoted comma as a list, so "a, b" is not a text.
        QTest::newRow("list in the user file")
            << QByteArray("DataFolder=a, b\n") << QByteArray("DataFolder=<v7>\n") << false << language << 4
            << QByteArray() << invalid;
        QTest::newRow("byte array in the machine file")
            << QByteArray() << QByteArray("DataFolder=@ByteArray(<v7>)\n") << false
            << QStringList{"-o", "language", "-s", "<v6>"} << 4 << QByteArray() << invalid;
        // This default lies outside the case's folders. On a machine that has it the result would
        // differ, so the row exists only where the folder does not.
        if (!QFileInfo::exists(QStringLiteral("/var/lib/Dravenholt"))) {
            QTest::newRow("machine default declined")
                << QByteArray() << QByteArray() << false << QStringList{"-o", "language", "-s", "<v6>"} << 3
                << QByteArray()
                << QByteArray("Version 7 data folder does not exist:\n/var/lib/Dravenholt/Velmora 7\n\n"
                              "Would you like to create it now? No (standard input is not a terminal)\n"
                              "(standard input is not a terminal: answered No; use --yes to create it)\n");
        }
    }

    void defaults()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, machine);
        QFETCH(bool, dataHomeSource);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // Null has to be tested before Expand is called, because null and empty mean different
        // things here and the conversion there and back is not meant to carry that difference.
        WriteSettings(folders.Path(QStringLiteral("config/Dravenholt/Velmora 6.conf")),
                      user.isNull() ? user : folders.Expand(user));
        WriteSettings(folders.Path(QStringLiteral("etc/Dravenholt/Velmora 7.conf")),
                      machine.isNull() ? machine : folders.Expand(machine));
        if (dataHomeSource) {
            // The folder of the default; version-6 folder named by no setting is left empty.
            QVERIFY(QDir().mkpath(folders.Path(QStringLiteral("data/Velmora 6"))));
            // Moved, not copied: "v6" is then without a database, so a successful import can only
            // have read the one in the data home.
            QVERIFY(QFile::rename(folders.Path(QStringLiteral("v6/Language.db")),
                                  folders.Path(QStringLiteral("data/Velmora 6/Language.db"))));
        }

        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, err);
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        const QString imported = folders.Path(QStringLiteral("v7/Language.db"));
        if (exitCode == 0)
            QCOMPARE(QueryRows(imported, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        else
            QVERIFY(!QFileInfo::exists(imported));
    }

    // The help tells every option, every kind of the run table with its files,
    // every exit status, where the default folders come from on Linux, and two
    // examples that run as they are written; the manual page tells every option.
    void help()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        const TCliResult result = folders.Run({"--help"});
        QCOMPARE(result.ExitCode, 0);
        QCOMPARE(result.Err, QByteArray());
        const QString help = QString::fromUtf8(result.Out);
        QVERIFY(help.startsWith(QLatin1String("Usage: velmora7-import-cli [options]\n")));
        for (const char *option : {"-s, --source <DIR>", "-d, --dest <DIR>", "-o, --only <KINDS>", "-y, --yes",
                                   "-n, --dry-run", "-q, --quiet", "-v, --verbose", "--report <FILE>", "-h, --help",
                                   "-V, --version"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        // Goes through the run table itself, so a kind added there must appear in the help with
        // its label and files. The number of blanks between the columns is left open; the names
        // are escaped because their dots would match any character.
        for (const TImportKind &row : RunTable) {
            const QRegularExpression line(QStringLiteral("\n  %1 +%2 +%3 -> %4\n")
                                              .arg(QRegularExpression::escape(ToQ(row.Kind())),
                                                   QRegularExpression::escape(ToQ(row.Label())),
                                                   QRegularExpression::escape(ToQ(row.Frame->SourceFile)),
                                                   QRegularExpression::escape(ToQ(row.Frame->DestFile))));
            QVERIFY2(line.match(help).hasMatch(), qPrintable(ToQ(row.Kind())));
        }
        // The line break and the two blanks in front tie each number to the start of a line in the
        // list, so a digit elsewhere in the help does not count.
        for (const char *status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 ", "\n  128+n "})
            QVERIFY2(help.contains(QLatin1String(status)), status);
        for (const char *place : {"$XDG_CONFIG_HOME/Dravenholt/Velmora 6.conf", "$XDG_DATA_HOME/Velmora 6/",
                                  "Dravenholt/Velmora 7.conf", "$XDG_CONFIG_DIRS", "/var/lib/Dravenholt/Velmora 7/",
                                  "Dravenholt - Velmora 7.lock", "$XDG_RUNTIME_DIR"})
            QVERIFY2(help.contains(QLatin1String(place)), place);
        // The registry is where Windows keeps settings; its names have no place in the help on
        // Linux.
        QVERIFY(!help.contains(QLatin1String("HKEY_")));
        // Every line fits a terminal of 80 columns without wrapping.
        for (const QString &line : help.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));

        // The examples, with the case's folders for theirs, are no usage errors.
        const QStringList examples = help.section(QStringLiteral("\nExamples:\n"), 1)
                                         .split(u'\n')
                                         .filter(QRegularExpression(QStringLiteral("^    velmora7-import-cli ")));
        QCOMPARE(examples.size(), 2);
        for (const QString &example : examples) {
            // Split at single blanks, without the quoting rules of a shell, so an example with a
            // quoted blank would be taken apart wrongly. The first word, the program's name, is
            // dropped.
            QStringList arguments = example.trimmed().split(u' ').mid(1);
            // The folders and the report's name in the examples are written out here: when the
            // help changes them, these three must change too, or the example runs on folders
            // outside the case.
            arguments.replaceInStrings(QStringLiteral("/srv/velmora6"), QStringLiteral("<v6>"))
                .replaceInStrings(QStringLiteral("/srv/velmora7"), QStringLiteral("<v7>"))
                .replaceInStrings(QStringLiteral("run.json"), QStringLiteral("<root>/run.json"));
            const TCliResult run = folders.Run(arguments);
            // A usage error would give 2. Status 1, something not imported, and 3, stopped before
            // the imports, both mean that the command line itself was accepted.
            QVERIFY2(run.ExitCode == 1 || run.ExitCode == 3, qPrintable(example + u'\n' + QString::fromUtf8(run.Err)));
        }

        // The page is found from the path of this source file, so the test needs the source tree
        // in place. Backslashes are removed because a manual page writes a hyphen as "\-".
        const QString manual =
            QString::fromUtf8(ReadAll(QFileInfo(QStringLiteral(__FILE__))
                                          .dir()
                                          .filePath(QStringLiteral("../../app/cli/velmora7-import-cli.1.in"))))
                .remove(u'\\');
        QVERIFY(!manual.isEmpty());
        const QRegularExpression longOption(QStringLiteral("--[a-z-]+"));
        // Takes the options from the help's own text, so an option added there is looked for in
        // the manual without a change here.
        for (auto it = longOption.globalMatch(help); it.hasNext();) {
            const QString option = it.next().captured();
            QVERIFY2(manual.contains(option), qPrintable(option));
        }
    }

    // After each import, its count line on standard error with the reasons of
    // what it left out and, without --report, how to list them; warnings on lines
    // of their own, before it. --quiet leaves the count lines out and keeps the
    // warnings about the data, the questions and the summary. In a pipe, never a
    // "\r" or an escape code.
    void countLines_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("languageExists"); // a version-7 Language.db, kept
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QByteArray warning("Warning: Ring games: The file RingGames.xml ends inside a record (line 8), which "
                                 "was dropped.\n");
        // The numbers add up: 1 stored and 3 skipped are the 4 read. With more than one reason,
        // each has its own count.
        const QByteArray system("System settings: 4 read, 1 stored, 3 skipped (property not used by version 7: 2, "
                                "duplicate key: 1)");
        // With a single reason no count follows it, since it would repeat the number of skipped
        // records.
        const QByteArray language("Language settings: 3 read, 2 stored, 1 skipped (duplicate key)");
        // One record is stored, one repeats its key and one is cut off, which makes the 3 read.
        // The comment beside a tag is only part of a record, so it is told after them and not
        // counted among them.
        const QByteArray ring("Ring games: 3 read, 1 stored, 2 skipped (duplicate key: 1, cut off by the end of the "
                              "file: 1), 1 part of a record left out");
        const QByteArray hint(" (use --report FILE to list them)\n");
        // No row has a Blacklist.xml, so the last line never changes and every run ends with
        // status 1.
        const QByteArray imported("System settings imported\nLanguage settings imported\n"
                                  "Ring game settings imported\nBlacklist settings NOT found/imported\n");
        const QByteArray kept("System settings imported\nLanguage settings NOT imported\n"
                              "Ring game settings imported\nBlacklist settings NOT found/imported\n");
        // Ends with the two lines that replace an answer: the reason for the No and how to get a
        // Yes.
        const QByteArray question("WARNING: Language.db database file already exists in destination "
                                  "folder. Do you want to overwrite it? No (standard input is not a terminal)\n"
                                  "(standard input is not a terminal: answered No; use --yes to replace)\n");

        QTest::newRow("count lines") << QStringList{} << false << imported
                                     << system + hint + language + hint + warning + ring + hint;
        // When a report is asked for, the hint to use one is left out and the count line ends
        // there.
        QTest::newRow("--report: no hint") << QStringList{"--report", "<root>/report.json"} << false << imported
                                           << system + '\n' + language + '\n' + warning + ring + '\n';
        QTest::newRow("--quiet") << QStringList{"--quiet"} << false << imported << warning;
        QTest::newRow("-q with --report") << QStringList{"-q", "--report", "<root>/report.json"} << false << imported
                                          << warning;
        // The question stands where the language settings' count line would be: an import that is
        // declined counts nothing.
        QTest::newRow("a file kept") << QStringList{} << true << kept
                                     << system + hint + question + warning + ring + hint;
        // "--quiet" leaves out the count lines, but a question that was answered No is still told.
        QTest::newRow("a file kept, --quiet") << QStringList{"-q"} << true << kept << question + warning;
        // A run with -q -y that imports what it can writes only its summary and
        // the warnings: the questions --yes answers are not told.
        QTest::newRow("a file replaced, -q -y") << QStringList{"-q", "-y"} << true << imported << warning;
    }

    void countLines()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, languageExists);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteSkips(folders);
        // The table differs from the one imported, but here the file's being there is enough to
        // bring up the question.
        if (languageExists)
            ExecSql(folders.Path(QStringLiteral("v7/Language.db")), QStringLiteral("CREATE TABLE Old (x);"));
        const TCliResult result =
            folders.Run(QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "system,language,ring,blacklist"} + options);
        // The whole stream is compared, so a "\r" or an escape code anywhere in it would fail the
        // test.
        QCOMPARE(result.Err, err);
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, 1);
    }

    // --verbose tells each record left out as it is met, before the count line.
    void verbose()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteSkips(folders);
        const TCliResult result = folders.Run({"-s", "<v6>", "-d", "<v7>", "-o", "system,ring", "-yv"});
        // Both imports are made, but the ring games give a warning, which turns 0 into 5. In
        // countLines, where the blacklist is missing as well, the same warning leaves the status
        // at 1.
        QCOMPARE(result.ExitCode, 5);
        // The records come in the order of their rowids, each with its reason and then the
        // property, and the count line follows them.
        const QByteArray system("System settings: left out: Settings rowid 2: property not used by version 7 (AdminHash)\n"
                                "System settings: left out: Settings rowid 3: property not used by version 7 (LoginChime)\n"
                                "System settings: left out: Settings rowid 4: duplicate key (SiteName)\n"
                                "System settings: 4 read, 1 stored, 3 skipped");
        QVERIFY2(result.Err.startsWith(system), result.Err.constData());
        QVERIFY2(result.Err.contains("Ring games: part of a record left out: RingGames.xml line 5: text beside "
                                     "<RingGame> on its line, not read (<RingGame> <!-- copy -->)\n"
                                     "Ring games: left out: RingGames.xml line 5: duplicate key (A)\n"
                                     "Ring games: left out: RingGames.xml line 8: cut off by the end of the file (B)\n"),
                 result.Err.constData());
    }

    // Output that cannot be written (a full disk, /dev/full) ends with a
    // message and status 4, as the system's tools end: the help as a run.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("a run") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language", "-y"};
    }
    void outputThatCannotBeWritten()
    {
        QFETCH(QStringList, arguments);
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // A system without this device cannot show the failure, so the row is skipped there and
        // not passed.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        QProcess process;
        process.setProcessEnvironment(folders.Environment());
        process.setStandardInputFile(QProcess::nullDevice());
        // Every write to this device fails as on a full disk. The process is set up here because
        // Run captures standard output and so could not send it elsewhere.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(CLI_PATH), folders.Expand(arguments));
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 4);
        // Only the end is compared, since an import writes its count line to standard error before
        // the summary fails.
        QVERIFY(process.readAllStandardError().endsWith("velmora7-import-cli: Cannot write to standard output.\n"));
    }

    // The report names every record left out: the table and rowid, or the file
    // and the line of the record's opening tag; the reason; the key or the
    // property. Parts of records left out are there too, and the warnings.
    void report()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteSkips(folders);
        const TCliResult result = folders.Run(
            {"-s", "<v6>/", "-d", "<v7>", "-o", "system,language,ring,blacklist", "--report", "<root>/report.json"});
        QCOMPARE(result.ExitCode, 1);

        const QJsonObject report = ReadReport(folders.Path(QStringLiteral("report.json")));
        QCOMPARE(report.value(QStringLiteral("program")).toString(), QStringLiteral("velmora7-import-cli 7.01"));
        // The folder appears as it was typed, with its slash at the end.
        QCOMPARE(report.value(QStringLiteral("source")).toString(), folders.Expand(QStringLiteral("<v6>/")));
        QCOMPARE(report.value(QStringLiteral("destination")).toString(), folders.Expand(QStringLiteral("<v7>")));
        QCOMPARE(report.value(QStringLiteral("dryRun")), QJsonValue(false));
        // Every kind ran, and the ring games warned that their file was cut off.
        QCOMPARE(report.value(QStringLiteral("outcome")).toString(), QStringLiteral("completed with warnings"));
        // isNull is false for a member that is absent, so this demands an "error" that is there
        // and holds null.
        QVERIFY(report.value(QStringLiteral("error")).isNull());
        const QJsonArray imports = report.value(QStringLiteral("imports")).toArray();
        // The report lists every kind of the run table, selected or not, in the table's order;
        // this is why place 3 can be taken for the notes.
        QCOMPARE(imports.size(), qsizetype(RunTable.size()));
        const QJsonObject notes = imports.at(3).toObject();
        QCOMPARE(notes.value(QStringLiteral("kind")).toString(), QStringLiteral("notes"));
        QCOMPARE(notes.value(QStringLiteral("label")).toString(), QStringLiteral("Player notes"));
        QCOMPARE(notes.value(QStringLiteral("sourceFile")).toString(), QStringLiteral("PlayerNotes.db"));
        // The one checked here because its two names differ: PlayerNotes.db is read and
        // PlayerData.db is written.
        QCOMPARE(notes.value(QStringLiteral("destinationFile")).toString(), QStringLiteral("PlayerData.db"));
        QCOMPARE(notes.value(QStringLiteral("result")).toString(), QStringLiteral("not selected"));

        QCOMPARE(ReportLines(report),
                 QStringList({"system: result imported", "system: read 4", "system: stored 1", "system: skipped 3",
                              "system: Settings:2 property not used by version 7 [AdminHash]",
                              "system: Settings:3 property not used by version 7 [LoginChime]",
                              "system: Settings:4 duplicate key [SiteName]", "language: result imported",
                              "language: read 3", "language: stored 2", "language: skipped 1",
                              "language: Language:3 duplicate key [Welcome]", "ring: result imported",
                              "ring: read 3", "ring: stored 1", "ring: skipped 2",
                              "ring: RingGames.xml:5 part text beside <RingGame> on its line, not read "
                              "[<RingGame> <!-- copy -->]",
                              "ring: RingGames.xml:5 duplicate key [A]",
                              "ring: RingGames.xml:8 cut off by the end of the file [B]",
                              "ring: warning The file RingGames.xml ends inside a record (line 8), which was dropped.",
                              "blacklist: result not imported"}));
    }

    // The report is written whenever the run began, even when it stopped before
    // any import or an error ended it; a report that cannot be written is an
    // error before the run.
    void reportOfARunThatImportedNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("machineSettings"); // Velmora 7.conf
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QString>("outcome"); // empty: no report

        QTest::newRow("stopped before any import")
            << QStringList{"-y", "-s", "<root>/absent", "-d", "<v7>", "--report", "<root>/report.json"} << QByteArray()
            << 3
            << QByteArray("Error: Version 6 data folder does not exist:\n<root>/absent\n") << "stopped";
        // No "-d" is given, so the destination has to come from the machine's settings file, where
        // the value is a list. The run has begun by then, so a report of the failure is written.
        QTest::newRow("a default folder that cannot be read")
            << QStringList{"-y", "-s", "<v6>", "--report", "<root>/report.json"} << QByteArray("DataFolder=a, b\n")
            << 4
            << QByteArray("Error: Invalid data type for 'DataFolder'\n") << "failed";
        // The report's folder is missing, so the program finds out at once that it cannot write
        // there. It ends with 4 and imports nothing, though both data folders are in order.
        QTest::newRow("a report in a folder that does not exist")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "--report", "<root>/absent/report.json"} << QByteArray()
            << 4
            << QByteArray("Error: Cannot write the report file \"<root>/absent/report.json\": No such file or "
                          "directory.\n")
            << "";
    }

    void reportOfARunThatImportedNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, machineSettings);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QFETCH(QString, outcome);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteSettings(folders.Path(QStringLiteral("etc/Dravenholt/Velmora 7.conf")), machineSettings);
        const QString path = folders.Path(QStringLiteral("report.json"));
        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, exitCode);
        // Checked in every row, whatever stopped the run: the destination is as empty as before.
        QCOMPARE(FolderEntries(folders.Path(QStringLiteral("v7"))), QStringList());
        if (outcome.isEmpty()) {
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        const QJsonObject report = ReadReport(path);
        QCOMPARE(report.value(QStringLiteral("outcome")).toString(), outcome);
        // Every kind was selected, and none was reached.
        QStringList notRun;
        // Written out in the order of the run. No row uses "-o", so all of these were selected.
        for (const char *kind : {"system", "language", "accounts", "notes", "ring", "tournaments", "buddies",
                                 "blacklist"})
            notRun << QStringLiteral("%1: result not run").arg(QLatin1String(kind));
        QCOMPARE(ReportLines(report), notRun);
    }

    // "--report -" writes the report to standard output, and nothing else goes
    // there: the summary, or a dry run's lines, go to standard error after what
    // is written there anyway. No file is written.
    void reportToStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QStringList>("report"); // ReportLines

        // The summary, which goes to standard output in an ordinary run, comes after the count
        // line on standard error here.
        QTest::newRow("a run") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << 0
                               << LanguageCounts + "Language settings imported\n"
                               << QStringList{"language: result imported", "language: read 2", "language: stored 2",
                                              "language: skipped 0"};
        // The lines of a dry run move to standard error as a whole, and its report has three
        // members more for each import.
        QTest::newRow("a dry run")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language", "--dry-run"} << 0
            << QByteArray("Dry run: nothing was imported; the version 7 data folder is as it was.\n"
                          "Language settings: would be imported\n"
                          "  source: <v6>/Language.db\n"
                          "  records: 2 read, 2 stored, 0 skipped\n"
                          "  destination: <v7>/Language.db does not exist: it would be created\n")
            << QStringList{"language: result imported", "language: read 2",        "language: stored 2",
                           "language: skipped 0",       "language: sourceFound true", "language: destinationExists false",
                           "language: wouldImport true"};
        // Nothing was imported, but the run had begun, so standard output still gets a complete
        // report.
        QTest::newRow("a run that stops before any import")
            << QStringList{"-s", "<root>/absent", "-d", "<v7>", "-o", "language"} << 3
            << QByteArray("Error: Version 6 data folder does not exist:\n<root>/absent\n")
            << QStringList{"language: result not run"};
        // The file named first must not be written: the test compares the entries of the case's
        // root before and after the run. With "-q" the count line is gone and the summary stays.
        QTest::newRow("the last --report counts")
            << QStringList{"--report", "<root>/report.json", "-s", "<v6>", "-d", "<v7>", "-o", "language", "-q"} << 0
            << QByteArray("Language settings imported\n") << QStringList{"language: result imported",
                                                                         "language: read 2", "language: stored 2",
                                                                         "language: skipped 0"};
    }

    void reportToStandardOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QFETCH(QStringList, report);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // The empty relative path stands for the case's root, where a report file would turn up.
        const auto before = FolderEntries(folders.Path(QString()));
        // Added at the end, so that it is the last "--report" in every row, also in the one that
        // names a file before it.
        const TCliResult result = folders.Run(arguments + QStringList{"--report", "-"});
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.ExitCode, exitCode);
        QJsonParseError error;
        // The whole output must parse as one document, so any other text before or after the
        // report fails here.
        const QJsonDocument document = QJsonDocument::fromJson(result.Out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, result.Out.constData());
        QVERIFY(result.Out.endsWith("}\n"));
        QCOMPARE(ReportSchemaMismatch(result.Out), QString());
        QCOMPARE(ReportLines(document.object()), report);
        QCOMPARE(FolderEntries(folders.Path(QString())), before);
        // The program runs in this process's working folder. If it took "-" for a name, the file
        // would be there and not among the case's folders.
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
    }

    // Paths too long for the system or for SQLite say so, with the limit: a
    // folder the system cannot open is no other run's, and a database path
    // longer than SQLite takes fails its import with SQLite's limit.
    void longPaths()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // A single name of 5000 characters is longer than Linux allows for a name and for a whole
        // path, so the system itself refuses it.
        const QString tooLong = folders.Path(QStringLiteral("v7/") + QString(5000, u'x'));
        TCliResult result = folders.Run({"-y", "-s", "<v6>", "-d", tooLong, "-o", "language"});
        // Status 3, before any import. The message must be the system's, and not that another
        // import holds the folder.
        QCOMPARE(result.ExitCode, 3);
        QCOMPARE(result.Err, QStringLiteral("Error: Cannot use the version 7 data folder:\n%1\nFile name too long.\n")
                                 .arg(tooLong)
                                 .toUtf8());

        // Deep enough for SQLite, not for the system.
        QString deep = folders.Path(QStringLiteral("v7"));
        // Adds 101 characters at a time until the path has at least 600: from 40 it ends at 646.
        // Each name has only 100 characters, which the system accepts, so the folders can really
        // be made.
        while (deep.size() < 600)
            deep += QStringLiteral("/") + QString(100, u'd');
        QVERIFY(QDir().mkpath(deep));
        result = folders.Run({"-y", "-s", "<v6>", "-d", deep, "-o", "language"});
        // Only this import fails: the run reaches its end and gives 1, unlike a failure while
        // reading, which ends it with 4.
        QCOMPARE(result.ExitCode, 1);
        QCOMPARE(result.Err, QStringLiteral("Error creating database file:\n%1/Language.db\nSQLite3 error: the "
                                            "path is too long: SQLite takes paths of at most 504 bytes here.\n")
                                 .arg(deep)
                                 .toUtf8());
        // The failed attempt leaves no file behind in the folder.
        QCOMPARE(FolderEntries(deep), QStringList());
    }

    // The report never takes the place of a file the run only reads or makes: a
    // path in the version-6 folder (however spelt), a version-7 database, a file
    // beside one that the imports use, or either folder is refused before
    // anything is done. Anywhere else the report is written aside and takes its
    // place when complete.
    void reportNeverReplacesAFileOfTheRun_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("refusal"); // empty: the report is written
        // Covers the whole folder, both a file that exists there and a name that is still free.
        const QString intoSource = QStringLiteral(
            "The report cannot be written into the version 6 data folder, which is only ever read:");
        const QString overDatabase = QStringLiteral("The report cannot take the place of a version 7 database file, "
                                                    "nor of a file beside one that the imports use:");
        const QString overFolder = QStringLiteral("The report cannot take the place of a data folder:");
        QTest::newRow("a version-6 database") << "<v6>/Language.db" << intoSource;
        QTest::newRow("a new file in the version-6 folder") << "<v6>/report.json" << intoSource;
        // The path begins in the version-7 folder and leaves it again, so it has to be resolved
        // before it is compared.
        QTest::newRow("the version-6 folder spelt otherwise") << "<v7>/../v6/Language.db" << intoSource;
        QTest::newRow("a version-7 database") << "<v7>/System.db" << overDatabase;
        // SQLite would take a file with this ending for the log of System.db, so a report there
        // could damage a database even though its name is not the database's own.
        QTest::newRow("a version-7 log") << "<v7>/System.db-wal" << overDatabase;
        QTest::newRow("a file being built") << "<v7>/Language.db.importing" << overDatabase;
        QTest::newRow("the version-6 folder") << "<v6>" << overFolder;
        QTest::newRow("the version-7 folder") << "<v7>/" << overFolder;
        QTest::newRow("another folder") << "<root>" << QStringLiteral("The report cannot take the place of a folder:");
        // The version-7 folder as such is allowed; only the names that the imports use are not.
        QTest::newRow("another file of the version-7 folder") << "<v7>/report.json" << QString();
        // The test puts a file there first, so this row also shows that an earlier report is
        // replaced.
        QTest::newRow("an existing report") << "<root>/report.json" << QString();
    }
    void reportNeverReplacesAFileOfTheRun()
    {
        QFETCH(QString, report);
        QFETCH(QString, refusal);
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // System.db and its log exist although only the language settings are imported: names of
        // imports that are not selected are protected too.
        ExecSql(folders.Path(QStringLiteral("v7/System.db")), QStringLiteral("CREATE TABLE Old (x);"));
        WriteAll(folders.Path(QStringLiteral("v7/System.db-wal")), "the old file's log");
        WriteAll(folders.Path(QStringLiteral("report.json")), "an earlier report");
        // Both folders are recorded before the run. The source must be the same in every row, the
        // destination only where the report was refused.
        const auto source = folders.Snapshot(QStringLiteral("v6"));
        const auto dest = folders.Snapshot();
        const TCliResult result = folders.Run({"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language", "--report", report});
        QCOMPARE(folders.Snapshot(QStringLiteral("v6")), source);
        if (!refusal.isEmpty()) {
            QCOMPARE(result.ExitCode, 2);
            QCOMPARE(result.Out, QByteArray());
            // The path is shown as it was given, with its ".." or its slash at the end, and not in
            // resolved form.
            QCOMPARE(result.Err, (QStringLiteral("velmora7-import-cli: ") + refusal + u'\n' + folders.Expand(report)
                                  + QStringLiteral("\nTry 'velmora7-import-cli --help'.\n"))
                                     .toUtf8());
            // The refusal comes before the imports, so even with "-y" no file of the destination
            // has changed.
            QCOMPARE(folders.Snapshot(), dest);
            return;
        }
        QCOMPARE(result.ExitCode, 0);
        QCOMPARE(ReadReport(folders.Expand(report)).value(QStringLiteral("outcome")).toString(),
                 QStringLiteral("completed"));
        // Nothing is left of the file written aside.
        QCOMPARE(QDir(QFileInfo(folders.Expand(report)).path())
                     .entryList({QFileInfo(folders.Expand(report)).fileName() + QStringLiteral(".writing*")},
                                QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList());
    }

    // A dry run: the checks, each selected import read into memory, its findings
    // on standard output; nothing written, not even the version 7 folder, and its
    // leftovers left as they were. Its exit status is that of the real run on the
    // same folders.
    void dryRun_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // null: not compared

        // Opens the output of every dry run, also of one that ends with an error.
        const QByteArray first("Dry run: nothing was imported; the version 7 data folder is as it was.\n");
        const QByteArray created("Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                                 "Would you like to create it now?");
        // The source and the counts do not depend on what becomes of the destination, so these
        // lines are the same whether the import would be made or not.
        const QByteArray language("  source: <v6>/Language.db\n"
                                  "  records: 2 read, 2 stored, 0 skipped\n");
        // Carries the hint about "--report"; the row that gives a report writes its lines out
        // without it.
        const QByteArray ring("  source: <v6>/RingGames.xml\n"
                              "  records: 2 read, 1 stored, 1 skipped (duplicate key) (use --report FILE to list "
                              "them)\n");
        const QByteArray noTerminal("No (standard input is not a terminal; --yes answers Yes)\n");
        // With "--yes" the answer that a run without it would get is told as well, so one dry run
        // shows both outcomes.
        const QByteArray yes("Yes (--yes); without --yes: No (standard input is not a terminal)\n");

        QTest::newRow("a new folder, --yes")
            << "new" << QStringList{"-y", "-s", "<v6>", "-d", "<root>/new/v7", "-o", "language,ring"} << 0
            << first + "Version 7 data folder: <root>/new/v7 does not exist: it would be created\n"
                       "  create it? " + yes
                   + "Language settings: would be imported\n" + language
                   + "  destination: <root>/new/v7/Language.db does not exist: it would be created\n"
                     "Ring games: would be imported\n" + ring
                   + "  destination: <root>/new/v7/RingGames.db does not exist: it would be created\n"
            << created + " Yes (--yes)\n";
        // The real run would stop with 3 at the folder's question. The dry run gives that status
        // too, but goes on to read the sources and show their records.
        QTest::newRow("a new folder, not created")
            << "new" << QStringList{"-s", "<v6>", "-d", "<root>/new/v7", "-o", "language,ring"} << 3
            << first + "Version 7 data folder: <root>/new/v7 does not exist: it would NOT be created, and the run "
                       "would stop before any import\n"
                       "  create it? " + noTerminal
                   + "Language settings: would NOT be imported\n" + language
                   + "  destination: <root>/new/v7/Language.db does not exist\n"
                     "Ring games: would NOT be imported\n" + ring
                   + "  destination: <root>/new/v7/RingGames.db does not exist\n"
            << created + " No (standard input is not a terminal)\n"
                         "(standard input is not a terminal: answered No; use --yes to create it)\n";
        // Both files exist and the answer is No, so neither import would be made, yet the records
        // are still read and counted. On standard error the hint about "--yes" follows the first
        // question only.
        QTest::newRow("files kept")
            << "existing"
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language,ring", "--report", "<root>/dry.json"} << 1
            << first + "Language settings: would NOT be imported\n" + language
                   + "  destination: <v7>/Language.db exists: it would be kept\n"
                     "  replace it? " + noTerminal
                   + "Ring games: would NOT be imported\n"
                     "  source: <v6>/RingGames.xml\n"
                     "  records: 2 read, 1 stored, 1 skipped (duplicate key)\n"
                     "  destination: <v7>/RingGames.db exists: it would be kept\n"
                     "  replace it? " + noTerminal
            << QByteArray("WARNING: Language.db database file already exists in destination folder. Do "
                          "you want to overwrite it? No (standard input is not a terminal)\n"
                          "(standard input is not a terminal: answered No; use --yes to replace)\n"
                          "WARNING: RingGames.db database file already exists in destination folder. Do "
                          "you want to overwrite it? No (standard input is not a terminal)\n");
        // With "--yes" the existing files raise no question on standard error; that they would be
        // replaced is told in the findings.
        QTest::newRow("files replaced")
            << "existing" << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language,ring"} << 0
            << first + "Language settings: would be imported\n" + language
                   + "  destination: <v7>/Language.db exists: it would be replaced\n"
                     "  replace it? " + yes
                   + "Ring games: would be imported\n" + ring
                   + "  destination: <v7>/RingGames.db exists: it would be replaced\n"
                     "  replace it? " + yes
            << QByteArray();
        // "-q" does not shorten the findings, which are what a dry run is for. The blacklist comes
        // second although it is named first.
        QTest::newRow("a source not found")
            << "existing" << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "blacklist,language", "-q"} << 1
            << first + "Language settings: would be imported\n" + language
                   + "  destination: <v7>/Language.db exists: it would be replaced\n"
                     "  replace it? " + yes
                   + "Blacklist: would NOT be imported\n"
                     "  source: <v6>/Blacklist.xml (not found)\n"
                     "  destination: <v7>/Blacklist.db does not exist\n"
            << QByteArray();
        // The first import fails on a file that is no database, so the ring games are not even
        // read. This gives 4, as a real run does.
        QTest::newRow("a source that cannot be read")
            << "broken" << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language,ring"} << 4
            << first + "Language settings failed: its version 7 file Language.db was not created\n"
                       "Ring games not run\n"
            << QByteArray("Error: SQLite3 error: file is not a database.\n"
                          "While importing Language settings from:\n<v6>/Language.db\n");
    }

    void dryRun()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        // Used for two cases, the one for the dry run and the one for the real run, so that both
        // start from the same files.
        const auto prepare = [&setup](const TCliCase &folders) {
            WriteAll(folders.Path(QStringLiteral("v6/RingGames.xml")),
                     "<RingGame>\n<GameID>A</GameID>\n</RingGame>\n<RingGame>\n<GameID>A</GameID>\n</RingGame>\n");
            if (setup == u"existing") {
                ExecSql(folders.Path(QStringLiteral("v7/Language.db")), QStringLiteral("CREATE TABLE Old (x);"));
                // No database at all: the dry run must report it as an existing file all the same,
                // and leave its bytes alone.
                WriteAll(folders.Path(QStringLiteral("v7/RingGames.db")), "not even a database");
                // Has the look of an unfinished file of an earlier run. The comparison of the
                // snapshots shows that a dry run does not clear it away.
                WriteAll(folders.Path(QStringLiteral("v7/Language.db.importing-0123456789ab")), "left by a run that was killed");
            } else if (setup == u"broken") {
                WriteAll(folders.Path(QStringLiteral("v6/Language.db")),
                         "This is not a database, just some text that is long enough to look like a header.\n");
            }
        };
        TCliCase folders;
        QVERIFY(folders.IsValid());
        prepare(folders);
        const auto source = folders.Snapshot(QStringLiteral("v6"));
        const auto dest = folders.Snapshot();

        const TCliResult result = folders.Run(arguments + QStringList{"--dry-run"});
        QCOMPARE(result.Out, folders.Expand(out));
        if (!err.isNull())
            QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.ExitCode, exitCode);
        QCOMPARE(folders.Snapshot(QStringLiteral("v6")), source);
        QCOMPARE(folders.Snapshot(), dest);
        // Even when "--yes" would have it created, the folder must not exist afterwards.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("new"))));
        if (arguments.contains(QStringLiteral("--report"))) {
            // The report tells the records of the imports whose file would be kept.
            const QJsonObject report = ReadReport(folders.Path(QStringLiteral("dry.json")));
            QCOMPARE(report.value(QStringLiteral("dryRun")), QJsonValue(true));
            QCOMPARE(ReportLines(report),
                     QStringList({"language: result not imported", "language: read 2", "language: stored 2",
                                  "language: skipped 0", "language: sourceFound true",
                                  "language: destinationExists true", "language: wouldImport false",
                                  "ring: result not imported", "ring: read 2", "ring: stored 1", "ring: skipped 1",
                                  "ring: sourceFound true", "ring: destinationExists true", "ring: wouldImport false",
                                  "ring: RingGames.xml:4 duplicate key [A]"}));
        }

        // A second, fresh case with the same files: the real run changes its folders, and the
        // promise tested is that its exit status equals that of the dry run.
        TCliCase real;
        QVERIFY(real.IsValid());
        prepare(real);
        QCOMPARE(real.Run(arguments).ExitCode, exitCode);
    }

    // On a terminal, each import shows a live progress line on standard error,
    // rewritten in place, that its count line replaces; it fits the terminal's
    // width. Nowhere else: not with --quiet, not when standard error goes to a
    // file. A question is asked there, and answered as typed.
    void terminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("rows");    // of the version-6 Language.db; 0: the case's two
        QTest::addColumn<int>("columns");
        QTest::addColumn<QByteArray>("term");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("errToFile");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("screen");
        QTest::addColumn<int>("liveLines"); // at least so many (0: none at all)

        const QStringList language{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language"};
        // Large counts have separators between the thousands. This line has more than 24
        // characters, and the row with the narrow terminal expects it uncut: only the progress
        // lines are fitted to the width.
        const QString bigCounts = QStringLiteral("Language settings: 500,000 read, 500,000 stored, 0 skipped");
        const QString imported = QStringLiteral("Language settings imported");
        const QString smallCounts = QString::fromUtf8(LanguageCounts).trimmed();
        // What stands before the prompt when the folder is missing. On a terminal the prompt has a
        // line of its own after the question.
        const QStringList asked{"Version 7 data folder does not exist:", "<root>/new/v7", "",
                                "Would you like to create it now?"};

        // Even an import of two records shows a progress line, if only the last one at 100%.
        QTest::newRow("a small import") << language << 0 << 80 << QByteArray("xterm") << QByteArray() << false << 0
                                        << QStringList{smallCounts, imported} << 1;
        QTest::newRow("a large import") << language << 500000 << 80 << QByteArray("xterm") << QByteArray() << false
                                        << 0 << QStringList{bigCounts, imported} << 3;
        QTest::newRow("a narrow terminal") << language << 500000 << 24 << QByteArray("xterm") << QByteArray()
                                           << false << 0 << QStringList{bigCounts, imported} << 3;
        // A dumb terminal gets no escape codes, but the screen must look the same in the end: the
        // count line has to cover the longer progress line by other means.
        QTest::newRow("a dumb terminal") << language << 500000 << 80 << QByteArray("dumb") << QByteArray() << false
                                         << 0 << QStringList{bigCounts, imported} << 3;
        QTest::newRow("--quiet") << language + QStringList{"-q"} << 500000 << 80 << QByteArray("xterm")
                                 << QByteArray() << false << 0 << QStringList{imported} << 0;
        // Output and input stay on the terminal and only standard error leaves it, so the summary
        // is all that shows there.
        QTest::newRow("standard error to a file") << language << 500000 << 80 << QByteArray("xterm") << QByteArray()
                                                  << true << 0 << QStringList{imported} << 0;
        // The "y" on the screen is the terminal's echo of what was typed. The import then runs as
        // usual, with its progress line.
        QTest::newRow("a question answered Yes")
            << QStringList{"-s", "<v6>", "-d", "<root>/new/v7", "-o", "language"} << 0 << 80 << QByteArray("xterm")
            << QByteArray("y\n") << false << 0 << asked + QStringList{"[y/N] y", smallCounts, imported} << 1;
        // The No stops the run before any import, so there is no progress line, no count and no
        // summary.
        QTest::newRow("a question answered No")
            << QStringList{"-s", "<v6>", "-d", "<root>/new/v7", "-o", "language"} << 0 << 80 << QByteArray("xterm")
            << QByteArray("n\n") << false << 3 << asked + QStringList{"[y/N] n"} << 0;
    }

    void terminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QByteArray, term);
        QFETCH(QByteArray, answer);
        QFETCH(bool, errToFile);
        QFETCH(int, exitCode);
        QFETCH(QStringList, screen);
        QFETCH(int, liveLines);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        if (rows > 0) {
            const QString source = folders.Path(QStringLiteral("v6/Language.db"));
            QVERIFY(QFile::remove(source));
            // Makes the rows inside SQLite, with the keys 'P1', 'P2' and so on, so none repeats
            // and the count of stored records equals that of read ones.
            ExecSql(source, QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1)"
                                           " INSERT INTO Language SELECT 'P' || i, hex(randomblob(8)), '', '', '', ''"
                                           " FROM c;")
                                .arg(rows));
        }
        const QString errFile = errToFile ? folders.Path(QStringLiteral("err.txt")) : QString();
        const TTerminalResult result = RunOnTerminal(folders, arguments, columns, term, answer, errFile);
        QCOMPARE(result.ExitCode, exitCode);
        // The list is joined, its placeholders replaced and split again, which is a short way to
        // expand all of its lines at once.
        QCOMPARE(Screen(result.Output), folders.Expand(screen.join(u'\n')).split(u'\n'));
        // Escape codes must be there exactly when progress is shown on a terminal that knows them.
        // A wrong "none" fails as much as a wrong "some".
        QCOMPARE(result.Output.contains('\x1b'), term != "dumb" && liveLines > 0);
        QVERIFY(!result.Output.contains("standard input is not a terminal"));

        const QStringList live = LiveLines(result.Output);
        // The number in the row is a lower limit, since how often the line is renewed depends on
        // the machine's speed; 0 means that there must be none.
        QVERIFY2(live.size() >= liveLines && (liveLines > 0 || live.isEmpty()), qPrintable(live.join(u'\n')));
        int percent = 0;
        for (const QString &line : live) {
            // Shorter than the width, not equal to it: a line that fills the last column may make
            // the terminal wrap, and "\r" would then no longer reach its start.
            QVERIFY2(line.size() < columns, qPrintable(line));
            QVERIFY2(line.startsWith(QLatin1String("Language settings: ")), qPrintable(line));
            // Takes the third word and cuts it at the percent sign: "Language settings: 42%, ..."
            // gives "42%," and then 42.
            const int now = line.section(u' ', 2, 2).section(u'%', 0, 0).toInt();
            // Progress may stand still between two lines but never go back.
            QVERIFY2(now >= percent, qPrintable(line));
            percent = now;
        }
        if (liveLines > 0) {
            QCOMPARE(percent, 100);
            // The last one is complete, with every record.
            if (columns >= 80 && rows == 0)
                QCOMPARE(live.last(), QStringLiteral("Language settings: 100%, 2 records"));
        }
        // The file holds the count line alone, without a trace of the progress.
        if (errToFile)
            QCOMPARE(ReadAll(errFile), QByteArray("Language settings: 500,000 read, 500,000 stored, 0 skipped\n"));
    }

    // A question asked on the terminal: Ctrl-D answers No and ends the prompt's
    // line, so that what follows starts on a line of its own, and the next
    // question is asked all the same. A dry run asks nothing: it takes the
    // default, No, and says what each answer would do.
    void questionsOnTerminal_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("answer"); // typed at each prompt
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("screen");

        // Two kinds whose files both exist in the destination, so a run meets two questions one
        // after the other.
        const QStringList run{"-s", "<v6>", "-d", "<v7>", "-o", "language,ring"};
        const QString language = QStringLiteral("WARNING: Language.db database file already exists in "
                                                "destination folder. Do you want to overwrite it?");
        const QString ring = QStringLiteral("WARNING: RingGames.db database file already exists in "
                                            "destination folder. Do you want to overwrite it?");
        const QString notAsked = QStringLiteral(" No (dry run: not asked; the real run asks it here, and No is its "
                                                "default)");
        // On a terminal the dry run cannot know the answer, so it tells what each of them would
        // do.
        const QString wouldAsk = QStringLiteral("  replace it? the real run asks on the terminal: Yes replaces it, No "
                                                "(the default) keeps it");
        // The findings take No as the answer, hence "would NOT be imported" and "would be kept"
        // for both files.
        const QStringList keptLines{"Dry run: nothing was imported; the version 7 data folder is as it was.",
                                    "Language settings: would NOT be imported",
                                    "  source: <v6>/Language.db",
                                    "  records: 2 read, 2 stored, 0 skipped",
                                    "  destination: <v7>/Language.db exists: it would be kept",
                                    wouldAsk,
                                    "Ring games: would NOT be imported",
                                    "  source: <v6>/RingGames.xml",
                                    "  records: 1 read, 1 stored, 0 skipped",
                                    "  destination: <v7>/RingGames.db exists: it would be kept",
                                    wouldAsk};

        // At the start of a line Ctrl-D gives the program an end of input without any text, which
        // counts as No. The terminal passes it on as such for one read only, so the second
        // question can still be answered.
        QTest::newRow("Ctrl-D") << run << QByteArray("\x04") << 1
                                << QStringList{language, "[y/N]", ring, "[y/N]", "Language settings NOT imported",
                                               "Ring game settings NOT found/imported"};
        // After "n" the first Ctrl-D only hands over the text typed so far, without a line break;
        // the second one is the end of input. The "n" was echoed, so it stays on the screen.
        QTest::newRow("Ctrl-D after an answer begun") << run << QByteArray("n\x04\x04") << 1
                                                      << QStringList{language, "[y/N] n", ring, "[y/N] n",
                                                                     "Language settings NOT imported",
                                                                     "Ring game settings NOT found/imported"};
        // Nothing typed is read: what is typed stays on the terminal's input.
        QTest::newRow("a dry run") << run + QStringList{"--dry-run"} << QByteArray() << 1
                                   << QStringList{language + notAsked, ring + notAsked} + keptLines;
    }

    void questionsOnTerminal()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(QStringList, screen);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteAll(folders.Path(QStringLiteral("v6/RingGames.xml")), "<RingGame>\n<GameID>A</GameID>\n</RingGame>\n");
        ExecSql(folders.Path(QStringLiteral("v7/Language.db")), QStringLiteral("CREATE TABLE Old (x);"));
        ExecSql(folders.Path(QStringLiteral("v7/RingGames.db")), QStringLiteral("CREATE TABLE Old (x);"));
        const auto dest = folders.Snapshot();
        // At 200 columns the questions have room on one line. The last argument has the answer
        // typed at both prompts and not just at the first.
        const TTerminalResult result = RunOnTerminal(folders, options, 200, QByteArray("xterm"), answer, {}, true);
        QCOMPARE(result.ExitCode, exitCode);
        QCOMPARE(Screen(result.Output), folders.Expand(screen.join(u'\n')).split(u'\n'));
        // In every row the answer is No or nothing is asked, so both files of the destination must
        // be as they were, and nothing may stand beside them.
        QCOMPARE(folders.Snapshot(), dest);
    }
};

// Needs no display: the program under test is a command line, and Qt is used here without its user
// interface.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
