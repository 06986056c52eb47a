// Closing the window: at once when no run is under way, and during a run only once its stop is confirmed.
#include "MainFormTestSupport.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

class TestMainFormStop : public TMainFormFixture
{
    Q_OBJECT

private slots:
    void closeButton()
    {
        TFormHost host;
        TMainForm form(host);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CloseBtn->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(host.BoxLines(), QStringList());
    }

    // Closing the window during a run asks whether to stop it. Yes drops the
    // import under way (its old file stays), shows the summary and closes the
    // window; No (or no answer) lets the run go on to its end.
    void closeDuringRun_data()
    {
        QTest::addColumn<bool>("titleBar"); // closed by the title bar, else the Close button
        QTest::addColumn<int>("answer");

        QTest::newRow("Close button, Yes") << false << int(TAnswer::Yes);
        QTest::newRow("title bar, Yes") << true << int(TAnswer::Yes);
        QTest::newRow("Close button, No") << false << int(TAnswer::No);
        QTest::newRow("title bar, cancelled") << true << int(TAnswer::Cancel);
    }

    void closeDuringRun()
    {
        QFETCH(bool, titleBar);
        QFETCH(int, answer);
        const bool stop = TAnswer(answer) == TAnswer::Yes;

        TFormHost host;
        host.Answers = {TAnswer::Yes}; // overwrite
        TMainForm form(host);
        // The stop question is the window's own box.
        QString question;
        TBoxScript script({[&](QMessageBox *box) {
            question = box->windowTitle() + QStringLiteral(": ") + box->text();
            if (TAnswer(answer) == TAnswer::Cancel)
                box->close();
            else
                ButtonOf(box, TAnswer(answer) == TAnswer::Yes ? QStringLiteral("&Yes") : QStringLiteral("&No"))->click();
        }});
        QString dest;
        PrepareLargeRun(form, dest);
        const QByteArray oldFile = ReadAll(dest + QStringLiteral("/Language.db"));
        QVERIFY(!oldFile.isEmpty());
        bool visibleAtSummary = false;
        host.OnBox = [&] { visibleAtSummary = form.isVisible(); };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const auto closeWindow = [&] {
            if (titleBar) {
                // What the window system sends for the title bar's close button or Alt+F4.
                QCloseEvent close;
                QCoreApplication::sendEvent(form.windowHandle(), &close);
            } else
                QTest::mouseClick(form.CloseBtn, Qt::LeftButton);
        };
        // Closed once the copy is under way; asked again, it does not ask twice.
        bool closed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &form, [&] {
            if (closed || form.ImportLabel->text() != u"Language settings" || form.ImportProgress->value() <= 0)
                return;
            closed = true;
            closeWindow();
            QVERIFY(form.IsRunning());
            if (stop)
                closeWindow();
        });
        watch.start(10);
        form.ImportBtn->click();
        form.WaitForRun();
        QVERIFY(closed);

