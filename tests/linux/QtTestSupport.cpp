/*
 * Puts recorded, scripted answers in place of a host's dialogs and gives the tests short calls for
 * SQLite files, plain files, folders and reports. A test fills in the answers, runs its code, then
 * compares the lists that the folder, message and error overrides appended to. The SQL calls open
 * and close a connection of their own, so none stays open between two calls. Calls that return
 * rows or text report trouble as a marker such as "<cannot open>", which then shows up in the
 * failed comparison.
 */
#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QProcess>
#include <QJsonObject>
#include <QTest>
#include <sqlite3.h>

bool TScriptedSystemHost::IsVersion7Running() { return UseRealLock ? TSystemHost::IsVersion7Running() : Running; }

QString ToQ(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

bool TScriptedSystemHost::SelectFolder(std::u16string_view title, std::u16string &path)
{
    FolderTitles << ToQ(title);
    FolderPaths << ToQ(path);
    QString chosen = ToQ(path);
    // The picker works on a copy, so path keeps its value when the picker is unset or returns
    // false, even if it changed its argument first.
    if (!PickFolder || !PickFolder(chosen))
        return false;
    path = chosen.toStdU16String();
    return true;
}

TAnswer TScriptedSystemHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    Boxes.append({kind, ToQ(text)});
    // Warnings and confirmations alone take from the queue; other kinds return OK and leave it
    // untouched. With one answer queued, a second question gets No.
    if (kind == TMessageKind::Warning || kind == TMessageKind::Confirmation)
        return Answers.isEmpty() ? TAnswer::No : Answers.takeFirst();
    return TAnswer::OK;
}

void TScriptedSystemHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    Errors << ToQ(message);
    ErrorContexts << ToQ(context);
}

QStringList TScriptedSystemHost::BoxLines() const
{
    // Indexed by the numeric value of the kind, so the order here has to follow the enumerators of
    // TMessageKind.
    static const char *const names[] = {"Error", "Warning", "Confirm", "Information"};
    QStringList lines;
    for (const Box &box : Boxes)
        lines << QString::fromLatin1(names[int(box.Kind)]) + QStringLiteral(": ") + box.Text;
    return lines;
}

namespace {
sqlite3 *OpenOrFail(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        qWarning("cannot open %s: %s", qPrintable(path), sqlite3_errmsg(db));
        // SQLite can hand out a handle even when opening fails. It holds the error text, so it is
        // read first and closed afterwards.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}
}

void ExecSql(const QString &path, const QString &sql)
{
    sqlite3 *db = OpenOrFail(path);
    QVERIFY(db);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The text is copied before SQLite frees it, and the connection is closed before the check,
    // because a failing QVERIFY2 returns at once.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

QStringList QueryRows(const QString &path, const QString &sql)
{
    QStringList rows;
    sqlite3 *db = OpenOrFail(path);
    if (!db)
        return {QStringLiteral("<cannot open>")};
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        rows << QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    values << QStringLiteral("<null>");
                else
                    values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                                sqlite3_column_bytes(stmt, i));
            }
            rows << values.join(u'|');
        }
    }
    // The statement must go before the connection, which refuses to close while one is open. After
    // a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList GamesRows(const QString &path)
{
    const QStringList rows = QueryRows(path, QStringLiteral("SELECT GameID, Settings FROM Games ORDER BY rowid"));
    for (const QString &row : rows) {
        // Takes everything after the first bar, so a bar inside the JSON stays: 7|{"a":"x|y"}
        // gives {"a":"x|y"}.
        const QString settings = row.section(u'|', 1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(settings.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a JSON object: %s", qPrintable(settings));
            return {QStringLiteral("<invalid JSON>")};
        }
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!it.value().isString())
                return {QStringLiteral("<a value that is not a string>")};
    }
    return rows;
}

QString ReportSchemaMismatch(const QByteArray &json)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/velmora-report-XXXXXX.json"));
    // The flush makes the bytes visible to the other process. The file is declared before the
    // process object, so it is removed last.
    if (!file.open() || file.write(json) != json.size() || !file.flush())
        return QStringLiteral("cannot write the report to check it");
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("python3"), {QStringLiteral(VELMORA_CHECK_REPORT), QStringLiteral(VELMORA_REPORT_SCHEMA),
                                            file.fileName()});
    if (!check.waitForFinished(60000))
        return QStringLiteral("python3 did not run: ") + check.errorString();
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0 ? QString()
                                                                              : QString::fromUtf8(check.readAll());
}
