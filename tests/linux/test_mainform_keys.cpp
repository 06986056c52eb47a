// The window and its boxes under the operator's keys and clicks through an X server: focus and default buttons.
#include "MainFormTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestMainFormKeys : public TMainFormFixture
{
    Q_OBJECT

private slots:
    // With keys through the X server, as the operator's: Tab and Shift+Tab go
    // through the controls in the tab order; Enter and Escape on the form do
    // nothing, whatever has the focus.
    void operatorKeys()
    {
        if (!RunsOnXServer())
            return;
        TFormHost host;
        TMainForm form(host);
        QVERIFY(ShowActive(form));
        form.DFSourceEdit->setFocus();
        const QStringList order{"DFSourceEdit", "DFSourceBrowse", "DFTargetEdit", "DFTargetBrowse", "ImportBtn",
                                "CloseBtn", "SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB",
                                "TourneyCB", "BuddyCB", "BlacklistCB"};
        QStringList forward{form.focusWidget()->objectName()}, backward;
        for (int i = 0; i < order.size(); ++i) {
            XKey(QStringLiteral("Tab"));
            forward << (form.focusWidget() ? form.focusWidget()->objectName() : QStringLiteral("<none>"));
        }
        QCOMPARE(forward, order + QStringList{"DFSourceEdit"});
        for (int i = 0; i < order.size(); ++i) {
            XKey(QStringLiteral("shift+Tab"));
            backward.prepend(form.focusWidget() ? form.focusWidget()->objectName() : QStringLiteral("<none>"));
        }
        QCOMPARE(backward, order);

        const QString source = form.DFSourceEdit->text();
        for (const QString &focus : QStringList{"DFSourceEdit", "ImportBtn", "CloseBtn", "DFSourceBrowse", "SystemCB"}) {
            for (const QString &key : QStringList{"Return", "Escape"}) {
                QWidget *control = Fields(form).value(focus);
                control->setFocus();
                XKey(key);
                QVERIFY2(form.isVisible(), qPrintable(focus + u' ' + key));
                QCOMPARE(form.focusWidget(), control);
                QCOMPARE(host.BoxLines(), QStringList());
                QCOMPARE(host.FolderTitles, QStringList());
                QVERIFY(!form.IsRunning());
            }
        }
        QCOMPARE(form.DFSourceEdit->text(), source);
        for (QCheckBox *box : CheckBoxes(form))
            QVERIFY(box->isChecked());
    }

    // Every box answered with keys through the X server: Enter presses the
    // focused button (the default one when the box comes up; another after Tab),
    // and in the summary's details, which are text, the default; Escape answers
    // Cancel, OK, or No for the window's own question.
    void operatorBoxKeys_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("answer");
        for (const char *key : {"Return", "Escape"}) {
            const bool enter = key == std::string_view("Return");
            QTest::addRow("error, %s", key) << "error" << key << int(TAnswer::OK);
            QTest::addRow("warning, %s", key) << "warning" << key << int(enter ? TAnswer::Yes : TAnswer::Cancel);
            QTest::addRow("confirmation, %s", key) << "confirmation" << key
                                                   << int(enter ? TAnswer::Yes : TAnswer::Cancel);
            QTest::addRow("information, %s", key) << "information" << key << int(TAnswer::OK);
            QTest::addRow("stop question, %s", key) << "stop" << key << int(TAnswer::No);
            QTest::addRow("summary, %s", key) << "summary" << key << int(TAnswer::OK);
            QTest::addRow("summary, details shown, %s", key) << "details" << key << int(TAnswer::OK);
        }
        QTest::newRow("stop question, Yes clicked") << "stop" << "click &Yes" << int(TAnswer::Yes);
        QTest::newRow("warning, No clicked") << "warning" << "click &No" << int(TAnswer::No);
        // Tab moves the focus to the other button, and Enter presses that one.
        QTest::newRow("warning, Tab Return") << "warning" << "Tab Return" << int(TAnswer::No);
        QTest::newRow("confirmation, Tab Return") << "confirmation" << "Tab Return" << int(TAnswer::No);
        QTest::newRow("stop question, Tab Return") << "stop" << "Tab Return" << int(TAnswer::Yes);
    }

    void operatorBoxKeys()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        QFETCH(int, answer);
        if (!RunsOnXServer())
            return;
        TFormHost formHost;
        TMainForm form(formHost);
        QVERIFY(ShowActive(form));

        QString focusBeforeKey, detailsShown;
        bool active = false, stillUp = true;
        int saved = 0;
        TModalAction act([&](QMessageBox *shown) {
            active = QTest::qWaitFor([&] { return QApplication::activeWindow() == shown; }, 5000);
            if (box == u"details") {
                // Clicked: the details unfold; a click into them puts the focus there.
                XClick(ButtonOf(shown, QStringLiteral("Show Details...")));
                for (QWidget *child : shown->findChildren<QWidget *>())
                    if (child->isVisible() && child->inherits("QTextEdit")) {
                        detailsShown = child->property("plainText").toString();
                        XClick(child);
                    }
            }
            focusBeforeKey = shown->focusWidget() ? shown->focusWidget()->objectName() + u'/'
                                                        + shown->focusWidget()->property("text").toString()
                                                  : QString();
            if (key.startsWith(u"click "))
                XClick(ButtonOf(shown, key.mid(6)));
            else
                for (const QString &each : key.split(u' '))
                    XKey(each);
            stillUp = shown->isVisible();
        });
        TQtHost host;
        host.Owner = &form;
        TAnswer result = TAnswer::OK;
        if (box == u"error")
            host.ShowError(u"SQLite3 error: file is not a database", u"");
        else if (box == u"warning")
            result = host.ShowMessageBox(TMessageKind::Warning, u"WARNING: Language.db database file already exists.");
        else if (box == u"confirmation")
            result = host.ShowMessageBox(TMessageKind::Confirmation, u"Would you like to create it now?");
        else if (box == u"information")
            host.ShowMessageBox(TMessageKind::Information, u"Language settings imported\r\n");
        else if (box == u"stop")
            result = AskWithNoByDefault(&form, TMessageKind::Confirmation, u"Stop the import?");
        else
            host.ShowSummary(u"Language settings imported\r\n", u"Language settings: 4 read, 2 stored\r\n", [&] {
                ++saved;
                return std::string("{}");
            });
        QVERIFY(act.Done);
        QVERIFY2(active, "the box did not take the X server's focus");
        QVERIFY(!stillUp);
        QCOMPARE(int(result), answer);
        QCOMPARE(saved, 0);
        if (box == u"details") {
            QCOMPARE(detailsShown, QStringLiteral("Language settings: 4 read, 2 stored"));
            QVERIFY2(focusBeforeKey.startsWith(u"qt_msgbox_label") || !focusBeforeKey.endsWith(u"Details..."),
                     qPrintable(focusBeforeKey));
        }
        QVERIFY(form.isVisible());
    }

    // The folder picker answered with keys through the X server: Enter takes the
    // folder selected (the one it opened at), Escape cancels.
    void operatorFolderPicker_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Return") << "Return" << true;
        QTest::newRow("Escape") << "Escape" << false;
    }

    void operatorFolderPicker()
    {
        QFETCH(QString, key);
        QFETCH(bool, chosen);
        if (!RunsOnXServer())
            return;
        const QString folder = NewCaseFolder() + QStringLiteral("/picked");
        QVERIFY(QDir().mkpath(folder));
        bool active = false;
        TModalDialogAction<TFolderDialog> act([&](TFolderDialog *dialog) {
            active = QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 5000);
            XKey(key);
        });
        TQtHost host;
        std::u16string path = folder.toStdU16String();
        const bool result = host.SelectFolder(u"Select a folder", path);
        QVERIFY(act.Done);
        QVERIFY(active);
        QCOMPARE(result, chosen);
        QCOMPARE(ToQ(path), folder);
    }

    // The checks that ask nothing and read no data, met with a click on Import:
    // their box is up over the window as it was, and Enter closes it, the window
    // taking input again at once, its focus on Import.
    void operatorQuickChecks_data()
    {
        QTest::addColumn<QString>("source"); // "<v6>" and "<missing>" stand for folders of the test's
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << "<v6>" << " " << "Data folder paths cannot be blank";
        QTest::newRow("missing version 6 folder") << "<missing>" << "<v7>"
                                                  << "Version 6 data folder does not exist:\n<missing>";
        QTest::newRow("the same folder twice") << "<v6>" << "<v6>/"
                                               << "Version 7 data folder cannot be the same as the version 6 data "
                                                  "folder.";
    }

    void operatorQuickChecks()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, text);
        if (!RunsOnXServer())
            return;
        const QString folder = NewCaseFolder();
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/v6")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/v7")));
        for (QString *value : {&source, &dest, &text})
            for (const char *name : {"v6", "v7", "missing"})
                value->replace(u'<' + QLatin1String(name) + u'>', folder + u'/' + QLatin1String(name));

        TQtHost host;
        TMainForm form(host);
        host.Owner = &form;
        form.DFSourceEdit->setText(source);
        form.DFTargetEdit->setText(dest);
        QVERIFY(ShowActive(form));

        QString shown;
        QStringList behind;
        TModalAction act([&](QMessageBox *box) {
            shown = box->text();
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, 5000));
            for (QWidget *control : Fields(form))
                if (!control->isEnabled())
                    behind << control->objectName();
            if (form.cursor().shape() != Qt::ArrowCursor)
                behind << QStringLiteral("the cursor");
            XKey(QStringLiteral("Return"));
        });
        QSignalSpy finished(&form, &TMainForm::RunFinished);
        XClick(form.ImportBtn);
        QTRY_VERIFY(act.Done);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shown, text);
        QCOMPARE(behind, QStringList());
        QCOMPARE(finished.size(), 0);
        QVERIFY(!form.IsRunning());
        // (Without a window manager nothing gives the window the X server's
        // focus back; its own focus is where it was.)
        QCOMPARE(form.focusWidget(), form.ImportBtn);
        QCOMPARE(FolderEntries(folder + QStringLiteral("/v7")), QStringList());
    }

    // Close during a run, with the mouse through the X server: the stop question
    // comes with No as its default. Enter or Escape answer No and the run goes
    // on to its summary; Yes stops it, and its summary says so, naming every
    // kind ticked; Enter closes the summary, and the window with it.
    void operatorStopsRun_data()
    {
        QTest::addColumn<QString>("answer"); // a key, or "click &Yes"
        QTest::newRow("Enter: No") << "Return";
        QTest::newRow("Escape: No") << "Escape";
        QTest::newRow("Yes") << "click &Yes";
    }

    void operatorStopsRun()
    {
        QFETCH(QString, answer);
        if (!RunsOnXServer())
            return;
        const bool stop = answer == u"click &Yes";
        TQtHost host;
        TMainForm form(host);
        host.Owner = &form;
        QString dest;
        PrepareLargeRun(form, dest);
        const QByteArray oldFile = ReadAll(dest + QStringLiteral("/Language.db"));
        QVERIFY(ShowActive(form));

        QStringList seen;
        QString questionDefault;
        const auto waitActive = [](QMessageBox *box) {
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, 5000));
        };
        TBoxScript script({
            [&](QMessageBox *box) { // overwrite
                waitActive(box);
                seen << box->text();
                XClick(ButtonOf(box, QStringLiteral("&Yes")));
            },
            [&](QMessageBox *box) { // the stop question
                waitActive(box);
                seen << box->text();
                questionDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (answer.startsWith(u"click "))
                    XClick(ButtonOf(box, answer.mid(6)));
                else
                    XKey(answer);
            },
            [&](QMessageBox *box) { // the summary, or the missing accounts
                waitActive(box);
                seen << box->text();
                XKey(QStringLiteral("Return"));
            },
            [&](QMessageBox *box) {
                waitActive(box);
                seen << box->text();
                XKey(QStringLiteral("Return"));
            },
        });
        bool closed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &form, [&] {
            if (closed || QApplication::activeModalWidget() || form.ImportLabel->text() != u"Language settings"
                || form.ImportProgress->value() <= 0)
                return;
            closed = true;
            XClick(form.CloseBtn);
        });
        watch.start(20);
        XClick(form.ImportBtn);
        QTRY_VERIFY(form.IsRunning());
        form.WaitForRun();
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QVERIFY(closed);
        QCOMPARE(questionDefault, QStringLiteral("&No"));
        const QString overwrite = QStringLiteral("WARNING: Language.db database file already exists in destination "
                                                 "folder. Do you want to overwrite it?");
        if (stop) {
            QCOMPARE(seen, QStringList({overwrite, QStringLiteral("Stop the import?"),
                                        QStringLiteral("Language settings stopped: its version 7 file Language.db "
                                                       "was left as it was\nAccounts not run\n"
                                                       "The import was stopped by the operator.")}));
            QCOMPARE(ReadAll(dest + QStringLiteral("/Language.db")), oldFile);
            QVERIFY(!form.isVisible());
        } else {
            QCOMPARE(seen, QStringList({overwrite, QStringLiteral("Stop the import?"),
                                        QStringLiteral("Cannot find version 6 accounts database file:\n")
                                            + LargeSource() + QStringLiteral("/Accounts.db"),
                                        QStringLiteral("Language settings imported\nAccounts NOT imported")}));
            QVERIFY(form.isVisible());
            QVERIFY(form.ImportBtn->isEnabled());
        }
    }
};

QTEST_MAIN(TestMainFormKeys)
#include "test_mainform_keys.moc"
