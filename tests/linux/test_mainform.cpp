// The main window on the offscreen platform: its controls, the creation step from
// the settings files, Browse and the import run; and the Qt host's message boxes.
#include "app/linux/MainForm.h"
#include "host/linux/QtHost.h"
#include "QtTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {
// A scripted host that also lets a test look at the window while a box is up.
class TFormHost : public TScriptedHost
{
public:
    std::function<void()> OnBox;

    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override
    {
        if (OnBox)
            OnBox();
        return TScriptedHost::ShowMessageBox(kind, text);
    }
};

QList<QCheckBox *> CheckBoxes(const TMainForm &form)
{
    return {form.SystemCB, form.LanguageCB, form.AccountsCB, form.PlayerNotesCB,
            form.RingCB,   form.TourneyCB,  form.BuddyCB,    form.BlacklistCB};
}

// The controls as the form's fields name them.
QHash<QString, QWidget *> Fields(const TMainForm &form)
{
    return {{QStringLiteral("Label1"), form.Label1},
            {QStringLiteral("DFSourceEdit"), form.DFSourceEdit},
            {QStringLiteral("DFSourceBrowse"), form.DFSourceBrowse},
            {QStringLiteral("Label2"), form.Label2},
            {QStringLiteral("DFTargetEdit"), form.DFTargetEdit},
            {QStringLiteral("DFTargetBrowse"), form.DFTargetBrowse},
            {QStringLiteral("ImportBtn"), form.ImportBtn},
            {QStringLiteral("StatusBar1"), form.StatusBar1},
            {QStringLiteral("CloseBtn"), form.CloseBtn},
            {QStringLiteral("Label3"), form.Label3},
            {QStringLiteral("SystemCB"), form.SystemCB},
            {QStringLiteral("LanguageCB"), form.LanguageCB},
            {QStringLiteral("AccountsCB"), form.AccountsCB},
            {QStringLiteral("RingCB"), form.RingCB},
            {QStringLiteral("TourneyCB"), form.TourneyCB},
            {QStringLiteral("BuddyCB"), form.BuddyCB},
            {QStringLiteral("BlacklistCB"), form.BlacklistCB},
            {QStringLiteral("PlayerNotesCB"), form.PlayerNotesCB}};
}

const QString LanguageSchema = QStringLiteral(
    "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);");

// Runs the action on the modal box as soon as it is up (the box runs its own
// event loop, so the action is queued before the box is opened).
class TModalAction : public QObject
{
public:
    explicit TModalAction(std::function<void(QMessageBox *)> action) : FAction(std::move(action))
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            FTimer.stop();
            Done = true;
            FAction(box);
        });
        FTimer.start(10);
    }
    bool Done = false;

private:
    std::function<void(QMessageBox *)> FAction;
    QTimer FTimer;
};

QStringList ButtonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

QAbstractButton *ButtonOf(const QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Runs one action on each modal box that comes up, in order; a box that stays
// up after its action is not acted on again.
class TBoxScript : public QObject
{
public:
    explicit TBoxScript(QList<std::function<void(QMessageBox *)>> actions) : FActions(std::move(actions))
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("scripted").toBool() || FActions.isEmpty())
                return;
            box->setProperty("scripted", true);
            ++Handled;
            FActions.takeFirst()(box);
        });
        FTimer.start(10);
    }
    int Handled = 0;

private:
    QList<std::function<void(QMessageBox *)>> FActions;
    QTimer FTimer;
};

// The cursor that the window shows with the mouse over the control.
Qt::CursorShape CursorOver(QWidget *control)
{
    QTest::mouseMove(control, control->rect().center());
    return control->window()->windowHandle()->cursor().shape();
}

// The controls that take no input during a run: all but the Close button, which
// asks to stop it.
QList<QWidget *> InputControls(const TMainForm &form)
{
    QList<QWidget *> controls;
    for (QWidget *control : Fields(form))
        if (control != form.CloseBtn && control != form.StatusBar1)
            controls << control;
    return controls;
}

// Rows of the large version-6 language table: enough for a copy of a second or
// more, so that a run can be watched, and stopped, halfway.
constexpr int LargeRows = 500000;
}

class TestMainForm : public QObject
{
    Q_OBJECT

    QTemporaryDir FRoot;
    int FCaseNumber = 0;

    QString Root(const QString &relative) const { return FRoot.filePath(relative); }

