// What the command line's tests share: a case's folders and runs of the program in them, on a terminal too.
#pragma once

#include "QtTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

inline const QString LanguageRows =
    QStringLiteral("CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, "
                   "Lang4 TEXT, Lang5 TEXT);"
                   "INSERT INTO Language VALUES ('Welcome', 'Hello', 'Bonjour', 'Hallo', 'Hola', 'Ciao');"
                   "INSERT INTO Language VALUES ('Bye', 'Goodbye', 'Au revoir', NULL, NULL, NULL);");
inline const QStringList ImportedRows{QStringLiteral("Bye|Goodbye|Au revoir|||"),
                                      QStringLiteral("Welcome|Hello|Bonjour|Hallo|Hola|Ciao")};

inline const QByteArray AllEightSummary("System settings NOT imported\n"
                                        "Language settings imported\n"
                                        "Accounts NOT imported\n"
                                        "Player Notes NOT imported\n"
                                        "Ring game settings NOT found/imported\n"
                                        "Tournament settings NOT found/imported\n"
                                        "Buddy list settings NOT found/imported\n"
                                        "Blacklist settings NOT found/imported\n");

// What the command line reports after importing the two rows of the fixture.
inline const QByteArray LanguageCounts("Language settings: 2 read, 2 stored, 0 skipped\n");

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
    TCliCase()
    {
        for (const char *name : {"v6", "v7", "home", "config", "etc", "data", "run"})
            QDir().mkpath(Path(QLatin1String(name)));
        QFile::setPermissions(Path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ExecSql(Path(QStringLiteral("v6/Language.db")), LanguageRows);
    }

    bool IsValid() const { return FDir.isValid(); }
    QString Path(const QString &relative) const { return FDir.filePath(relative); }

    // "<root>", "<v6>" and "<v7>" stand for the case's folders.
    QString Expand(QString text) const
    {
        return text.replace(QStringLiteral("<v6>"), Path(QStringLiteral("v6")))
            .replace(QStringLiteral("<v7>"), Path(QStringLiteral("v7")))
            .replace(QStringLiteral("<root>"), FDir.path());
    }
    QByteArray Expand(const QByteArray &text) const { return Expand(QString::fromUtf8(text)).toUtf8(); }

    QString LockPath() const { return Path(QStringLiteral("run/Dravenholt - Velmora 7.lock")); }

    // The process's own home and XDG folders.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
        QMap<QString, QByteArray> files;
        QDirIterator it(Path(relative), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(Path(relative)).relativeFilePath(path),
                         QFileInfo(path).isDir() ? QByteArray("(folder)") : ReadAll(path));
        }
        return files;
    }

    // Runs the program with arguments given as bytes, which need not be UTF-8.
    TCliResult RunWithBytes(const QList<QByteArray> &arguments) const;
    TCliResult Run(const QStringList &arguments) const;

private:
    QTemporaryDir FDir;
};

// Writes a settings file, making its folder first; a null content writes none.
void WriteSettings(const QString &path, const QByteArray &content);

// A version-6 folder whose imports leave records out: system settings with two
// properties that version 7 does not have and a repeated one, language settings
// with a repeated key, and ring games with a repeated GameID and a record that
// the end of the file cuts off.
void WriteSkips(const TCliCase &folders);

// What the command line writes on its terminal, and how it ended.
struct TTerminalResult
{
    int ExitCode = -1;
    QByteArray Output; // all three streams, as the terminal got them
};

// Runs the command line with a pseudo-terminal of the given width as its
// standard input, output and error, or with standard error going to errFile
// when one is given; answer is typed once a question waits for it (at every
// question with answerEach).
TTerminalResult RunOnTerminal(const TCliCase &folders, const QStringList &arguments, int columns,
                              const QByteArray &term, const QByteArray &answer = {}, const QString &errFile = {},
                              bool answerEach = false);

// The lines a terminal shows after the output: "\r" goes back to the start of
// the line, "ESC [ K" erases to its end, every other character overwrites the
// one under the cursor; spaces at the end of a line are not seen.
QStringList Screen(const QByteArray &output);

// The progress lines that the output shows and then rewrites: the text after
// each "\r" that is not the end of a line, up to the next "\r" or "\n".
QStringList LiveLines(const QByteArray &output);

// A report as lines "<kind>: <field> <value>" of the fields of each import that
// ran, and "<kind>: <file or table>:<line or rowid> <reason> [<detail>]" for each
// record it left out ("part" after the place for a part of a record).
QStringList ReportLines(const QJsonObject &report);

// The report in the file, read as a JSON object; the test fails when it does
// not match the report's schema.
QJsonObject ReadReport(const QString &path);
