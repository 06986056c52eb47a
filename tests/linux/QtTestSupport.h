// What the Linux window, host and command-line tests share: a host whose boxes
// are recorded and whose questions get scripted answers, and SQL on database
// files, in Qt's terms.
#pragma once

#include "host/SystemHost.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The system operations as they are; the user interface is not examined here.
class TPlainHost : public TSystemHost
{
public:
    bool SelectFolder(std::u16string_view, std::u16string &) override { return false; }
    TAnswer ShowMessageBox(TMessageKind, std::u16string_view) override { return TAnswer::Cancel; }
    void ShowError(std::u16string_view, std::u16string_view) override {}
};

// A host whose boxes are recorded and whose questions get scripted answers; the
// settings store and the well-known folders are the real ones (the tests point the
// XDG variables at folders of their own).
class TScriptedSystemHost : public TSystemHost
{
public:
    struct Box
    {
        TMessageKind Kind;
        QString Text;
    };

    QList<Box> Boxes;
    QStringList Errors;               // messages of the general error display
    QStringList ErrorContexts;        // and where each happened
    QList<TAnswer> Answers;           // answers to questions, in order; No when none is left
    bool Running = false;             // what IsVersion7Running answers when not UseRealLock
    bool UseRealLock = false;
    QStringList FolderTitles;         // titles the folder picker was opened with
    QStringList FolderPaths;          // paths the folder picker was opened at
    std::function<bool(QString &)> PickFolder; // the picker's answer; false when unset

    bool IsVersion7Running() override;
    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;

    // The boxes as "Kind: text" lines, for compact comparisons.
    QStringList BoxLines() const;
};

QString ToQ(std::u16string_view text);

// Runs SQL on a database file (created when missing); fails the test on error.
void ExecSql(const QString &path, const QString &sql);
// Runs a query and returns its rows, each as its column values joined by "|";
// NULL shows as "<null>".
QStringList QueryRows(const QString &path, const QString &sql);
QByteArray ReadAll(const QString &path);
// Why a report of a run (its JSON) does not match the report's schema, as the
// jsonschema library finds (tests/common/check-report.py); empty when it does.
QString ReportSchemaMismatch(const QByteArray &json);
void WriteAll(const QString &path, const QByteArray &bytes);
// The names of everything in a folder, hidden files included, sorted.
QStringList FolderEntries(const QString &folder);

// The rows of a Games table as "GameID|Settings", in insertion order; fails the
// test when a Settings text is not a JSON object of string values.
QStringList GamesRows(const QString &path);

// The running version-7 server's lock, held by this process.
class TServerLock
{
public:
    explicit TServerLock(const QString &path)
        : FFd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~TServerLock()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    bool Lock(int kind = LOCK_EX) { return FFd >= 0 && ::flock(FFd, kind | LOCK_NB) == 0; }

private:
    int FFd;
};
