// The window's test support: the fixture's folders, the controls and boxes, and runs in a child at a scale or on X.
#include "MainFormTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

namespace {
// Runs the current test row in a child process of this program with the
// environment given, the command line before it (a program that starts the
// child, and its arguments) when one is given; the child's failure is this
// row's, its skip this row's skip.
void RunRowInChild(const QProcessEnvironment &environment, const QStringList &wrapper = {})
{
    QProcess child;
    child.setProcessEnvironment(environment);
    // Both of the child's streams land in one buffer, so whichever stream carries the reason of a
    // failure, it ends up in the message that this row shows.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = wrapper;
    // "function:tag" is Qt Test's way to name a single data row, so the child runs this row and
    // not the whole program. With a wrapper, the test program and the row become the last
    // arguments of the wrapper's own command line.
    arguments << QCoreApplication::applicationFilePath()
              << QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                             QLatin1String(QTest::currentDataTag()));
    // start() takes the list by reference, so it sees the list without the program's name
    // whichever argument is evaluated first.
    child.start(arguments.takeFirst(), arguments);
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    [&] {
        QVERIFY2(finished, "the child did not finish");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // An exit status of 0 is not enough, since a wrapper could end well without the tests
        // having run: Qt Test's totals must be there too. The leading space keeps "10 failed" from
        // matching.
        QVERIFY2(output.contains(" 0 failed"), output.constData());
        // A skipped row also exits with 0, so without this test a skip in the child would count as
        // a pass here.
        if (output.contains("SKIP   :"))
            QSKIP(output.constData());
    }();
}

// Runs xdotool with the arguments given; fails the test when it does not succeed.
void XDoTool(const QStringList &arguments)
{
    // QProcess::execute gives a negative number when the program cannot be started or crashes, so
    // the comparison with 0 covers those cases as well as xdotool's own failures.
    [&] { QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0); }();
}

// Milliseconds that XKey and XClick spend in qWait after xdotool has returned. qWait keeps the
// event loop running, which is what lets the window receive the input.
constexpr int XInputSettleMs = 150;
}

QCheckBox *Box(const TMainForm &form, std::u16string_view kind)
{
    return form.CheckBox(std::size_t(RunTableIndexOfKind(kind)));
}

QList<QCheckBox *> CheckBoxes(const TMainForm &form)
{
    // The order is written out here and not taken from the run table, so a kind added to or moved
    // in the table needs the same change in this list.
    return {Box(form, u"system"), Box(form, u"language"), Box(form, u"accounts"), Box(form, u"notes"),
            Box(form, u"ring"),   Box(form, u"tournaments"), Box(form, u"buddies"), Box(form, u"blacklist")};
}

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

QStringList ButtonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (const QAbstractButton *button : box->buttons())
        texts << button->text();
    // Sorted so that a comparison does not depend on the order in which the box lists its buttons.
    texts.sort();
    return texts;
}

QAbstractButton *ButtonOf(const QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button;
    // Null when no button has exactly this text. The comparison is with the text as set, so a
    // mnemonic's "&" counts.
    return nullptr;
}

QStringList BoxLookProblems(const QWidget *box)
{
    QStringList problems;
    // The box itself comes first, then its descendants at every depth, since findChildren searches
    // recursively: the buttons inside a button box are examined too.
    QList<const QWidget *> widgets{box};
    for (const QWidget *child : box->findChildren<QWidget *>())
        widgets << child;
    for (const QWidget *widget : widgets) {
        const QString name = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        // pixelSize() is -1 for a font whose size was set in points, so such a font is reported
        // even if it looks as large as 11 pixels.
        if (widget->font().family() != u"Tahoma" || widget->font().pixelSize() != 11)
            problems << name + QStringLiteral(": ") + widget->font().toString();
        if (auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->icon().isNull())
            problems << name + QStringLiteral(": an icon on ") + button->text();
    }
    return problems;
}

Qt::CursorShape CursorOver(QWidget *control)
{
    QTest::mouseMove(control->window(), QPoint(-10, -10));
    QTest::mouseMove(control, control->rect().center());
    // The shape is read from the native window, where Qt puts the cursor of the widget under the
    // mouse. windowHandle() is null until the window has been created, so the form must be shown
    // before this is called.
    return control->window()->windowHandle()->cursor().shape();
}

QList<QWidget *> InputControls(const TMainForm &form)
{
    QList<QWidget *> controls;
    // Fields returns a hash, so the controls come in no particular order; callers may not rely on
    // one.
    for (QWidget *control : Fields(form))
        if (control != form.CloseBtn && control != form.StatusBar1)
            controls << control;
    return controls;
}

QList<QWidget *> Captioned(const TMainForm &form)
{
    QList<QWidget *> controls{form.Label1, form.Label2, form.Label3};
    for (QCheckBox *box : CheckBoxes(form))
        controls << box;
    return controls;
}

QRect CaptionRoom(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        // The style's contents rectangle leaves out the indicator and its gap, which a caption
        // cannot use.
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    // Whatever is not a check box must be a QLabel here, as the controls from Captioned are; the
    // cast is not checked.
    return qobject_cast<QLabel *>(control)->contentsRect();
}

QSize CaptionSize(QWidget *control)
{
    const QString text = control->property("text").toString();
    // A check box hides the "&" of its mnemonic, so it must not add to the width; a label's text
    // is measured as it stands.
    return control->fontMetrics().size(qobject_cast<QCheckBox *>(control) ? Qt::TextShowMnemonic : 0, text);
}

