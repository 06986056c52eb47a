// The window's start and its folder boxes: no display, the settings files' folders, Browse and the folder picker.
#include "MainFormTestSupport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

// Runs four data-driven tests, in which Qt Test calls a slot once for each row its matching _data
// slot adds. The folder picker test drives the real dialog from inside its modal loop. The
// no-display test starts the window's program as a process of its own, and the last two build the
// form in-process on a recording host. Placeholders such as "<root>" stand in the rows because the
// real paths are known only when a test runs, and each test replaces them before comparing.
class TestMainFormFolders : public TMainFormFixture
{
    Q_OBJECT

private slots:
    // The folder picker: the title text, a tree of folders from "/", OK and
    // Cancel, nothing else. It opens at the folder given, or at "/" when the text
    // names no folder; OK gives the folder selected, never "/"; Cancel nothing.
    void folderPicker_data()
    {
        QTest::addColumn<QString>("start");    // "<root>" stands for a folder of the test's
        QTest::addColumn<QString>("selected"); // at opening; "/" for the root
        // Null and empty differ here: QString() leaves the selection as it was at opening, and a
        // null result means that SelectFolder must return false.
        QTest::addColumn<QString>("pick");     // the folder picked in the tree; null: none
        QTest::addColumn<QString>("button");   // "OK" or "Cancel"
        QTest::addColumn<QString>("result");   // null: nothing chosen

        QTest::newRow("folder, OK") << "<root>/a/b" << "<root>/a/b" << QString() << "OK" << "<root>/a/b";
        QTest::newRow("folder with a final slash, OK") << "<root>/a/b/" << "<root>/a/b" << QString() << "OK"
                                                       << "<root>/a/b";
        QTest::newRow("hidden folder, OK") << "<root>/.hidden/c" << "<root>/.hidden/c" << QString() << "OK"
                                           << "<root>/.hidden/c";
        // The pick differs from the start, so a picker that merely handed back the path it was
        // given would fail this row.
        QTest::newRow("folder, another picked") << "<root>/a/b" << "<root>/a/b" << "<root>/a" << "OK" << "<root>/a";
        QTest::newRow("folder, Cancel") << "<root>/a/b" << "<root>/a/b" << "<root>/a" << "Cancel" << QString();
        // Opens at "/" with OK disabled; picking a/b must then enable OK and give that folder, so
        // a bad start does not block a choice.
        QTest::newRow("missing folder, picked") << "<root>/missing" << "/" << "<root>/a/b" << "OK" << "<root>/a/b";
        QTest::newRow("a file") << "<root>/a/file.txt" << "/" << QString() << "Cancel" << QString();
        QTest::newRow("empty text") << "" << "/" << QString() << "Cancel" << QString();
    }