    // A fresh folder for each case: QSettings caches the files it has read, so a
    // settings file is never rewritten under the same path.
    QString NewCaseFolder()
    {
        const QString folder = Root(QStringLiteral("case%1").arg(++FCaseNumber));
        QDir().mkpath(folder);
        return folder;
    }

    void UseConfigFolders(const QString &userConfig, const QString &machineConfig)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(userConfig));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(machineConfig));
    }

    static void WriteSettings(const QString &path, const QByteArray &content)
    {
        if (content.isNull())
            return;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        WriteAll(path, content);
    }

    // A version-6 folder holding only a Language.db of LargeRows rows, made once
    // and only read.
    QString LargeSource()
    {
        const QString folder = Root(QStringLiteral("large-v6"));
        if (!QFile::exists(folder + QStringLiteral("/Language.db"))) {
            QDir().mkpath(folder);
            ExecSql(folder + QStringLiteral("/Language.db"),
                    LanguageSchema
                        + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO Language SELECT 'Property ' || i, 'English text ' || i, "
                                         "'Texte ' || i, 'Text ' || i, NULL, 'Testo ' || i FROM n;")
                              .arg(LargeRows));
        }
        return folder;
    }

    // A form ready to import the large source alone (and Accounts, whose source is
    // missing, after it) into a version-7 folder holding an older Language.db.
    void PrepareLargeRun(TMainForm &form, QString &dest)
    {
        dest = NewCaseFolder() + QStringLiteral("/v7");
        QVERIFY(QDir().mkpath(dest));
        ExecSql(dest + QStringLiteral("/Language.db"),
                QStringLiteral("CREATE TABLE Old (x); INSERT INTO Old VALUES ('kept');"));
        for (QCheckBox *box : CheckBoxes(form))
            box->setChecked(box == form.LanguageCB || box == form.AccountsCB);
        form.DFSourceEdit->setText(LargeSource());
        form.DFTargetEdit->setText(dest);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        for (const char *name : {"home/Papers", "config", "etc", "data", "run"})
            QVERIFY(QDir().mkpath(Root(QLatin1String(name))));
        QFile::setPermissions(Root(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", QFile::encodeName(Root(QStringLiteral("home"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Root(QStringLiteral("data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Root(QStringLiteral("run"))));
        UseConfigFolders(Root(QStringLiteral("config")), Root(QStringLiteral("etc")));
        // The documents folder is the one named by the XDG user folders.
        WriteAll(Root(QStringLiteral("config/user-dirs.dirs")), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    }

    void init() { UseConfigFolders(Root(QStringLiteral("config")), Root(QStringLiteral("etc"))); }

    void window()
    {
        TFormHost host;
        TMainForm form(host);
        QCOMPARE(form.windowTitle(), QStringLiteral("Velmora 7 Import Utility 7.01"));
        QCOMPARE(form.size(), QSize(618, 421));
        QCOMPARE(form.minimumSize(), QSize(618, 421));
        QCOMPARE(form.maximumSize(), QSize(618, 421));
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlag(Qt::Window));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

        QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(form.font().pixelSize(), 11);
        QVERIFY(!form.font().bold());
        for (QWidget *control : Fields(form)) {
            QCOMPARE(control->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(control->font().pixelSize(), 11);
            QCOMPARE(control->font().bold(), control == form.Label3);
        }

        // Centred on the screen.
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY2((form.geometry().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("window at %1,%2").arg(form.x()).arg(form.y())));

        for (QCheckBox *box : CheckBoxes(form))
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(form.StatusBar1->currentMessage(), QString());

        // No default (Enter) button and no keyboard accelerator.
        const QList<QPushButton *> buttons = form.findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 4);
        for (const QPushButton *button : buttons) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
            QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->objectName()));
        }
        for (const QCheckBox *box : CheckBoxes(form))
            QVERIFY2(QKeySequence::mnemonic(box->text()).isEmpty(), qPrintable(box->objectName()));
    }

    // A picture of the window as it comes up, kept beside the test program.
    void screenshot()
    {
        ProvideTahoma();
        TFormHost host;
        TMainForm form(host);
        // The default folders of an operator's machine, not the test's own.
        form.DFSourceEdit->setText(QStringLiteral("/home/operator/.local/share/Velmora 6/"));
        form.DFTargetEdit->setText(QStringLiteral("/var/lib/Dravenholt/Velmora 7/"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage picture = form.grab().toImage();
        QCOMPARE(picture.size(), QSize(618, 421));
        QVERIFY(picture.save(QStringLiteral("window-linux.png")));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption"); // null: not compared (filled by the creation step)

        auto row = [](const char *name, const char *kind, QRect geometry, const QString &caption) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << geometry << caption;
        };
        row("Label1", "QLabel", {16, 16, 103, 13}, QStringLiteral("Version 6 Data Folder"));
        row("DFSourceEdit", "QLineEdit", {16, 32, 505, 21}, QString());
        row("DFSourceBrowse", "QPushButton", {528, 32, 75, 25}, QStringLiteral("Browse"));
        row("Label2", "QLabel", {16, 72, 103, 13}, QStringLiteral("Version 7 Data Folder"));
        row("DFTargetEdit", "QLineEdit", {16, 88, 505, 21}, QString());
        row("DFTargetBrowse", "QPushButton", {528, 88, 75, 25}, QStringLiteral("Browse"));
        row("Label3", "QLabel", {16, 128, 389, 13},
            QStringLiteral("Import these selected Velmora 6 settings into Velmora 7:"));
        row("SystemCB", "QCheckBox", {16, 152, 330, 17}, QStringLiteral("System settings (System.db)"));
        row("LanguageCB", "QCheckBox", {16, 176, 330, 17}, QStringLiteral("Language settings (Language.db)"));
        // "&&" shows one "&" and makes no accelerator.
        row("AccountsCB", "QCheckBox", {16, 200, 330, 17},
            QStringLiteral("Player && house accounts, admin profiles (Accounts.db)"));
        row("PlayerNotesCB", "QCheckBox", {16, 224, 265, 17},
            QStringLiteral("Player notes (PlayerNotes.db -> PlayerData.db)"));
        row("RingCB", "QCheckBox", {16, 248, 330, 17},
            QStringLiteral("Ring game settings (RingGames.xml -> RingGames.db)"));
        row("TourneyCB", "QCheckBox", {16, 272, 330, 17},
            QStringLiteral("Tournament settings (Tournaments.xml -> Tournaments.db)"));
        row("BuddyCB", "QCheckBox", {16, 296, 330, 17},
            QStringLiteral("Buddy list settings (BuddyLists.xml -> EMailLists.db)"));
        row("BlacklistCB", "QCheckBox", {16, 320, 330, 17},
            QStringLiteral("Blacklist settings (Blacklist.xml -> Blacklist.db)"));
        row("ImportBtn", "QPushButton", {180, 360, 113, 25}, QStringLiteral("Import"));
        row("CloseBtn", "QPushButton", {324, 360, 113, 25}, QStringLiteral("Close"));
        row("StatusBar1", "QStatusBar", {0, 402, 618, 19}, QString(""));
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);

        TFormHost host;
        TMainForm form(host);
        const QList<QWidget *> found = form.findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QWidget *control = found.first();
        QCOMPARE(control, Fields(form).value(name));
        QCOMPARE(control->parentWidget(), &form);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        QCOMPARE(control->geometry(), geometry);
        if (auto *bar = qobject_cast<QStatusBar *>(control))
            QCOMPARE(bar->currentMessage(), caption);
        else if (!caption.isNull())
            QCOMPARE(control->property("text").toString(), caption);
    }

    void tabOrder()
    {
        TFormHost host;
        TMainForm form(host);
        QStringList chain;
        QWidget *widget = form.DFSourceEdit;
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != form.DFSourceEdit && chain.size() < 100);
        QCOMPARE(chain, QStringList({"DFSourceEdit", "DFSourceBrowse", "DFTargetEdit", "DFTargetBrowse", "ImportBtn",
                                     "CloseBtn", "SystemCB", "LanguageCB", "AccountsCB", "PlayerNotesCB", "RingCB",
                                     "TourneyCB", "BuddyCB", "BlacklistCB"}));
    }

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
        const QByteArray list("[General]\nDataFolder=a, b\n");
        const QByteArray bytes("[General]\nDataFolder=@ByteArray(/srv/v6)\n");

        QTest::newRow("no files") << QByteArray() << QByteArray() << defaultSource << defaultDest << QStringList();
        QTest::newRow("values") << QByteArray("[General]\nDataFolder=/srv/velmora 6/\n")
                                << QByteArray("[General]\nDataFolder=/srv/velmora 7\n") << "/srv/velmora 6/"
                                << "/srv/velmora 7" << QStringList();
        QTest::newRow("empty values") << QByteArray("[General]\nDataFolder=\n") << QByteArray("DataFolder=\n") << ""
                                      << "" << QStringList();
        QTest::newRow("files without the key") << QByteArray("[General]\nOther=/x\n") << QByteArray("Other=/y\n")
                                               << defaultSource << defaultDest << QStringList();
        // The faulty value ends the creation step: a box not yet filled stays empty.
        QTest::newRow("user list") << list << QByteArray("DataFolder=/srv/v7\n") << "" << "" << invalid;
        QTest::newRow("user byte array") << bytes << QByteArray() << "" << "" << invalid;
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
        WriteSettings(folder + QStringLiteral("/config/Dravenholt/Velmora 6.conf"), user);
        WriteSettings(folder + QStringLiteral("/etc/Dravenholt/Velmora 7.conf"), machine);

        TFormHost host;
        TMainForm form(host);
        const QString data = Root(QStringLiteral("data"));
        QCOMPARE(form.DFSourceEdit->text(), QString(source).replace(QStringLiteral("<data>"), data));
        QCOMPARE(form.DFTargetEdit->text(), dest);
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

        QTest::newRow("source empty, cancelled") << false << "" << QString() << "<documents>" << "";
        QTest::newRow("target empty, picked") << true << "" << "/srv/picked" << "<documents>" << "/srv/picked";
        QTest::newRow("source text, picked") << false << "/srv/v6" << "/srv/other" << "/srv/v6" << "/srv/other";
        QTest::newRow("target text, cancelled") << true << "/srv/v7" << QString() << "/srv/v7" << "/srv/v7";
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
        host.PickFolder = [&](QString &path) {
            if (picked.isNull())
                return false;
            path = picked;
            return true;
        };
        TMainForm form(host);
        QLineEdit *edit = target ? form.DFTargetEdit : form.DFSourceEdit;
        QLineEdit *other = target ? form.DFSourceEdit : form.DFTargetEdit;
        const QString otherText = other->text();
        edit->setText(text);
        (target ? form.DFTargetBrowse : form.DFSourceBrowse)->click();

        QCOMPARE(host.FolderTitles, QStringList{QStringLiteral("Select a folder")});
        QCOMPARE(host.FolderPaths,
                 QStringList{QString(openedAt).replace(QStringLiteral("<documents>"), Root(QStringLiteral("home/Papers")))});
        QCOMPARE(edit->text(), result);
        QCOMPARE(other->text(), otherText);
        QCOMPARE(host.BoxLines(), QStringList());
    }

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
        // An older Language.db in the destination brings up the overwrite question
        // while the run is under way.
        ExecSql(v7 + QStringLiteral("/Language.db"), QStringLiteral("CREATE TABLE Old (x);"));

        TFormHost host;
        host.Answers = {TAnswer::Yes};
        TMainForm form(host);
        // Each box is shown by the window's thread, the worker waiting, the window
        // still in its run.
        QStringList statusAtBoxes;
        host.OnBox = [&] {
            QVERIFY(QThread::currentThread() == form.thread());
            QVERIFY(form.IsRunning());
            QVERIFY(!form.ImportBtn->isEnabled());
            statusAtBoxes << form.StatusBar1->currentMessage();
        };
        for (QCheckBox *box : CheckBoxes(form))
            box->setChecked(box == form.LanguageCB);
        const QString sourceText = QStringLiteral("  ") + v6 + QStringLiteral("/ ");
        const QString destText = v7 + QStringLiteral("/\t");
        form.DFSourceEdit->setText(sourceText);
        form.DFTargetEdit->setText(destText);

        QTest::mouseClick(form.ImportBtn, Qt::LeftButton);
        form.WaitForRun();

        QCOMPARE(host.BoxLines(),
                 QStringList({"Warning: WARNING: Language.db database file already exists in destination folder. "
                              "Do you want to overwrite it?",
                              "Information: Language settings imported\r\n"}));
        QCOMPARE(statusAtBoxes, QStringList({"Importing...", ""}));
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
        for (const TScriptedHost::Box &box : host.Boxes)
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

    // A run stopped by a check leaves the status line alone.
    void importStopped_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("box");

        QTest::newRow("server running, blank folders")
            << true << " "
            << "Error: Version 7 is currently running. You must close it down before importing data.";
        QTest::newRow("blank folder") << false << " \t" << "Error: Data folder paths cannot be blank";
    }

    void importStopped()
    {
        QFETCH(bool, running);
        QFETCH(QString, source);
        QFETCH(QString, box);

        TFormHost host;
        host.Running = running;
        TMainForm form(host);
        form.DFSourceEdit->setText(source);
        QSignalSpy status(form.StatusBar1, &QStatusBar::messageChanged);
        form.ImportBtn->click();
        form.WaitForRun();
        QCOMPARE(host.BoxLines(), QStringList{box});
        QCOMPARE(status.size(), 0);
        QCOMPARE(form.DFSourceEdit->text(), source);
    }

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
        form.AccountsCB->setChecked(false);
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
            if (samples.size() % 10 == 1)
                for (QWidget *control : Fields(form))
                    QVERIFY2(CursorOver(control) == Qt::BusyCursor, qPrintable(control->objectName()));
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
        QVERIFY2(samples.size() >= 10, qPrintable(QString::number(samples.size())));
        QVERIFY2(progressPaints >= 3, qPrintable(QString::number(progressPaints)));
        QList<int> values;
        for (const TSample &sample : samples) {
            QCOMPARE(sample.Status, QStringLiteral("Importing..."));
            if (sample.Label == u"Language settings" && (values.isEmpty() || values.last() != sample.Value))
                values << sample.Value;
        }
        QVERIFY2(values.size() >= 3, qPrintable(QString::number(values.size())));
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
        host.Answers = {TAnswer::Yes, TAnswer(answer)}; // overwrite, then stop
        TMainForm form(host);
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
        if (stop) {
            QCOMPARE(host.BoxLines(), QStringList({overwrite, QStringLiteral("Confirm: Stop the import?"),
                                                   QStringLiteral("Information: Language settings NOT imported\r\n")}));
            QCOMPARE(ReadAll(dest + QStringLiteral("/Language.db")), oldFile);
            QCOMPARE(FolderEntries(dest), QStringList{QStringLiteral("Language.db")});
            QVERIFY(visibleAtSummary);
            QVERIFY(!form.isVisible());
        } else {
            // The run went on to the imports after the one under way.
            const QString missingAccounts = QStringLiteral("Error: Cannot find version 6 accounts database file:\r")
                                            + LargeSource() + QStringLiteral("/Accounts.db");
            QCOMPARE(host.BoxLines(),
                     QStringList({overwrite, QStringLiteral("Confirm: Stop the import?"), missingAccounts,
                                  QStringLiteral("Information: Language settings imported\r\nAccounts NOT imported\r\n")}));
            QCOMPARE(QueryRows(dest + QStringLiteral("/Language.db"), QStringLiteral("SELECT count(*) FROM Language")),
                     QStringList{QString::number(LargeRows)});
            QVERIFY(form.isVisible());
            QVERIFY(form.ImportBtn->isEnabled());
        }
        QCOMPARE(host.Errors, QStringList());
    }

    // The same with the Qt host's boxes, where the run goes on while "Stop the
    // import?" is up: answered at once, or only after the run has ended meanwhile
    // (its summary shown over the question), when Yes still closes the window.
    void closeDuringRunWithBoxes_data()
    {
        QTest::addColumn<bool>("answerAtOnce");
        QTest::addColumn<QString>("summary");
        QTest::newRow("stopped") << true << "Language settings NOT imported\n";
        QTest::newRow("run ends while asked") << false << "Language settings imported\n";
    }

    void closeDuringRunWithBoxes()
    {
        QFETCH(bool, answerAtOnce);
        QFETCH(QString, summary);

        TQtHost host;
        TMainForm form(host);
        QString dest;
        PrepareLargeRun(form, dest);
        form.AccountsCB->setChecked(false);
        const QByteArray oldFile = ReadAll(dest + QStringLiteral("/Language.db"));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QPointer<QMessageBox> question;
        QString questionText, questionTitle, shownSummary;
        QStringList questionButtons;
        TBoxScript script({
            [](QMessageBox *box) { ButtonOf(box, QStringLiteral("&Yes"))->click(); }, // overwrite
            [&](QMessageBox *box) {
                question = box;
                questionTitle = box->windowTitle();
                questionText = box->text();
                questionButtons = ButtonTexts(box);
                if (answerAtOnce)
                    ButtonOf(box, QStringLiteral("&Yes"))->click();
            },
            [&](QMessageBox *box) {
                shownSummary = box->text();
                ButtonOf(box, QStringLiteral("OK"))->click();
            },
        });
        connect(&form, &TMainForm::RunFinished, &form, [&] {
            if (!answerAtOnce && question)
                ButtonOf(question, QStringLiteral("&Yes"))->click();
        });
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
        QCOMPARE(shownSummary, summary);
        QVERIFY(!form.isVisible());
        if (answerAtOnce)
            QCOMPARE(ReadAll(dest + QStringLiteral("/Language.db")), oldFile);
        else
            QCOMPARE(QueryRows(dest + QStringLiteral("/Language.db"), QStringLiteral("SELECT count(*) FROM Language")),
                     QStringList{QString::number(LargeRows)});
    }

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
        ExecSql(v7 + QStringLiteral("/Language.db"), QStringLiteral("CREATE TABLE Old (x);"));

        TQtHost host;
        QStringList suggestions;
        QStringList chosen{QString(), folder + QStringLiteral("/report.json")}; // cancelled, then a file
        host.ChooseReportFile = [&](QWidget *parent, const QString &suggested) {
            [&] { QVERIFY(qobject_cast<QMessageBox *>(parent)); }();
            suggestions << suggested;
            return chosen.takeFirst();
        };
        TMainForm form(host);
        for (QCheckBox *box : CheckBoxes(form))
            box->setChecked(box == form.LanguageCB);
        form.DFSourceEdit->setText(v6);
        form.DFTargetEdit->setText(v7);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QString question, title, text, details, defaultButton;
        QStringList buttons;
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
                defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                details = box->detailedText();
                QAbstractButton *save = ButtonOf(box, QStringLiteral("Save report..."));
                QVERIFY(save);
                save->click(); // cancelled
                QVERIFY(!QFile::exists(folder + QStringLiteral("/report.json")));
                save->click();
                openAfterSaving = box->isVisible();
                ButtonOf(box, QStringLiteral("OK"))->click();
            },
        });
        form.ImportBtn->click();
        form.WaitForRun();

        QCOMPARE(script.Handled, 2);
        QCOMPARE(question, QStringLiteral("WARNING: Language.db database file already exists in destination folder. "
                                          "Do you want to overwrite it?"));
        QCOMPARE(title, QStringLiteral("Information"));
        QCOMPARE(icon, int(QMessageBox::Information));
        QCOMPARE(text, QStringLiteral("Language settings imported\n"));
        QCOMPARE(buttons, QStringList({"OK", "Save report...", "Show Details..."}));
        QCOMPARE(defaultButton, QStringLiteral("OK"));
        const QStringList lines = details.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Language settings: 4 read, 2 stored, 2 skipped (duplicate key)"));
        for (const QString &line : lines.mid(1))
            QVERIFY2(line.startsWith(u"  ") && line.contains(QStringLiteral("duplicate key")), qPrintable(line));
        QVERIFY(lines[1].contains(QStringLiteral("Welcome")));
        QVERIFY(lines[2].contains(QStringLiteral("Bye")));

        QVERIFY(openAfterSaving);
        QCOMPARE(suggestions, QStringList(2, Root(QStringLiteral("home/Papers/velmora7-import-report.json"))));
        QJsonParseError error;
        const QJsonDocument report = QJsonDocument::fromJson(ReadAll(folder + QStringLiteral("/report.json")), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(report.object().value(QStringLiteral("program")).toString(), QStringLiteral("velmora7-import 7.01"));
        QCOMPARE(report.object().value(QStringLiteral("outcome")).toString(), QStringLiteral("completed"));
        QCOMPARE(QueryRows(v7 + QStringLiteral("/Language.db"), QStringLiteral("SELECT Property, Lang1 FROM Language")),
                 QStringList({"Welcome|Hello", "Bye|Goodbye"}));
    }

    void messageBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action"); // a button's text, "Escape", "Return" or "close"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");

        const int warning = int(TMessageKind::Warning), confirm = int(TMessageKind::Confirmation);
        const QStringList yesNo{"&No", "&Yes"};
        const int warningIcon = QMessageBox::Warning, infoIcon = QMessageBox::Information;
        QTest::newRow("warning, Escape") << warning << "Escape" << int(TAnswer::Cancel) << "Warning" << warningIcon
                                         << yesNo << "&Yes";
        QTest::newRow("warning, Return") << warning << "Return" << int(TAnswer::Yes) << "Warning" << warningIcon
                                         << yesNo << "&Yes";
        QTest::newRow("warning, Yes") << warning << "&Yes" << int(TAnswer::Yes) << "Warning" << warningIcon << yesNo
                                      << "&Yes";
        QTest::newRow("warning, No") << warning << "&No" << int(TAnswer::No) << "Warning" << warningIcon << yesNo
                                     << "&Yes";
        QTest::newRow("warning, closed") << warning << "close" << int(TAnswer::Cancel) << "Warning" << warningIcon
                                         << yesNo << "&Yes";
        QTest::newRow("confirmation, Escape") << confirm << "Escape" << int(TAnswer::Cancel) << "Confirm" << infoIcon
                                              << yesNo << "&Yes";
        QTest::newRow("confirmation, No") << confirm << "&No" << int(TAnswer::No) << "Confirm" << infoIcon << yesNo
                                          << "&Yes";
        QTest::newRow("error") << int(TMessageKind::Error) << "Return" << int(TAnswer::OK) << "Error"
                               << int(QMessageBox::Critical) << QStringList{"OK"} << "OK";
        QTest::newRow("information, Escape") << int(TMessageKind::Information) << "Escape" << int(TAnswer::OK)
                                             << "Information" << infoIcon << QStringList{"OK"} << "OK";
    }

    void messageBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);

        QString seenTitle, seenText, seenDefault;
        QStringList seenButtons;
        int seenIcon = -1;
        TModalAction act([&](QMessageBox *box) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = ButtonTexts(box);
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (action == u"Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == u"Return")
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == u"close")
                box->close();
            else
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == action)
                        button->click();
        });
        TQtHost host;
        const TAnswer result = host.ShowMessageBox(TMessageKind(kind), u"One\rTwo\r\n\rThree");
        QVERIFY(act.Done);
        QCOMPARE(int(result), answer);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenText, QStringLiteral("One\nTwo\n\nThree"));
        QCOMPARE(seenIcon, icon);
        QCOMPARE(seenButtons, buttons);
        QCOMPARE(seenDefault, defaultButton);
    }

    void generalErrorDisplay_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "SQLite3 error: no such table: Language" << ""
                                          << "SQLite3 error: no such table: Language.";
        QTest::newRow("ends in a period") << "SQLite3 error: database is not connected." << ""
                                          << "SQLite3 error: database is not connected.";
        QTest::newRow("ends in a quote") << "Invalid data type for 'DataFolder'" << ""
                                         << "Invalid data type for 'DataFolder'";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("with where it happened")
            << "SQLite3 error: file is not a database" << "While importing Language settings from:\r/v6/Language.db"
            << "SQLite3 error: file is not a database.\n\nWhile importing Language settings from:\n/v6/Language.db";
    }

    void generalErrorDisplay()
    {
        QFETCH(QString, message);
        QFETCH(QString, context);
        QFETCH(QString, shown);

        TFormHost formHost;
        TMainForm form(formHost);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QString seenTitle, seenText;
        QStringList seenButtons;
        int seenIcon = -1;
        QWidget *owner = nullptr;
        TModalAction act([&](QMessageBox *box) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = ButtonTexts(box);
            owner = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        TQtHost host;
        host.ShowError(message.toStdU16String(), context.toStdU16String());
        QVERIFY(act.Done);
        QCOMPARE(seenTitle, QStringLiteral("test_mainform")); // the program file's name
        QCOMPARE(seenText, shown);
        QCOMPARE(seenIcon, int(QMessageBox::Critical));
        QCOMPARE(seenButtons, QStringList{"OK"});
        QCOMPARE(owner, &form);
        QVERIFY(form.isVisible()); // the window goes on as before
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("no dot") << "velmora7-import" << "velmora7-import";
        QTest::newRow("extension") << "VelmoraImport.exe" << "Velmoraimport";
        QTest::newRow("first dot") << "VELMORA.Import.exe" << "Velmora";
        QTest::newRow("empty") << "" << "";
    }

    void applicationTitle()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(TQtHost::ApplicationTitle(file), title);
    }
};

QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