qint64 Ink(const QImage &picture)
{
    qint64 ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += 255 - qGray(picture.pixel(x, y));
    return ink;
}

QImage Drawn(QWidget *label)
{
    const qreal ratio = label->devicePixelRatioF();
    // The picture is sized in device pixels: a label of 100 x 20 at a ratio of 1.5 needs 150 x 30.
    // Giving the picture the same ratio lets render() paint in the label's own coordinates and
    // still fill it.
    QImage picture((QSizeF(label->size()) * ratio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    label->render(&picture);
    return picture;
}

bool RunsAtScale(double scale)
{
    if (qFuzzyCompare(qApp->devicePixelRatio(), scale))
        return true;
    // The variable marks the child. If the scale is wrong even there, the row fails instead of
    // starting a child of the child without end.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        // QFAIL returns without a value, which a bool function does not allow, so it stands in a
        // lambda; the result is returned after it.
        [&] { QFAIL(qPrintable(QStringLiteral("the child runs at %1, not %2").arg(qApp->devicePixelRatio()).arg(scale))); }();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    RunRowInChild(environment);
    return false;
}

bool RunsOnXServer()
{
    if (QGuiApplication::platformName() == u"xcb")
        return true;
    // The marker set for the child below: a child that is still not on xcb fails here and does not
    // start another one.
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
    // Put last because a later option overrides an earlier one: "halt_on_error=1" becomes
    // "halt_on_error=1:detect_leaks=0", and options already set stay in force.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    // "-a" lets xvfb-run look for a free display number, so runs side by side do not collide; "-s"
    // hands the screen's size and depth to the server.
    RunRowInChild(environment, {xvfbRun, QStringLiteral("-a"), QStringLiteral("-s"),
                                QStringLiteral("-screen 0 1280x1024x24")});
    return false;
}

bool ShowActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void XKey(const QString &keys)
{
    XDoTool({QStringLiteral("key"), keys});
    QTest::qWait(XInputSettleMs);
}

void XClick(QWidget *control, QPoint at)
{
    const QPoint place = control->mapToGlobal(at == QPoint(-1, -1) ? control->rect().center() : at);
    // "--sync" waits until the pointer has moved, so that the click does not land where it was
    // before.
    XDoTool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(place.x()),
             QString::number(place.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(XInputSettleMs);
}

QString TMainFormFixture::NewCaseFolder()
{
    // The number only grows while the program runs, so no two cases get the same folder: "case1",
    // then "case2".
    const QString folder = Root(QStringLiteral("case%1").arg(++FCaseNumber));
    QDir().mkpath(folder);
    return folder;
}

void TMainFormFixture::UseConfigFolders(const QString &userConfig, const QString &machineConfig)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userConfig));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(machineConfig));
}

void TMainFormFixture::WriteSettings(const QString &path, const QByteArray &content)
{
    // Null means no file at all, while an empty but non-null content still makes an empty file.
    if (content.isNull())
        return;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    WriteAll(path, content);
}

QString TMainFormFixture::LargeSource()
{
    const QString folder = Root(QStringLiteral("large-v6"));
    // The database itself is the sign that the source was made, so later callers in this process
    // pay nothing for it.
    if (!QFile::exists(folder + QStringLiteral("/Language.db"))) {
        QDir().mkpath(folder);
        // The recursive query counts from 1 to LargeRows inside SQLite, one row for each number: 7
        // gives 'Property 7', 'English text 7' and so on, with Lang4 NULL.
        ExecSql(folder + QStringLiteral("/Language.db"),
                LanguageSchema
                    + QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO Language SELECT 'Property ' || i, 'English text ' || i, "
                                     "'Texte ' || i, 'Text ' || i, NULL, 'Testo ' || i FROM n;")
                          .arg(LargeRows));
    }
    return folder;
}

void TMainFormFixture::PrepareLargeRun(TMainForm &form, QString &dest)
{
    dest = NewCaseFolder() + QStringLiteral("/v7");
    QVERIFY(QDir().mkpath(dest));
    // A table the import would not make, with the row 'kept': a test can tell from it whether the
    // old file is still in place.
    ExecSql(dest + QStringLiteral("/Language.db"),
            QStringLiteral("CREATE TABLE Old (x); INSERT INTO Old VALUES ('kept');"));
    // Every box is set, not just the two wanted, so the form's initial choice does not matter.
    for (QCheckBox *box : CheckBoxes(form))
        box->setChecked(box == Box(form, u"language") || box == Box(form, u"accounts"));
    form.DFSourceEdit->setText(LargeSource());
    form.DFTargetEdit->setText(dest);
}

void TMainFormFixture::initTestCase()
{
    QVERIFY(FRoot.isValid());
    for (const char *name : {"home/Papers", "config", "etc", "data", "run"})
        QVERIFY(QDir().mkpath(Root(QLatin1String(name))));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(Root(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(Root(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Root(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Root(QStringLiteral("run"))));
    UseConfigFolders(Root(QStringLiteral("config")), Root(QStringLiteral("etc")));
    // The documents folder is the one named by the XDG user folders.
    WriteAll(Root(QStringLiteral("config/user-dirs.dirs")), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
}

void TMainFormFixture::init() { UseConfigFolders(Root(QStringLiteral("config")), Root(QStringLiteral("etc"))); }
