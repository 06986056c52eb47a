#pragma once

#include "ImportFrame.h"
#include "SystemHost.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A host whose boxes are recorded and whose questions get scripted answers; the
// settings store and the well-known folders are the real ones (the tests point the
// XDG variables at folders of their own).
class TScriptedHost : public TSystemHost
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
    QStringList Counts;               // "label: R read, S stored, K skipped" per import

    bool IsVersion7Running() override;
    bool SelectFolder(const QString &title, QString &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, const QString &text) override;
    void ShowError(const QString &message, const QString &context) override;
    void ReportCounts(const QString &label, const TImportCounts &counts) override;

    // The boxes as "Kind: text" lines, for compact comparisons.
    QStringList BoxLines() const;
};

// Runs SQL on a database file (created when missing); fails the test on error.
void ExecSql(const QString &path, const QString &sql);
// Runs a query and returns its rows, each as its column values joined by "|";
// NULL shows as "<null>".
QStringList QueryRows(const QString &path, const QString &sql);
QByteArray ReadAll(const QString &path);
// The names of everything in a folder, hidden files included, sorted.
QStringList FolderEntries(const QString &folder);
void WriteAll(const QString &path, const QByteArray &bytes);

// A version-6 and a version-7 folder in a temporary folder of their own, and a
// scripted host, for running one import through the real frame.
struct TImportFixture
{
    QTemporaryDir Dir;
    ImportFolders Folders;
    TScriptedHost Host;

    TImportFixture();
    QString SourcePath(const QString &name) const { return Folders.Source + u'/' + name; }
    QString DestPath(const QString &name) const { return Folders.Dest + u'/' + name; }
};

// Runs a database import on a version-6 file made by the SQL. Returns the message
// of an error that escaped, "<false>" when the import returned false, or the
// empty text; "<source changed>" is appended when the version-6 file changed.
QString RunDatabaseImport(bool (*import)(const ImportFolders &, THost &), const ImportFolders &folders,
                          THost &host, const QString &sourcePath, const QString &sourceSql);

// The rows of a Games table as "GameID|Settings", in insertion order; fails the
// test when a Settings text is not a JSON object of string values.
QStringList GamesRows(const QString &path);
