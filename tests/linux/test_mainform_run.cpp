// An import run from the window: what each check box starts, the checks made at once, the window alive meanwhile.
#include "MainFormTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include <algorithm>

class TestMainFormRun : public TMainFormFixture
{
    Q_OBJECT

private slots:
    void importLanguage()
    {
        const QString folder = NewCaseFolder();
        const QString v6 = folder + QStringLiteral("/v6");
        const QString v7 = folder + QStringLiteral("/v7");
        QVERIFY(QDir().mkpath(v6));
        QVERIFY(QDir().mkpath(v7));
        ExecSql(v6 + QStringLiteral("/Language.db"),
                LanguageSchema
                    + QStringLiteral("INSERT INTO Language VALUES ('Welcome', 'Hello', 'Bonjour', 'Hallo', NULL, 'Ciao');"
                                     "INSERT INTO Language VALUES ('Bye', 'Goodbye', NULL, NULL, NULL, NULL);"));
        ExecSql(v6 + QStringLiteral("/System.db"),
                QStringLiteral("CREATE TABLE Settings (Property, Value); INSERT INTO Settings VALUES ('Title', 'Room');"));
        // Older files in the destination bring up the overwrite questions while
        // the run is under way.
        ExecSql(v7 + QStringLiteral("/System.db"), QStringLiteral("CREATE TABLE Old (x);"));
        ExecSql(v7 + QStringLiteral("/Language.db"), QStringLiteral("CREATE TABLE Old (x);"));

        TFormHost host;
        host.Answers = {TAnswer::Yes, TAnswer::Yes};
        TMainForm form(host);
        // Each box is shown by the window's thread, the worker waiting, the window
        // still in its run. The status bar shows what is under way: while a box
        // is up, no import (not the one before it).
        QStringList statusAtBoxes;
        host.OnBox = [&] {
            QVERIFY(QThread::currentThread() == form.thread());
            QVERIFY(form.IsRunning());
            QVERIFY(!form.ImportBtn->isEnabled());
            statusAtBoxes << form.StatusBar1->currentMessage()
                                 + (form.ImportLabel->isVisible() ? u'|' + form.ImportLabel->text() : QString())
                                 + (form.ImportProgress->isVisible() ? QStringLiteral("|bar") : QString());
        };
        for (QCheckBox *box : CheckBoxes(form))
            box->setChecked(box == Box(form, u"language") || box == Box(form, u"system"));
        const QString sourceText = QStringLiteral("  ") + v6 + QStringLiteral("/ ");
        const QString destText = v7 + QStringLiteral("/\t");
        form.DFSourceEdit->setText(sourceText);
        form.DFTargetEdit->setText(destText);

        QTest::mouseClick(form.ImportBtn, Qt::LeftButton);
        form.WaitForRun();

        QCOMPARE(host.BoxLines(),
                 QStringList({"Warning: WARNING: System.db database file already exists in destination folder. "
                              "Do you want to overwrite it?",
                              "Warning: WARNING: Language.db database file already exists in destination folder. "
                              "Do you want to overwrite it?",
                              "Information: System settings imported\r\nLanguage settings imported\r\n"}));
        QCOMPARE(statusAtBoxes, QStringList({"Importing...", "Importing...", ""}));
        QCOMPARE(form.StatusBar1->currentMessage(), QString());
        QCOMPARE(host.Errors, QStringList());
        QCOMPARE(form.DFSourceEdit->text(), sourceText);
        QCOMPARE(form.DFTargetEdit->text(), destText);
        QCOMPARE(QueryRows(v7 + QStringLiteral("/Language.db"), QStringLiteral("SELECT * FROM Language ORDER BY 1")),
                 QStringList({"Bye|Goodbye||||", "Welcome|Hello|Bonjour|Hallo||Ciao"}));
    }

