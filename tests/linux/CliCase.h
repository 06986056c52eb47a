// The command line as a real process on real folders, for the tests that meet
// faults and other users through it: a version-6 folder, a version-7 folder and
// the process's own XDG folders, all readable by every user (some cases run the
// program as another one).
#pragma once

#include "QtTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

struct TResult
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

inline const QString LanguageSchema = QStringLiteral(
    "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);");

// A version-6 folder, a version-7 folder and the process's own XDG folders, all
// readable by every user (the read-only case runs the program as another one).
class TFaultCase
{
public:
    TFaultCase()
    {
        for (const char *name : {"v6", "v7", "home", "run"})
            QDir().mkpath(Path(QLatin1String(name)));
        QDirIterator dirs(FDir.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        ::chmod(QFile::encodeName(FDir.path()).constData(), 0755);
        while (dirs.hasNext())
            ::chmod(QFile::encodeName(dirs.next()).constData(), 0755);
    }

    QString Path(const QString &relative) const { return FDir.filePath(relative); }
    QString Source(const QString &name) const { return Path(QStringLiteral("v6/") + name); }
    QString Dest(const QString &name) const { return Path(QStringLiteral("v7/") + name); }

    QMap<QString, QByteArray> SnapshotSource() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(Path(QStringLiteral("v6"))).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, ReadAll(Source(name)));
        return files;
    }

    // Runs the command line on the two folders with --yes and the given kinds;
    // wrapper, when given, is a command line that runs it ("$@" stands for it).
    TResult Run(const QString &kinds, const QStringList &wrapper = {}, const QString &afterwards = {}) const
    {
        QStringList command = wrapper;
        if (!afterwards.isEmpty()) {
            // Run inside a shell so that a check can follow in the same namespace.
            command << QStringLiteral("sh") << QStringLiteral("-c")
                    << QStringLiteral("\"$@\"; rc=$?; %1; exit $rc").arg(afterwards) << QStringLiteral("sh");
        }
        QProcess process;
        Start(process, command + Cli(kinds));
        return Finish(process);
    }

    // The command line on the two folders with --yes and the given kinds.
    QStringList Cli(const QString &kinds) const
    {
        return {QStringLiteral(CLI_PATH), QStringLiteral("-y"), QStringLiteral("-s"), Path(QStringLiteral("v6")),
                QStringLiteral("-d"), Path(QStringLiteral("v7")), QStringLiteral("-o"), kinds};
    }

    // Starts a command with the case's own XDG folders and no input.
    // Starts a command with the case's own XDG folders and no input; more holds
    // further variables of its environment.
    void Start(QProcess &process, QStringList command, const QMap<QString, QString> &more = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys())
            if (name.startsWith(QLatin1String("XDG_")))
                environment.remove(name);
        environment.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), Path(QStringLiteral("home")));
        for (auto variable = more.begin(); variable != more.end(); ++variable)
            environment.insert(variable.key(), variable.value());
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(command.takeFirst(), command);
    }

    static TResult Finish(QProcess &process)
    {
        TResult result;
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.ExitCode = process.exitCode();
        result.Out = process.readAllStandardOutput();
        result.Err = process.readAllStandardError();
        return result;
    }

    // Waits until the database being built for the destination file appears:
    // the import is then in its copy.
    bool WaitForBuilding(const QString &destFile, const QProcess &process) const
    {
        return WaitForMade(destFile + QStringLiteral(".importing-"), process);
    }

    // Waits until a file or folder the program makes under a name that starts
    // with prefix (and ends with random characters) appears in the version-7
    // folder.
    bool WaitForMade(const QString &prefix, const QProcess &process) const
    {
        for (int i = 0; i < 20000 && process.state() != QProcess::NotRunning; ++i) {
            if (!Made(prefix).isEmpty())
                return true;
            ::usleep(500);
        }
        return false;
    }
    QStringList Made(const QString &prefix) const
    {
        return FolderEntries(Path(QStringLiteral("v7"))).filter(QRegularExpression(
            QStringLiteral("^") + QRegularExpression::escape(prefix) + QStringLiteral("[a-z0-9]{12}$")));
    }

    QMap<QString, QByteArray> SnapshotDest() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : FolderEntries(Path(QStringLiteral("v7"))))
            files.insert(name, ReadAll(Dest(name)));
        return files;
    }

    void WriteLanguage(int rows, int valueLength = 10) const
    {
        ExecSql(Source(QStringLiteral("Language.db")),
                LanguageSchema
                    + QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                                     "INSERT INTO Language SELECT 'P' || i, substr(hex(randomblob(%2)), 1, %2), "
                                     "'', '', '', '' FROM c;")
                          .arg(rows)
                          .arg(valueLength));
    }

private:
    QTemporaryDir FDir;
};

// Leaves the database as a process killed in the middle of a transaction
// leaves it: its changes partly written, and the journal that undoes them. A
// page cache of one page makes the change spill into the file at once.
inline bool LeaveUnfinishedTransaction(const QString &database, const QString &change)
{
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {database});
    if (!writer.waitForStarted())
        return false;
    writer.write(QStringLiteral("PRAGMA cache_size = 1; BEGIN; %1; SELECT 'changed';\n").arg(change).toUtf8());
    const bool changed = writer.waitForReadyRead(60000);
    writer.kill();
    writer.waitForFinished();
    return changed && QFile::exists(database + QStringLiteral("-journal"));
}

inline bool CanRun(const QStringList &command)
{
    QProcess probe;
    probe.start(command.first(), command.mid(1));
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// The command that runs a program as the unprivileged user 65534, in wrapper;
// false when that user cannot run the command line here.
inline bool AsOtherUser(QStringList &wrapper)
{
    wrapper = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
               QStringLiteral("--clear-groups")};
    return CanRun(wrapper + QStringList{QStringLiteral(CLI_PATH), QStringLiteral("--version")});
}
