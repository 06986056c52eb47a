// The main window on the offscreen platform: its controls, the creation step from
// the settings files, Browse and the import run; and the Qt host's message boxes.
#include "app/qt/MainForm.h"
#include "app/qt/QtHost.h"
#include "QtTestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// A scripted host that also lets a test look at the window while a box is up.
class TFormHost : public TScriptedSystemHost
{
public:
    std::function<void()> OnBox;

    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override
    {
        if (OnBox)
            OnBox();
        return TScriptedSystemHost::ShowMessageBox(kind, text);
    }
};

// The check box of a kind of data, by the run table's name for the kind.
QCheckBox *Box(const TMainForm &form, std::u16string_view kind)
{
    return form.CheckBox(std::size_t(RunTableIndexOfKind(kind)));
}

// The check boxes in the order of the run table.
QList<QCheckBox *> CheckBoxes(const TMainForm &form)
{
    return {Box(form, u"system"), Box(form, u"language"), Box(form, u"accounts"), Box(form, u"notes"),
            Box(form, u"ring"),   Box(form, u"tournaments"), Box(form, u"buddies"), Box(form, u"blacklist")};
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
            {QStringLiteral("SystemCB"), Box(form, u"system")},
            {QStringLiteral("LanguageCB"), Box(form, u"language")},
            {QStringLiteral("AccountsCB"), Box(form, u"accounts")},
            {QStringLiteral("RingCB"), Box(form, u"ring")},
            {QStringLiteral("TourneyCB"), Box(form, u"tournaments")},
            {QStringLiteral("BuddyCB"), Box(form, u"buddies")},
            {QStringLiteral("BlacklistCB"), Box(form, u"blacklist")},
            {QStringLiteral("PlayerNotesCB"), Box(form, u"notes")}};
}

const QString LanguageSchema = QStringLiteral(
    "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);");

// Runs the action on the modal dialog of type T as soon as it is up (the dialog
// runs its own event loop, so the action is queued before it is opened).
template <typename T>
class TModalDialogAction : public QObject
{
public:
    explicit TModalDialogAction(std::function<void(T *)> action) : FAction(std::move(action))
    {
        connect(&FTimer, &QTimer::timeout, this, [this] {
            auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            FTimer.stop();
            Done = true;
            FAction(dialog);
        });
        FTimer.start(10);
    }
    bool Done = false;

private:
    std::function<void(T *)> FAction;
    QTimer FTimer;
};
using TModalAction = TModalDialogAction<QMessageBox>;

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

