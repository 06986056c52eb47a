// The summary of a run from the window: its text, details and buttons, and saving the run's report from it.
#include "MainFormTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

// Runs one small import through the real window, with the Qt host's boxes answered by a script,
// and then checks what was shown and what was written. The test lays out a source and a target
// folder, sets the answers of the report file chooser, starts the run with a click and waits for
// its end. The box actions mostly store what they see in local variables, and these are compared
// once the run is over. The chooser's paths are used up in the order of the save clicks, so the
// two sequences have to stay in step.
class TestMainFormSummary : public TMainFormFixture
{
    Q_OBJECT

private slots:
    // The Qt host's boxes during a run on the worker thread: the overwrite
    // question, then the summary with its details and the report to save.
    void summaryBox()
    {
        const QString folder = NewCaseFolder();
        const QString v6 = folder + QStringLiteral("/v6");
        const QString v7 = folder + QStringLiteral("/v7");
        QVERIFY(QDir().mkpath(v6));
        QVERIFY(QDir().mkpath(v7));
        // Without its key, the version-6 table holds repeated properties: each is
        // left out after the first.
        ExecSql(v6 + QStringLiteral("/Language.db"),
                QStringLiteral("CREATE TABLE Language (Property TEXT, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, "
                               "Lang5 TEXT);"
                               "INSERT INTO Language (Property, Lang1) VALUES ('Welcome', 'Hello'), "
                               "('Bye', 'Goodbye'), ('Welcome', 'Hi'), ('Bye', 'See you');"));
        // A file of the same name in the target makes the run ask before overwriting. Its only
        // table is Old, so the rows read at the end can only come from the import.
        ExecSql(v7 + QStringLiteral("/Language.db"), QStringLiteral("CREATE TABLE Old (x);"));

        TQtHost host;
        QStringList suggestions;
        // Cancelled, then a version-6 file (refused), then a file of its own.
        // Cancelled, then a version-6 file (refused), then a file in no folder
        // (not written), then a file of its own.
        QStringList chosen{QString(), v6 + QStringLiteral("/Language.db"), folder + QStringLiteral("/absent/report.json"),
                           folder + QStringLiteral("/report.json")};
        // Taken before the run, to show afterwards that the refused save left the source file's
        // bytes alone.
        const QByteArray v6File = ReadAll(v6 + QStringLiteral("/Language.db"));
        host.ChooseReportFile = [&](QWidget *parent, const QString &suggested) {
            // A failing QVERIFY leaves its function with a plain return, which a lambda returning
            // a QString cannot have, hence the inner void lambda. The parent has to be a message
            // box: the chooser belongs over the summary, not over the main window.
            [&] { QVERIFY(qobject_cast<QMessageBox *>(parent)); }();
            suggestions << suggested;
            // Each call uses up one path, so the list must hold one for each click on the save
            // button: four here. takeFirst needs a list that is not empty.
            return chosen.takeFirst();
        };
        TMainForm form(host);
        // Only the language import stays ticked, which keeps the summary to a single line.
        for (QCheckBox *box : CheckBoxes(form))
            box->setChecked(box == Box(form, u"language"));
        form.DFSourceEdit->setText(v6);
        form.DFTargetEdit->setText(v7);
        QVERIFY(ShowActive(form));

        QString question, title, text, details, defaultButton, refusal, failure;
        QStringList buttons, order, look;
        // No QMessageBox icon has the value -1, so a summary that never came up cannot pass the
        // comparison.
        int icon = -1;
        bool openAfterSaving = false;
        TBoxScript script({
            [&](QMessageBox *box) {
                QVERIFY(form.IsRunning());
                QCOMPARE(box->parentWidget(), &form);
                question = box->text();
                ButtonOf(box, QStringLiteral("&Yes"))->click();
            },
            [&](QMessageBox *box) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = ButtonTexts(box);
                // buttons() does not promise the order on screen, so the buttons are sorted by
                // their left edge, mapped to the box because they may sit in a nested widget.
                QList<QAbstractButton *> shown = box->buttons();
                std::sort(shown.begin(), shown.end(), [box](const QAbstractButton *a, const QAbstractButton *b) {
                    return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
                });
                for (const QAbstractButton *button : shown)
                    order << button->text();
                defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                details = box->detailedText();
                look = BoxLookProblems(box);
                QAbstractButton *save = ButtonOf(box, QStringLiteral("Save report..."));
                QVERIFY(save);
                save->click(); // cancelled
                QVERIFY(!QFile::exists(folder + QStringLiteral("/report.json")));
                {
                    // A box of its own, over the summary: the script's timer
                    // does not fire again while its action runs.
                    TModalAction refused([&](QMessageBox *error) {
                        refusal = error->windowTitle() + u':' + error->text();
                        ButtonOf(error, QStringLiteral("OK"))->click();
                    });
                    // The second click gets the version-6 path. The action for the error box has
                    // to be in place before it, as the box comes up during the click.
                    save->click();
                }
                {
                    TModalAction failed([&](QMessageBox *error) {
                        failure = error->windowTitle() + u':' + error->text();
                        ButtonOf(error, QStringLiteral("OK"))->click();
                    });
                    save->click();
                }
                save->click();
                // Buttons of a message box normally close it; saving must leave the summary open
                // until OK.
                openAfterSaving = box->isVisible();
                ButtonOf(box, QStringLiteral("OK"))->click();
            },
        });
        form.ImportBtn->click();
        form.WaitForRun();