    // Each check box starts the import of its own row of the run, and only that.
    void importTicks_data()
    {
        QTest::addColumn<QString>("ticked"); // empty: none
        QTest::addColumn<QStringList>("summaries");

        QTest::newRow("none") << "" << QStringList();
        QTest::newRow("SystemCB") << "SystemCB" << QStringList{"System settings NOT imported\r\n"};
        QTest::newRow("LanguageCB") << "LanguageCB" << QStringList{"Language settings NOT imported\r\n"};
        QTest::newRow("AccountsCB") << "AccountsCB" << QStringList{"Accounts NOT imported\r\n"};
        QTest::newRow("PlayerNotesCB") << "PlayerNotesCB" << QStringList{"Player Notes NOT imported\r\n"};
        QTest::newRow("RingCB") << "RingCB" << QStringList{"Ring game settings NOT found/imported\r\n"};
        QTest::newRow("TourneyCB") << "TourneyCB" << QStringList{"Tournament settings NOT found/imported\r\n"};
        QTest::newRow("BuddyCB") << "BuddyCB" << QStringList{"Buddy list settings NOT found/imported\r\n"};
        QTest::newRow("BlacklistCB") << "BlacklistCB" << QStringList{"Blacklist settings NOT found/imported\r\n"};
        QTest::newRow("all") << "SystemCB,LanguageCB,AccountsCB,PlayerNotesCB,RingCB,TourneyCB,BuddyCB,BlacklistCB"
                             << QStringList{"System settings NOT imported\r\nLanguage settings NOT imported\r\n"
                                            "Accounts NOT imported\r\nPlayer Notes NOT imported\r\n"
                                            "Ring game settings NOT found/imported\r\n"
                                            "Tournament settings NOT found/imported\r\n"
                                            "Buddy list settings NOT found/imported\r\n"
                                            "Blacklist settings NOT found/imported\r\n"};
    }