// What of a box is not as the form's: each of its widgets in the form's font
// (Tahoma, 11 pixels), no icon on a button.
QStringList BoxLookProblems(const QWidget *box)
{
    QStringList problems;
    QList<const QWidget *> widgets{box};
    for (const QWidget *child : box->findChildren<QWidget *>())
        widgets << child;
    for (const QWidget *widget : widgets) {
        const QString name = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        if (widget->font().family() != u"Tahoma" || widget->font().pixelSize() != 11)
            problems << name + QStringLiteral(": ") + widget->font().toString();
        if (auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->icon().isNull())
            problems << name + QStringLiteral(": an icon on ") + button->text();
    }
    return problems;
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

// The cursor that the window shows with the mouse over the control. The mouse
// comes from outside the window: moved to where it already is, it would not
// enter the control.
Qt::CursorShape CursorOver(QWidget *control)
{
    QTest::mouseMove(control->window(), QPoint(-10, -10));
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

// The labels and check boxes, whose captions must show whole.
QList<QWidget *> Captioned(const TMainForm &form)
{
    QList<QWidget *> controls{form.Label1, form.Label2, form.Label3};
    for (QCheckBox *box : CheckBoxes(form))
        controls << box;
    return controls;
}

// The room a control has for its caption, and the caption's size in the
// control's font.
QRect CaptionRoom(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    return qobject_cast<QLabel *>(control)->contentsRect();
}

QSize CaptionSize(QWidget *control)
{
    const QString text = control->property("text").toString();
    return control->fontMetrics().size(qobject_cast<QCheckBox *>(control) ? Qt::TextShowMnemonic : 0, text);
}

// The darkness of a picture: 255 - grey, summed over its pixels.
qint64 Ink(const QImage &picture)
{
    qint64 ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += 255 - qGray(picture.pixel(x, y));
    return ink;
}

// A label drawn on white at its own device pixel ratio.
QImage Drawn(QWidget *label)
{
    const qreal ratio = label->devicePixelRatioF();
    QImage picture((QSizeF(label->size()) * ratio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    label->render(&picture);
    return picture;
}

// Runs the current test row in a child process of this program with the
// environment given, the command line before it (a program that starts the
// child, and its arguments) when one is given; the child's failure is this
// row's, its skip this row's skip.
void RunRowInChild(const QProcessEnvironment &environment, const QStringList &wrapper = {})
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = wrapper;
    arguments << QCoreApplication::applicationFilePath()
              << QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                             QLatin1String(QTest::currentDataTag()));
    child.start(arguments.takeFirst(), arguments);
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    [&] {
        QVERIFY2(finished, "the child did not finish");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains(" 0 failed"), output.constData());
        if (output.contains("SKIP   :"))
            QSKIP(output.constData());
    }();
}

// Whether this process runs at the given scale; when not, the current test row
// is run by a child process of this program at that scale (QT_SCALE_FACTOR),
// and its failure is this row's.
bool RunsAtScale(double scale)
{
    if (qFuzzyCompare(qApp->devicePixelRatio(), scale))
        return true;
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        [&] { QFAIL(qPrintable(QStringLiteral("the child runs at %1, not %2").arg(qApp->devicePixelRatio()).arg(scale))); }();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    RunRowInChild(environment);
    return false;
}

// Whether this process runs on an X server (Qt's xcb platform), where the keys
// and clicks of xdotool come through the window system as the operator's: the
// default button, the focus and the keys the window system and Qt give them.
// When not, the current test row is run by a child process of this program on
// an X server of its own (Xvfb, no window manager, as the README's picture).
bool RunsOnXServer()
{
    if (QGuiApplication::platformName() == u"xcb")
        return true;
    if (qEnvironmentVariableIsSet("VELMORA_X_CHILD")) {
        [&] { QFAIL(qPrintable(QStringLiteral("the child runs on %1").arg(QGuiApplication::platformName()))); }();
        return false;
    }
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        [&] { QSKIP("xvfb-run or xdotool is missing (scripts/deps.sh installs them)"); }();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VELMORA_X_CHILD"), QStringLiteral("1"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Under AddressSanitizer the libraries of the X platform (D-Bus, xcb,
    // fontconfig) keep memory to the end that LeakSanitizer reports: the child
    // looks for leaks no more (this program does, on the offscreen platform).
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    RunRowInChild(environment, {xvfbRun, QStringLiteral("-a"), QStringLiteral("-s"),
                                QStringLiteral("-screen 0 1280x1024x24")});
    return false;
}

// Shows the window and makes it the active one (the one the X server gives the
// keys to); false when it does not become so.
bool ShowActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// xdotool: keys ("Return", "shift+Tab", "alt+F4") and clicks, through the X
// server, to the window that has the X server's input focus or is under the
// pointer. Each returns once the X server has them and the events that follow
// from them have had time to be processed (a while: the machine may be busy).
void XDoTool(const QStringList &arguments)
{
    [&] { QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0); }();
}

constexpr int XInputSettleMs = 150;

void XKey(const QString &keys)
{
    XDoTool({QStringLiteral("key"), keys});
    QTest::qWait(XInputSettleMs);
}