        QCOMPARE(script.Handled, 2);
        QCOMPARE(refusal, QStringLiteral("Error:The report cannot be written into the version 6 data folder, which is "
                                         "only ever read:\n")
                              + v6 + QStringLiteral("/Language.db"));
        QCOMPARE(ReadAll(v6 + QStringLiteral("/Language.db")), v6File);
        QCOMPARE(question, QStringLiteral("WARNING: Language.db database file already exists in destination folder. "
                                          "Do you want to overwrite it?"));
        QCOMPARE(title, QStringLiteral("Information"));
        QCOMPARE(icon, int(QMessageBox::Information));
        QCOMPARE(text, QStringLiteral("Language settings imported"));
        QCOMPARE(buttons, QStringList({"OK", "Save report...", "Show Details..."}));
        // Looks only at the save button and its right-hand neighbour, so the place of "Show
        // Details..." does not matter.
        QCOMPARE(order.mid(order.indexOf(QStringLiteral("Save report...")), 2), QStringList({"Save report...", "OK"}));
        QCOMPARE(look, QStringList());
        QCOMPARE(defaultButton, QStringLiteral("OK"));
        const QStringList lines = details.split(u'\n');
        // One heading and one line for each of the two skipped rows. Checked first, since the
        // lines are indexed below.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Language settings: 4 read, 2 stored, 2 skipped (duplicate key)"));
        for (const QString &line : lines.mid(1))
            QVERIFY2(line.startsWith(u"  ") && line.contains(QStringLiteral("duplicate key")), qPrintable(line));
        // The skipped rows are listed in table order: the third row repeats Welcome, the fourth
        // Bye.
        QVERIFY(lines[1].contains(QStringLiteral("Welcome")));
        QVERIFY(lines[2].contains(QStringLiteral("Bye")));

        QVERIFY(openAfterSaving);
        // One wording on both systems, with the system's reason.
        QCOMPARE(failure, QStringLiteral("Error:Cannot write the report file \"") + folder
                              + QStringLiteral("/absent/report.json\": No such file or directory."));
        // Four clicks, four equal suggestions: a cancelled, refused or failed save does not change
        // the name offered next.
        QCOMPARE(suggestions, QStringList(4, Root(QStringLiteral("home/Papers/velmora7-import-report.json"))));
        QJsonParseError error;
        const QJsonDocument report = QJsonDocument::fromJson(ReadAll(folder + QStringLiteral("/report.json")), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(ReportSchemaMismatch(ReadAll(folder + QStringLiteral("/report.json"))), QString());
        QCOMPARE(report.object().value(QStringLiteral("program")).toString(), QStringLiteral("velmora7-import 7.01"));
        QCOMPARE(report.object().value(QStringLiteral("outcome")).toString(), QStringLiteral("completed"));
        // The first row of each key wins: Hello and Goodbye are kept, Hi and "See you" are left
        // out.
        QCOMPARE(QueryRows(v7 + QStringLiteral("/Language.db"), QStringLiteral("SELECT Property, Lang1 FROM Language")),
                 QStringList({"Welcome|Hello", "Bye|Goodbye"}));
    }
};

QTEST_MAIN(TestMainFormSummary)
#include "test_mainform_summary.moc"