    void folderPicker()
    {
        QFETCH(QString, start);
        QFETCH(QString, selected);
        QFETCH(QString, pick);
        QFETCH(QString, button);
        QFETCH(QString, result);

        const QString root = Root(QStringLiteral("folders"));
        // mkpath creates the parents too and succeeds when the folder is already there, so the
        // setup can be repeated for every row.
        for (const char *folder : {"a/b", ".hidden/c"})
            QVERIFY(QDir().mkpath(root + u'/' + QLatin1String(folder)));
        WriteAll(root + QStringLiteral("/a/file.txt"), "not a folder");
        // Takes the path by value, because replace() changes the string in place. A text without
        // the placeholder, such as "/", comes back as it is.
        const auto resolve = [&](QString path) { return path.replace(QStringLiteral("<root>"), root); };

        QString title, atOpening, okAtOpening;
        QStringList buttons, problems;
        // Set up before SelectFolder, which does not return until the dialog closes. Faults are
        // collected in problems instead of being checked here: a failing QVERIFY would leave only
        // the lambda, before the click that closes the dialog.
        TModalDialogAction<TFolderDialog> act([&](TFolderDialog *dialog) {
            title = dialog->Title->text();
            for (const QAbstractButton *child : dialog->findChildren<QAbstractButton *>())
                buttons << child->text();
            // Sorted so that the comparison does not depend on the order in which the dialog
            // creates or lays out its buttons.
            buttons.sort();
            if (!dialog->findChildren<QLineEdit *>().isEmpty())
                problems << QStringLiteral("a line edit");
            // Only column 0, the name, may show: the test reports column 0 when hidden and any
            // later column when not hidden.
            for (int column = 0; column < dialog->Model->columnCount(); ++column)
                if (dialog->Tree->isColumnHidden(column) != (column != 0))
                    problems << QStringLiteral("column %1 shown or hidden wrongly").arg(column);
            if (dialog->Model->filter().testFlag(QDir::Files))
                problems << QStringLiteral("files listed");
            // The state at opening is read first, since the steps below move the selection and
            // with it the state of OK.
            const QModelIndex current = dialog->Tree->currentIndex();
            atOpening = dialog->Model->filePath(current);
            okAtOpening = dialog->Buttons->button(QDialogButtonBox::Ok)->isEnabled() ? "enabled" : "disabled";
            // Climbs from the selected folder to "/": for <root>/a/b it checks a, then root and
            // the folders above that. At "/" itself there is no valid parent, so nothing is
            // checked.
            for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
                if (!dialog->Tree->isExpanded(above))
                    problems << dialog->Model->filePath(above) + QStringLiteral(" not expanded");
            // In view once the folders above it are listed.
            if (!QTest::qWaitFor([&] {
                    // QFileSystemModel lists folders in the background, so rows can still move
                    // after opening. qWaitFor keeps events running and asks again until the whole
                    // row lies inside the viewport or the wait times out.
                    return dialog->Tree->viewport()->rect().contains(dialog->Tree->visualRect(current));
                }))
                problems << QStringLiteral("not in view");
            problems << BoxLookProblems(dialog);
            if (!pick.isNull()) {
                const QModelIndex picked = dialog->Model->index(resolve(pick));
                dialog->Tree->setCurrentIndex(picked);
                if (!dialog->Buttons->button(QDialogButtonBox::Ok)->isEnabled())
                    problems << QStringLiteral("OK disabled with a folder picked");
            }
            // The root cannot be chosen.
            const QModelIndex now = dialog->Tree->currentIndex();
            // Tried in every row, even when a folder was selected before, so OK must go back to
            // disabled and not just start that way.
            dialog->Tree->setCurrentIndex(dialog->Model->index(QStringLiteral("/")));
            if (dialog->Buttons->button(QDialogButtonBox::Ok)->isEnabled())
                problems << QStringLiteral("OK enabled at the root");
            // Puts the row's own selection back; otherwise the click below would meet a disabled
            // OK and the dialog would stay open.
            dialog->Tree->setCurrentIndex(now);
            QTest::mouseClick(dialog->Buttons->button(button == u"OK" ? QDialogButtonBox::Ok
                                                                       : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        TQtHost host;
        // Passed in as the starting folder and read afterwards as the result, so one variable
        // serves both ways.
        std::u16string path = resolve(start).toStdU16String();
        const bool chosen = host.SelectFolder(u"Select a folder", path);

        // Checked first: had the action not run, the strings it fills would still be empty and the
        // comparisons below would mislead.
        QVERIFY(act.Done);
        QCOMPARE(title, QStringLiteral("Select a folder"));
        QCOMPARE(buttons, QStringList({"Cancel", "OK"}));
        // Joined into one string, so a failure prints every problem found and not just the first.
        QCOMPARE(problems.join(QStringLiteral("; ")), QString());
        QCOMPARE(atOpening, resolve(selected));
        QCOMPARE(okAtOpening, QString::fromLatin1(selected == u"/" ? "disabled" : "enabled"));
        QCOMPARE(chosen, !result.isNull());
        // Cancel must leave the path untouched even after another folder was picked: "folder,
        // Cancel" selects <root>/a but still ends with <root>/a/b.
        QCOMPARE(ToQ(path), chosen ? resolve(result) : resolve(start));
    }

    // Without a display the window's program says so, and what to use instead,
    // and ends with status 2 (instead of Qt's abort).
    void noDisplay_data()
    {
        QTest::addColumn<QStringList>("settings"); // NAME=value; the three variables are unset otherwise
        QTest::newRow("no display variables") << QStringList();
        // Set but empty is a different case from unset, so it has a row of its own.
        QTest::newRow("empty display variables")
            << QStringList({"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
        QTest::newRow("an X display that is not there") << QStringList({"DISPLAY=:65431"});
    }

    void noDisplay()
    {
        QFETCH(QStringList, settings);
        // Starts from the test's own environment, so other variables reach the program, and
        // removes the three so that the machine's display cannot decide the outcome.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        // Splits at the first "=" only: "DISPLAY=:65431" gives DISPLAY and ":65431", and
        // "DISPLAY=" gives an empty value.
        for (const QString &setting : settings)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess window;
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(WINDOW_PATH), QStringList());
        // False also when the program could not be started, so the checks below see only a process
        // that has ended.
        QVERIFY(window.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(window.readAllStandardError());
        // An abort counts as CrashExit, so this tells it apart from an ordinary exit before the
        // status is compared.
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 2);
        QCOMPARE(window.readAllStandardOutput(), QByteArray());
        // Only the end is compared, since Qt may write lines of its own first when a display was
        // named but cannot be opened.
        QVERIFY2(errors.endsWith(QStringLiteral(
                     "No display: use velmora7-import-cli for a run without a window (see --help)\n")),
                 qPrintable(errors));
        if (settings.isEmpty())
            QCOMPARE(errors.count(u'\n'), 1); // that line alone
    }

    // Rows pair the contents of the two settings files with the box texts and errors expected
    // right after the form is constructed.
    void creationStep_data()
    {
        QTest::addColumn<QByteArray>("user");    // "Velmora 6.conf"; null: no file
        QTest::addColumn<QByteArray>("machine"); // "Velmora 7.conf"; null: no file
        QTest::addColumn<QString>("source");     // "<data>" stands for XDG_DATA_HOME
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QStringList>("errors");

        const QString defaultSource = QStringLiteral("<data>/Velmora 6/");
        const QString defaultDest = QStringLiteral("/var/lib/Dravenholt/Velmora 7/");
        const QStringList invalid{QStringLiteral("Invalid data type for 'DataFolder'")};
        // QSettings reads an unquoted comma as a string list and @ByteArray(...) as a byte array,
        // so neither value arrives as a plain string.
        const QByteArray list("[General]\nDataFolder=a, b\n");
        const QByteArray bytes("[General]\nDataFolder=@ByteArray(/srv/v6)\n");

        QTest::newRow("no files") << QByteArray() << QByteArray() << defaultSource << defaultDest << QStringList();
        // The values must reach the boxes unchanged: the blank inside and the final slash stay,
        // and no slash is added where there is none.
        QTest::newRow("values") << QByteArray("[General]\nDataFolder=/srv/velmora 6/\n")
                                << QByteArray("[General]\nDataFolder=/srv/velmora 7\n") << "/srv/velmora 6/"
                                << "/srv/velmora 7" << QStringList();
        // A key that is present but empty gives an empty box; the default is for a missing key or
        // file. Keys above any section header count as [General], so both spellings read alike.
        QTest::newRow("empty values") << QByteArray("[General]\nDataFolder=\n") << QByteArray("DataFolder=\n") << ""
                                      << "" << QStringList();
        QTest::newRow("files without the key") << QByteArray("[General]\nOther=/x\n") << QByteArray("Other=/y\n")
                                               << defaultSource << defaultDest << QStringList();
        // The faulty value ends the creation step: a box not yet filled stays empty.
        QTest::newRow("user list") << list << QByteArray("DataFolder=/srv/v7\n") << "" << "" << invalid;
        QTest::newRow("user byte array") << bytes << QByteArray() << "" << "" << invalid;
        // The source box is filled before the machine file is read, so it keeps /srv/v6. In "user
        // list" the fault comes first and the good machine value is never shown.
        QTest::newRow("machine list") << QByteArray("DataFolder=/srv/v6\n") << list << "/srv/v6" << "" << invalid;
        QTest::newRow("machine byte array") << QByteArray() << bytes << defaultSource << "" << invalid;
    }

    void creationStep()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, machine);
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QStringList, errors);

        const QString folder = NewCaseFolder();
        UseConfigFolders(folder + QStringLiteral("/config"), folder + QStringLiteral("/etc"));
        // Both files must be in place before the form is constructed, because its constructor
        // reads them.
        WriteSettings(folder + QStringLiteral("/config/Dravenholt/Velmora 6.conf"), user);
        WriteSettings(folder + QStringLiteral("/etc/Dravenholt/Velmora 7.conf"), machine);

        TFormHost host;
        TMainForm form(host);
        const QString data = Root(QStringLiteral("data"));
        QCOMPARE(form.DFSourceEdit->text(), QString(source).replace(QStringLiteral("<data>"), data));
        QCOMPARE(form.DFTargetEdit->text(), dest);
        // Compares the whole list, so a second message after the first fault would fail too.
        QCOMPARE(host.Errors, errors);
        QCOMPARE(host.BoxLines(), QStringList());
        QVERIFY(!form.isVisible()); // the creation step runs before the window is shown
    }

    void browse_data()
    {
        QTest::addColumn<bool>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picked"); // null: the picker is cancelled
        QTest::addColumn<QString>("openedAt"); // "<documents>" stands for the documents folder
        QTest::addColumn<QString>("result");

        // The documents folder is only where the picker opens; after Cancel the box must still be
        // empty.
        QTest::newRow("source empty, cancelled") << false << "" << QString() << "<documents>" << "";
        QTest::newRow("target empty, picked") << true << "" << "/srv/picked" << "<documents>" << "/srv/picked";
        QTest::newRow("source text, picked") << false << "/srv/v6" << "/srv/other" << "/srv/v6" << "/srv/other";
        QTest::newRow("target text, cancelled") << true << "/srv/v7" << QString() << "/srv/v7" << "/srv/v7";
        // The text goes to the picker untrimmed and stays in the box as typed.
        QTest::newRow("blanks are kept") << false << "  /srv/v6/ " << QString() << "  /srv/v6/ " << "  /srv/v6/ ";
    }

    void browse()
    {
        QFETCH(bool, target);
        QFETCH(QString, text);
        QFETCH(QString, picked);
        QFETCH(QString, openedAt);
        QFETCH(QString, result);

        TFormHost host;
        // Stands in for the picker: a null pick returns false and leaves the path alone, as Cancel
        // does, and otherwise the path is overwritten.
        host.PickFolder = [&](QString &path) {
            if (picked.isNull())
                return false;
            path = picked;
            return true;
        };
        TMainForm form(host);
        QLineEdit *edit = target ? form.DFTargetEdit : form.DFSourceEdit;
        QLineEdit *other = target ? form.DFSourceEdit : form.DFTargetEdit;
        // Kept because the constructor has already filled both boxes; the box not under test must
        // still hold this text at the end.
        const QString otherText = other->text();
        edit->setText(text);
        (target ? form.DFTargetBrowse : form.DFSourceBrowse)->click();

        // A list of exactly one title also shows that one click opens the picker only once.
        QCOMPARE(host.FolderTitles, QStringList{QStringLiteral("Select a folder")});
        QCOMPARE(host.FolderPaths,
                 QStringList{QString(openedAt).replace(QStringLiteral("<documents>"), Root(QStringLiteral("home/Papers")))});
        QCOMPARE(edit->text(), result);
        QCOMPARE(other->text(), otherText);
        QCOMPARE(host.BoxLines(), QStringList());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainFormFolders)
#include "test_mainform_folders.moc"