        const QString overwrite = QStringLiteral("Warning: WARNING: Language.db database file already exists in "
                                                 "destination folder. Do you want to overwrite it?");
        QCOMPARE(question, QStringLiteral("Confirm: Stop the import?"));
        QCOMPARE(script.Handled, 1);
        if (stop) {
            QCOMPARE(host.BoxLines(),
                     QStringList({overwrite, QStringLiteral("Information: Language settings stopped: its version 7 "
                                                            "file Language.db was left as it was\r\n"
                                                            "Accounts not run\r\n"
                                                            "The import was stopped by the operator.\r\n")}));
            QCOMPARE(ReadAll(dest + QStringLiteral("/Language.db")), oldFile);
            QCOMPARE(FolderEntries(dest), QStringList{QStringLiteral("Language.db")});
            QVERIFY(visibleAtSummary);
            QVERIFY(!form.isVisible());
        } else {
            // The run went on to the imports after the one under way.
            const QString missingAccounts = QStringLiteral("Error: Cannot find version 6 accounts database file:\r")
                                            + LargeSource() + QStringLiteral("/Accounts.db");
            QCOMPARE(host.BoxLines(),
                     QStringList({overwrite, missingAccounts,
                                  QStringLiteral("Information: Language settings imported\r\nAccounts NOT imported\r\n")}));
            QCOMPARE(QueryRows(dest + QStringLiteral("/Language.db"), QStringLiteral("SELECT count(*) FROM Language")),
                     QStringList{QString::number(LargeRows)});
            QVERIFY(form.isVisible());
            QVERIFY(form.ImportBtn->isEnabled());
        }
        QCOMPARE(host.Errors, QStringList());
    }

    // The same with the Qt host's boxes, where the run goes on while "Stop the
    // import?" is up: answered at once, or only once the run has finished its
    // imports meanwhile (its summary waits for the answer, as on Windows), when
    // Yes still closes the window after the summary.
    void closeDuringRunWithBoxes_data()
    {
        QTest::addColumn<bool>("answerAtOnce");
        QTest::addColumn<QString>("summary");
        QTest::newRow("stopped") << true
                                 << "Language settings stopped: its version 7 file Language.db was left as it was\n"
                                    "The import was stopped by the operator.";
        QTest::newRow("run finishes while asked") << false << "Language settings imported";
    }

    void closeDuringRunWithBoxes()
    {
        QFETCH(bool, answerAtOnce);
        QFETCH(QString, summary);

        TQtHost host;
        TMainForm form(host);
        QString dest;
        PrepareLargeRun(form, dest);
        Box(form, u"accounts")->setChecked(false);
        const QByteArray oldFile = ReadAll(dest + QStringLiteral("/Language.db"));
        QVERIFY(ShowActive(form));

        QPointer<QMessageBox> question;
        QString questionText, questionTitle, questionDefault, shownSummary;
        QStringList questionButtons;
        TBoxScript script({
            [](QMessageBox *box) { ButtonOf(box, QStringLiteral("&Yes"))->click(); }, // overwrite
            [&](QMessageBox *box) {
                question = box;
                questionTitle = box->windowTitle();
                questionText = box->text();
                questionButtons = ButtonTexts(box);
                questionDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (answerAtOnce)
                    ButtonOf(box, QStringLiteral("&Yes"))->click();
            },
            [&](QMessageBox *box) {
                shownSummary = box->text();
                ButtonOf(box, QStringLiteral("OK"))->click();
            },
        });
        // The run has cleared its status line: its summary waits for the answer.
        QTimer answer;
        connect(&answer, &QTimer::timeout, &form, [&] {
            if (!answerAtOnce && question && question->isVisible() && form.StatusBar1->currentMessage().isEmpty())
                ButtonOf(question, QStringLiteral("&Yes"))->click();
        });
        answer.start(10);
        bool closed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &form, [&] {
            if (closed || form.ImportProgress->value() <= 0)
                return;
            closed = true;
            QTest::mouseClick(form.CloseBtn, Qt::LeftButton);
        });
        watch.start(10);
        form.ImportBtn->click();
        form.WaitForRun();

        QCOMPARE(script.Handled, 3);
        QCOMPARE(questionTitle, QStringLiteral("Confirm"));
        QCOMPARE(questionText, QStringLiteral("Stop the import?"));
        QCOMPARE(questionButtons, QStringList({"&No", "&Yes"}));
        QCOMPARE(questionDefault, QStringLiteral("&No")); // one stray Enter does not stop a run
        QCOMPARE(shownSummary, summary);
        QVERIFY(!form.isVisible());
        if (answerAtOnce)
            QCOMPARE(ReadAll(dest + QStringLiteral("/Language.db")), oldFile);
        else
            QCOMPARE(QueryRows(dest + QStringLiteral("/Language.db"), QStringLiteral("SELECT count(*) FROM Language")),
                     QStringList{QString::number(LargeRows)});
    }
};

QTEST_MAIN(TestMainFormStop)
#include "test_mainform_stop.moc"