void XClick(QWidget *control, QPoint at = QPoint(-1, -1))
{
    const QPoint place = control->mapToGlobal(at == QPoint(-1, -1) ? control->rect().center() : at);
    XDoTool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(place.x()),
             QString::number(place.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(XInputSettleMs);
}

// Rows of the large version-6 language table: enough for a copy of a second or
// more, so that a run can be watched, and stopped, halfway.
constexpr int LargeRows = 2000000;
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
            box->setChecked(box == Box(form, u"language") || box == Box(form, u"accounts"));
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

        // The program's icon, drawn as the PNG of app/icon.
        QVERIFY(ProgramIcon().availableSizes().contains(QSize(48, 48)));
        QCOMPARE(form.windowIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 QImage(QStringLiteral(":/icons/velmora7-import-48.png"))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));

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

    // The status bar shows as the system's does while it is idle: a panel
    // whose sunken edge is drawn (its top and left darker than the window, its
    // bottom and right lighter), the place of a size grip at its right left
    // free.
    void statusBarPanel()
    {
        TFormHost host;
        TMainForm form(host);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage picture = form.grab().toImage();
        const QRect bar = form.StatusBar1->geometry();
        const int window = qGray(form.palette().color(QPalette::Window).rgb());
        const auto grey = [&](int x, int y) { return qGray(picture.pixel(bar.left() + x, bar.top() + y)); };
        const int panelRight = bar.width() - bar.height() + 1; // the grip's place: a square at the right
        QStringList problems;
        for (int x = 4; x < panelRight - 4; x += 7) {
            if (grey(x, 2) >= window)
                problems << QStringLiteral("top edge at %1").arg(x);
            if (grey(x, bar.height() - 1) < window)
                problems << QStringLiteral("bottom edge at %1").arg(x);
        }
        if (grey(0, bar.height() / 2) >= window)
            problems << QStringLiteral("left edge");
        for (int x = panelRight + 1; x < bar.width(); ++x)
            for (int y = 0; y < bar.height(); ++y)
                if (grey(x, y) != window)
                    problems << QStringLiteral("the grip's place at %1,%2").arg(x).arg(y);
        QCOMPARE(problems.mid(0, 5), QStringList());
    }

    // During a run the status line and the import beside it stand on one line,
    // each drawn whole: the descenders of "Importing..." and of "Language
    // settings" end on the same row of pixels.
    void statusBarTexts()
    {
        TFormHost host;
        TMainForm form(host);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.StatusBar1->showMessage(QStringLiteral("Importing..."));
        form.ImportLabel->setText(QStringLiteral("Language settings"));
        form.ImportLabel->show();
        form.ImportProgress->show();
        QCoreApplication::processEvents();
        const QImage bar = form.StatusBar1->grab().toImage();
        const QRect label = form.ImportLabel->geometry();
        // The rows with ink between two columns, inside the panel's edges.
        const auto inked = [&](int left, int right) {
            QPair<int, int> rows{-1, -1};
            for (int y = 3; y < bar.height() - 1; ++y)
                for (int x = left; x < right; ++x)
                    if (qGray(bar.pixel(x, y)) < 96) {
                        rows = {rows.first < 0 ? y : rows.first, y};
                        break;
                    }
            return rows;
        };
        const QPair<int, int> message = inked(4, label.left() - 2);
        QVERIFY(message.first > 0);
        QCOMPARE(inked(label.left(), label.right() + 1), message);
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
        if (qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control)) {
            // In its place, and at least as large as laid out: it grows to its caption.
            QCOMPARE(control->pos(), geometry.topLeft());
            QVERIFY2(control->width() >= geometry.width() && control->height() >= geometry.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(control->width()).arg(control->height())));
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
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

    // Every caption shows whole, in Tahoma and in the font that stands in for it
    // where there is no Tahoma, at every scale: each label and check box keeps its
    // place and grows, no control overlaps another, and no caption's ink is cut at
    // its control's right edge.
    void captions_data()
    {
        QTest::addColumn<bool>("tahoma");
        QTest::addColumn<double>("scale");
        for (const bool tahoma : {true, false})
            for (const double scale : {1.0, 1.25, 1.5, 2.0})
                QTest::addRow("%s, scale %g", tahoma ? "Tahoma" : "no Tahoma", scale) << tahoma << scale;
    }

    void captions()
    {
        QFETCH(bool, tahoma);
        QFETCH(double, scale);
        if (!RunsAtScale(scale))
            return;
        const auto restore = qScopeGuard([] { ProvideTahoma(); });
        if (tahoma) {
            ProvideTahoma();
        } else {
            QFontDatabase::removeAllApplicationFonts();
            if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
                QSKIP("Tahoma is installed on this system");
        }
        TFormHost host;
        TMainForm form(host);
        QCOMPARE(QFontInfo(form.font()).family() == u"Tahoma", tahoma);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.devicePixelRatioF(), scale);

        const QImage picture = form.grab().toImage();
        const QRgb background = form.palette().color(QPalette::Window).rgb();
        for (QWidget *control : Captioned(form)) {
            const QString name = control->objectName();
            const QSize caption = CaptionSize(control);
            const QRect room = CaptionRoom(control);
            QVERIFY2(caption.width() <= room.width() && caption.height() <= room.height(),
                     qPrintable(QStringLiteral("%1: caption %2x%3, room %4x%5")
                                    .arg(name)
                                    .arg(caption.width())
                                    .arg(caption.height())
                                    .arg(room.width())
                                    .arg(room.height())));
            // The last column of device pixels inside the control is background.
            const QRect place = control->geometry();
            const int x = int(std::floor((place.right() + 1) * scale)) - 1;
            for (int y = int(std::ceil(place.top() * scale)); y < int(std::floor((place.bottom() + 1) * scale)); ++y)
                QVERIFY2(picture.pixel(x, y) == background,
                         qPrintable(QStringLiteral("%1: ink at its right edge, device pixel %2,%3").arg(name).arg(x).arg(y)));
        }
        const QList<QWidget *> controls = Fields(form).values();
        for (QWidget *control : controls) {
            QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
            for (QWidget *other : controls)
                QVERIFY2(control == other || !control->geometry().intersects(other->geometry()),
                         qPrintable(control->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
        }
    }

    // The bold label is drawn bold, at every scale: it carries clearly more ink
    // than the same text in the regular face, as much as at scale 1, where
    // fonts-wine's Tahoma Bold draws its bitmaps (its outlines, drawn as they
    // are, carry the same ink as the regular face's; emboldened by Qt alone,
    // 1.15 to 1.2 times at scales 1.5 and 2, thin beside the bitmaps' 1.35).
    void boldCaption_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("onXServer"); // drawn on an X server (Qt's xcb platform), else offscreen
        for (const bool onXServer : {false, true})
            for (const double scale : {1.0, 1.5, 2.0})
                QTest::addRow("%s, scale %g", onXServer ? "X server" : "offscreen", scale) << scale << onXServer;
    }

    void boldCaption()
    {
        QFETCH(double, scale);
        QFETCH(bool, onXServer);
        if ((onXServer && !RunsOnXServer()) || !RunsAtScale(scale))
            return;
        ProvideTahoma();
        if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
            QSKIP("no Tahoma: neither on the system nor from fonts-wine");
        TFormHost host;
        TMainForm form(host);
        QLabel regular(form.Label3->text());
        regular.setFont(form.font());
        regular.resize(form.Label3->size());
        QCOMPARE(QFontInfo(form.Label3->font()).styleName(), QStringLiteral("Bold"));
        const qint64 bold = Ink(Drawn(form.Label3));
        const qint64 plain = Ink(Drawn(&regular));
        qInfo("ink of the bold label: %.2f times the regular's", double(bold) / double(plain));
        QVERIFY2(bold * 100 >= plain * 128,
                 qPrintable(QStringLiteral("bold %1, regular %2").arg(bold).arg(plain)));
    }

    // The window's frame is centred on the screen once shown.
    void placement()
    {
        TFormHost host;
        TMainForm form(host);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = form.screen()->availableGeometry();
        QTRY_VERIFY2((form.frameGeometry().center() - screen.center()).manhattanLength() <= 1,
                     qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                    .arg(form.frameGeometry().x())
                                    .arg(form.frameGeometry().y())
                                    .arg(form.frameGeometry().width())
                                    .arg(form.frameGeometry().height())));
    }

    // Every box and the folder picker come up centred on the screen, not over the
    // window, which is put in a corner.
    void boxesCentred_data()
    {
        QTest::addColumn<QString>("box");
        for (const char *box : {"error", "warning", "confirmation", "information", "summary", "folder"})
            QTest::newRow(box) << QString::fromLatin1(box);
    }

    void boxesCentred()
    {
        QFETCH(QString, box);
        TFormHost formHost;
        TMainForm form(formHost);
        QVERIFY(ShowActive(form));
        form.move(0, 0);
        QTRY_COMPARE(form.frameGeometry().topLeft(), QPoint(0, 0));

        QRect shown;
        TModalDialogAction<QDialog> act([&](QDialog *dialog) {
            shown = dialog->frameGeometry();
            dialog->reject();
        });
        TQtHost host;
        host.Owner = &form;
        std::u16string path;
        if (box == u"error")
            host.ShowError(u"SQLite3 error: file is not a database", u"While importing Language settings from:\r/v6");
        else if (box == u"warning")
            host.ShowMessageBox(TMessageKind::Warning, u"WARNING: Language.db database file already exists.");
        else if (box == u"confirmation")
            host.ShowMessageBox(TMessageKind::Confirmation, u"Stop the import?");
        else if (box == u"information")
            host.ShowMessageBox(TMessageKind::Information, u"Language settings imported\r\n");
        else if (box == u"summary")
            host.ShowSummary(u"Language settings imported\r\n", u"Language settings: 4 read, 2 stored\r\n",
                             [] { return std::string("{}"); });
        else
            host.SelectFolder(u"Select a folder", path);
        QVERIFY(act.Done);
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY2((shown.center() - screen.center()).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1x%2 at %3,%4").arg(shown.width()).arg(shown.height()).arg(shown.x()).arg(shown.y())));
    }

    // The folder picker: the title text, a tree of folders from "/", OK and
    // Cancel, nothing else. It opens at the folder given, or at "/" when the text
    // names no folder; OK gives the folder selected, never "/"; Cancel nothing.
    void folderPicker_data()
    {
        QTest::addColumn<QString>("start");    // "<root>" stands for a folder of the test's
        QTest::addColumn<QString>("selected"); // at opening; "/" for the root
        QTest::addColumn<QString>("pick");     // the folder picked in the tree; null: none
        QTest::addColumn<QString>("button");   // "OK" or "Cancel"
        QTest::addColumn<QString>("result");   // null: nothing chosen

        QTest::newRow("folder, OK") << "<root>/a/b" << "<root>/a/b" << QString() << "OK" << "<root>/a/b";
        QTest::newRow("folder with a final slash, OK") << "<root>/a/b/" << "<root>/a/b" << QString() << "OK"
                                                       << "<root>/a/b";
        QTest::newRow("hidden folder, OK") << "<root>/.hidden/c" << "<root>/.hidden/c" << QString() << "OK"
                                           << "<root>/.hidden/c";
        QTest::newRow("folder, another picked") << "<root>/a/b" << "<root>/a/b" << "<root>/a" << "OK" << "<root>/a";
        QTest::newRow("folder, Cancel") << "<root>/a/b" << "<root>/a/b" << "<root>/a" << "Cancel" << QString();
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
        for (const char *folder : {"a/b", ".hidden/c"})
            QVERIFY(QDir().mkpath(root + u'/' + QLatin1String(folder)));
        WriteAll(root + QStringLiteral("/a/file.txt"), "not a folder");
        const auto resolve = [&](QString path) { return path.replace(QStringLiteral("<root>"), root); };

        QString title, atOpening, okAtOpening;
        QStringList buttons, problems;
        TModalDialogAction<TFolderDialog> act([&](TFolderDialog *dialog) {
            title = dialog->Title->text();
            for (const QAbstractButton *child : dialog->findChildren<QAbstractButton *>())
                buttons << child->text();
            buttons.sort();
            if (!dialog->findChildren<QLineEdit *>().isEmpty())
                problems << QStringLiteral("a line edit");
            for (int column = 0; column < dialog->Model->columnCount(); ++column)
                if (dialog->Tree->isColumnHidden(column) != (column != 0))
                    problems << QStringLiteral("column %1 shown or hidden wrongly").arg(column);
            if (dialog->Model->filter().testFlag(QDir::Files))
                problems << QStringLiteral("files listed");
            const QModelIndex current = dialog->Tree->currentIndex();
            atOpening = dialog->Model->filePath(current);
            okAtOpening = dialog->Buttons->button(QDialogButtonBox::Ok)->isEnabled() ? "enabled" : "disabled";
            for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
                if (!dialog->Tree->isExpanded(above))
                    problems << dialog->Model->filePath(above) + QStringLiteral(" not expanded");
            // In view once the folders above it are listed.
            if (!QTest::qWaitFor([&] {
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
            dialog->Tree->setCurrentIndex(dialog->Model->index(QStringLiteral("/")));
            if (dialog->Buttons->button(QDialogButtonBox::Ok)->isEnabled())
                problems << QStringLiteral("OK enabled at the root");
            dialog->Tree->setCurrentIndex(now);
            QTest::mouseClick(dialog->Buttons->button(button == u"OK" ? QDialogButtonBox::Ok
                                                                       : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        TQtHost host;
        std::u16string path = resolve(start).toStdU16String();
        const bool chosen = host.SelectFolder(u"Select a folder", path);

        QVERIFY(act.Done);
        QCOMPARE(title, QStringLiteral("Select a folder"));
        QCOMPARE(buttons, QStringList({"Cancel", "OK"}));
        QCOMPARE(problems.join(QStringLiteral("; ")), QString());
        QCOMPARE(atOpening, resolve(selected));
        QCOMPARE(okAtOpening, QString::fromLatin1(selected == u"/" ? "disabled" : "enabled"));
        QCOMPARE(chosen, !result.isNull());
        QCOMPARE(ToQ(path), chosen ? resolve(result) : resolve(start));
    }

    // Without a display the window's program says so, and what to use instead,
    // and ends with status 2 (instead of Qt's abort).
    void noDisplay_data()
    {
        QTest::addColumn<QStringList>("settings"); // NAME=value; the three variables are unset otherwise
        QTest::newRow("no display variables") << QStringList();
        QTest::newRow("empty display variables")
            << QStringList({"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
        QTest::newRow("an X display that is not there") << QStringList({"DISPLAY=:65431"});
    }

    void noDisplay()
    {
        QFETCH(QStringList, settings);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        for (const QString &setting : settings)
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess window;
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(WINDOW_PATH), QStringList());
        QVERIFY(window.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(window.readAllStandardError());
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 2);
        QCOMPARE(window.readAllStandardOutput(), QByteArray());
        QVERIFY2(errors.endsWith(QStringLiteral(
                     "No display: use velmora7-import-cli for a run without a window (see --help)\n")),
                 qPrintable(errors));
        if (settings.isEmpty())
            QCOMPARE(errors.count(u'\n'), 1); // that line alone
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
        // Cancelled, then a version-6 file (refused), then a file of its own.
        // Cancelled, then a version-6 file (refused), then a file in no folder
        // (not written), then a file of its own.
        QStringList chosen{QString(), v6 + QStringLiteral("/Language.db"), folder + QStringLiteral("/absent/report.json"),
                           folder + QStringLiteral("/report.json")};
        const QByteArray v6File = ReadAll(v6 + QStringLiteral("/Language.db"));
        host.ChooseReportFile = [&](QWidget *parent, const QString &suggested) {
            [&] { QVERIFY(qobject_cast<QMessageBox *>(parent)); }();
            suggestions << suggested;
            return chosen.takeFirst();
        };
        TMainForm form(host);
        for (QCheckBox *box : CheckBoxes(form))
            box->setChecked(box == Box(form, u"language"));
        form.DFSourceEdit->setText(v6);
        form.DFTargetEdit->setText(v7);
        QVERIFY(ShowActive(form));

        QString question, title, text, details, defaultButton, refusal, failure;
        QStringList buttons, order, look;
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
        QCOMPARE(order.mid(order.indexOf(QStringLiteral("Save report...")), 2), QStringList({"Save report...", "OK"}));
        QCOMPARE(look, QStringList());
        QCOMPARE(defaultButton, QStringLiteral("OK"));
        const QStringList lines = details.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Language settings: 4 read, 2 stored, 2 skipped (duplicate key)"));
        for (const QString &line : lines.mid(1))
            QVERIFY2(line.startsWith(u"  ") && line.contains(QStringLiteral("duplicate key")), qPrintable(line));
        QVERIFY(lines[1].contains(QStringLiteral("Welcome")));
        QVERIFY(lines[2].contains(QStringLiteral("Bye")));

        QVERIFY(openAfterSaving);
        // One wording on both systems, with the system's reason.
        QCOMPARE(failure, QStringLiteral("Error:Cannot write the report file \"") + folder
                              + QStringLiteral("/absent/report.json\": No such file or directory."));
        QCOMPARE(suggestions, QStringList(4, Root(QStringLiteral("home/Papers/velmora7-import-report.json"))));
        QJsonParseError error;
        const QJsonDocument report = QJsonDocument::fromJson(ReadAll(folder + QStringLiteral("/report.json")), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(ReportSchemaMismatch(ReadAll(folder + QStringLiteral("/report.json"))), QString());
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
        // The window's own question, whose default is No.
        const int own = int(TMessageKind::Confirmation) + 100;
        QTest::newRow("own question, Return") << own << "Return" << int(TAnswer::No) << "Confirm" << infoIcon << yesNo
                                              << "&No";
        QTest::newRow("own question, Escape") << own << "Escape" << int(TAnswer::No) << "Confirm" << infoIcon << yesNo
                                              << "&No";
        QTest::newRow("own question, closed") << own << "close" << int(TAnswer::No) << "Confirm" << infoIcon << yesNo
                                              << "&No";
        QTest::newRow("own question, Yes") << own << "&Yes" << int(TAnswer::Yes) << "Confirm" << infoIcon << yesNo
                                           << "&No";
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
        QStringList seenButtons, seenLook;
        int seenIcon = -1;
        TModalAction act([&](QMessageBox *box) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = ButtonTexts(box);
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            seenLook = BoxLookProblems(box);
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
        const TAnswer result = kind >= 100 ? AskWithNoByDefault(nullptr, TMessageKind(kind - 100), u"One\rTwo\r\n\rThree")
                                           : host.ShowMessageBox(TMessageKind(kind), u"One\rTwo\r\n\rThree");
        QVERIFY(act.Done);
        QCOMPARE(seenLook, QStringList());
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
        QVERIFY(ShowActive(form));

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