    void importTicks()
    {
        QFETCH(QString, ticked);
        QFETCH(QStringList, summaries);

        // An empty version-6 folder: every import that runs finds nothing.
        const QString folder = NewCaseFolder();
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/v6")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/v7")));
        TFormHost host;
        TMainForm form(host);
        const QStringList names = ticked.split(u',', Qt::SkipEmptyParts);
        for (QCheckBox *box : CheckBoxes(form))
            box->setChecked(names.contains(box->objectName()));
        form.DFSourceEdit->setText(folder + QStringLiteral("/v6"));
        form.DFTargetEdit->setText(folder + QStringLiteral("/v7"));
        QSignalSpy status(form.StatusBar1, &QStatusBar::messageChanged);

        form.ImportBtn->click();
        form.WaitForRun();

        QStringList shown;
        for (const TScriptedSystemHost::Box &box : host.Boxes)
            if (box.Kind == TMessageKind::Information)
                shown << box.Text;
        QCOMPARE(shown, summaries);
        if (!host.Boxes.isEmpty())
            QCOMPARE(host.Boxes.last().Kind, TMessageKind::Information);
        QCOMPARE(host.Errors, QStringList());
        QCOMPARE(status.size(), 2);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Importing..."));
        QCOMPARE(status.at(1).at(0).toString(), QString());
        for (QCheckBox *box : CheckBoxes(form))
            QCOMPARE(box->isChecked(), names.contains(box->objectName()));
    }

    // The checks that ask nothing and read no data show their box over the
    // window as it was: every control takes input behind it, the cursor is not
    // busy, the status line is left alone, and no run follows.
    void importStopped_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("source"); // "<missing>" stands for a folder that does not exist
        QTest::addColumn<QString>("box");

        QTest::newRow("server running, blank folders")
            << true << " "
            << "Error: Version 7 is currently running. You must close it down before importing data.";
        QTest::newRow("blank folder") << false << " \t" << "Error: Data folder paths cannot be blank";
        QTest::newRow("missing folder") << false << "<missing>"
                                        << "Error: Version 6 data folder does not exist:\r<missing>";
    }

    void importStopped()
    {
        QFETCH(bool, running);
        QFETCH(QString, source);
        QFETCH(QString, box);
        const QString missing = NewCaseFolder() + QStringLiteral("/missing");
        source.replace(QStringLiteral("<missing>"), missing);
        box.replace(QStringLiteral("<missing>"), missing);

        TFormHost host;
        host.Running = running;
        TMainForm form(host);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.DFSourceEdit->setText(source);
        form.DFTargetEdit->setText(NewCaseFolder());
        QStringList behindTheBox;
        host.OnBox = [&] {
            for (QWidget *control : Fields(form))
                if (!control->isEnabled())
                    behindTheBox << control->objectName() + QStringLiteral(" off");
            if (form.IsRunning())
                behindTheBox << QStringLiteral("running");
            if (CursorOver(form.DFSourceEdit) != Qt::IBeamCursor)
                behindTheBox << QStringLiteral("the cursor");
        };
        QSignalSpy status(form.StatusBar1, &QStatusBar::messageChanged);
        QSignalSpy finished(&form, &TMainForm::RunFinished);
        form.ImportBtn->click();
        form.WaitForRun();
        QCOMPARE(host.BoxLines(), QStringList{box});
        QCOMPARE(behindTheBox, QStringList());
        QCOMPARE(status.size(), 0);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(form.DFSourceEdit->text(), source);
    }

    // A run goes on a worker thread: the window's thread goes on with its events
    // and paints, every control but Close takes no input, the cursor is busy over
    // the whole window, and the status bar shows the import under way and its
    // progress; all of it is undone after the run.
    void runKeepsWindowAlive()
    {
        ProvideTahoma();
        TFormHost host;
        host.Answers = {TAnswer::Yes};
        TMainForm form(host);
        QString dest;
        PrepareLargeRun(form, dest);
        Box(form, u"accounts")->setChecked(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The mouse over an edit, whose own cursor is the text cursor.
        QCOMPARE(CursorOver(form.DFSourceEdit), Qt::IBeamCursor);

        struct TSample
        {
            QString Status, Label;
            int Value;
        };
        QList<TSample> samples;
        int progressPaints = 0;
        QImage picture;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, &form, [&] {
            if (!form.IsRunning())
                return;
            QVERIFY(QThread::currentThread() == form.thread());
            samples.append(
                {form.StatusBar1->currentMessage(), form.ImportLabel->text(), form.ImportProgress->value()});
            for (QWidget *control : InputControls(form))
                QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
            QVERIFY(form.CloseBtn->isEnabled());
            if (samples.size() % 10 == 1) {
                for (QWidget *control : Fields(form)) {
                    const Qt::CursorShape shape = CursorOver(control);
                    // Moving the mouse lets the window take its events: the end
                    // of the run may come meanwhile, and give the cursors back.
                    if (!form.IsRunning())
                        break;
                    QVERIFY2(shape == Qt::BusyCursor, qPrintable(control->objectName()));
                }
            }
            if (picture.isNull() && form.ImportProgress->isVisible() && form.ImportProgress->value() > 400) {
                // The picture shows an operator's folders, as window-linux.png does.
                const QString source = form.DFSourceEdit->text(), target = form.DFTargetEdit->text();
                form.DFSourceEdit->setText(QStringLiteral("/home/operator/.local/share/Velmora 6/"));
                form.DFTargetEdit->setText(QStringLiteral("/var/lib/Dravenholt/Velmora 7/"));
                picture = form.grab().toImage();
                form.DFSourceEdit->setText(source);
                form.DFTargetEdit->setText(target);
            }
        });
        struct TPaintCounter : QObject
        {
            int &Count;
            TPaintCounter(int &count) : Count(count) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                Count += event->type() == QEvent::Paint;
                return false;
            }
        } paintCounter(progressPaints);
        form.ImportProgress->installEventFilter(&paintCounter);
        QSignalSpy finished(&form, &TMainForm::RunFinished);

        QElapsedTimer clock;
        clock.start();
        form.ImportBtn->click();
        QVERIFY(form.IsRunning()); // the click returns at once
        QCOMPARE(CursorOver(form.DFSourceEdit), Qt::BusyCursor);
        watch.start();
        form.WaitForRun();
        watch.stop();
        qInfo("run of %d rows: %lld ms, %lld samples", LargeRows, clock.elapsed(), qint64(samples.size()));

        QCOMPARE(finished.size(), 1);
        // The window took its events during the run, and painted its progress.
        QVERIFY(!samples.isEmpty());
        QVERIFY(progressPaints > 0);
        // The status line is cleared as the run ends, just before the summary.
        while (!samples.isEmpty() && samples.last().Status.isEmpty())
            samples.removeLast();
        QList<int> values;
        for (const TSample &sample : samples) {
            QCOMPARE(sample.Status, QStringLiteral("Importing..."));
            if (sample.Label == u"Language settings" && (values.isEmpty() || values.last() != sample.Value))
                values << sample.Value;
        }
        // The bar moved, and only forward.
        QVERIFY2(values.size() >= 2, qPrintable(QString::number(values.size())));
        QVERIFY(std::is_sorted(values.begin(), values.end()));

        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(618, 421));
        QVERIFY(picture.save(QCoreApplication::applicationDirPath() + QStringLiteral("/window-linux-running.png")));

        // The run did its work, and the window is back as it was.
        QCOMPARE(host.BoxLines(),
                 QStringList({"Warning: WARNING: Language.db database file already exists in destination folder. "
                              "Do you want to overwrite it?",
                              "Information: Language settings imported\r\n"}));
        QCOMPARE(QueryRows(dest + QStringLiteral("/Language.db"), QStringLiteral("SELECT count(*) FROM Language")),
                 QStringList{QString::number(LargeRows)});
        for (QWidget *control : Fields(form))
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QCOMPARE(CursorOver(form.DFSourceEdit), Qt::IBeamCursor);
        QCOMPARE(CursorOver(form.ImportBtn), Qt::ArrowCursor);
        QCOMPARE(form.StatusBar1->currentMessage(), QString());
        QVERIFY(!form.ImportLabel->isVisible());
        QVERIFY(!form.ImportProgress->isVisible());
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestMainFormRun)
#include "test_mainform_run.moc"
