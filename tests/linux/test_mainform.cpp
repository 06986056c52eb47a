// The main window and the Qt host's boxes as they come up: layout, captions, fonts, pictures, places and buttons.
#include "MainFormTestSupport.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <cmath>

// Builds the main window and the message boxes and checks them as they come up: sizes and places,
// captions, fonts, drawn pixels, tab order, and the answer that a key or button gives. A test that
// needs the window makes its own TFormHost and TMainForm; the application's fonts are shared, so
// captions() puts them back when it ends. Tests that grab the window first show it and wait until
// it is exposed. Boxes block their caller, so an action object set up beforehand looks at them and
// closes them.
class TestMainForm : public TMainFormFixture
{
    Q_OBJECT

private slots:
    // Looks at the window as its constructor leaves it, before it is shown: size, flags, fonts,
    // place and ticked boxes must not wait for the first show.
    void window()
    {
        TFormHost host;
        TMainForm form(host);
        QCOMPARE(form.windowTitle(), QStringLiteral("Velmora 7 Import Utility 7.01"));
        QCOMPARE(form.size(), QSize(618, 421));
        // A minimum and a maximum equal to the size keep the user from resizing the window, which
        // the fixed layout relies on.
        QCOMPARE(form.minimumSize(), QSize(618, 421));
        QCOMPARE(form.maximumSize(), QSize(618, 421));
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlag(Qt::Window));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The window has the colour of a button's face.
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

        // font() gives the font asked for, so this holds even where another one is drawn in its
        // place; captions() asks QFontInfo for the one in use.
        QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
        // A size in pixels does not change with the screen's dots per inch, as one in points
        // would.
        QCOMPARE(form.font().pixelSize(), 11);
        QVERIFY(!form.font().bold());
        for (QWidget *control : Fields(form)) {
            QCOMPARE(control->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(control->font().pixelSize(), 11);
            // Comparing the two truth values catches both a Label3 that is not bold and any other
            // control that is.
            QCOMPARE(control->font().bold(), control == form.Label3);
        }

        // Centred on the screen.
        const QRect screen = form.screen()->availableGeometry();
        // The distance is the sum of the horizontal and vertical offsets. Two pixels allow for
        // rounding: the centre of columns 0 to 617 is 308.5, which QRect gives as 308.
        QVERIFY2((form.geometry().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("window at %1,%2").arg(form.x()).arg(form.y())));

        for (QCheckBox *box : CheckBoxes(form))
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(form.StatusBar1->currentMessage(), QString());

        // The program's icon, drawn as the PNG of app/icon.
        QVERIFY(ProgramIcon().availableSizes().contains(QSize(48, 48)));
        // Both pictures are brought to one pixel format first, because QImage takes pictures of
        // different formats as unequal.
        QCOMPARE(form.windowIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 QImage(QStringLiteral(":/icons/velmora7-import-48.png"))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));

        // No default (Enter) button and no keyboard accelerator.
        const QList<QPushButton *> buttons = form.findChildren<QPushButton *>();
        // Two Browse buttons, Import and Close. Without the count, an empty list would pass the
        // loop below with nothing checked.
        QCOMPARE(buttons.size(), 4);
        for (const QPushButton *button : buttons) {
            // Auto-default has to be off as well: in a dialog, such a button takes Enter while it
            // has the focus.
            QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
            // The mnemonic is empty unless an & marks a letter; a doubled && stands for the
            // character itself.
            QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->objectName()));
        }
        for (const QCheckBox *box : CheckBoxes(form))
            QVERIFY2(QKeySequence::mnemonic(box->text()).isEmpty(), qPrintable(box->objectName()));
    }

    // A picture of the window as it comes up, kept beside the test program.
    void screenshot()
    {
        // Comes before the window is built, so that the captions are measured in the font that
        // they are drawn in.
        ProvideTahoma();
        TFormHost host;
        TMainForm form(host);
        // The default folders of an operator's machine, not the test's own.
        form.DFSourceEdit->setText(QStringLiteral("/home/operator/.local/share/Velmora 6/"));
        form.DFTargetEdit->setText(QStringLiteral("/var/lib/Dravenholt/Velmora 7/"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage picture = form.grab().toImage();
        // grab() gives device pixels, so this size holds at scale 1.
        QCOMPARE(picture.size(), QSize(618, 421));
        // The name is relative: the picture goes to the current directory and replaces the one of
        // the run before.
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
        // The grey of the window's own colour is the measure that the edges and the grip's place
        // are held against.
        const int window = qGray(form.palette().color(QPalette::Window).rgb());
        // Takes a place counted from the bar's top left corner, while the picture is of the whole
        // window.
        const auto grey = [&](int x, int y) { return qGray(picture.pixel(bar.left() + x, bar.top() + y)); };
        // For the bar of 618 by 19 pixels this is 618 - 19 + 1 = 600, so the grip's place is
        // columns 601 to 617.
        const int panelRight = bar.width() - bar.height() + 1; // the grip's place: a square at the right
        QStringList problems;
        // Samples each seventh column and keeps 4 pixels away from both ends, where the corners
        // are drawn.
        for (int x = 4; x < panelRight - 4; x += 7) {
            // The same grey as the window counts as a problem here: it would mean that no edge was
            // drawn.
            if (grey(x, 2) >= window)
                problems << QStringLiteral("top edge at %1").arg(x);
            if (grey(x, bar.height() - 1) < window)
                problems << QStringLiteral("bottom edge at %1").arg(x);
        }
        if (grey(0, bar.height() / 2) >= window)
            problems << QStringLiteral("left edge");
        // In the grip's place each pixel is looked at, not a sample, since any mark would be part
        // of a grip.
        for (int x = panelRight + 1; x < bar.width(); ++x)
            for (int y = 0; y < bar.height(); ++y)
                if (grey(x, y) != window)
                    problems << QStringLiteral("the grip's place at %1,%2").arg(x).arg(y);
        // At most five problems go into the failure message; the list is empty just when there are
        // none.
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
        // Brings the bar into the state of a run by hand; no import is started.
        form.StatusBar1->showMessage(QStringLiteral("Importing..."));
        form.ImportLabel->setText(QStringLiteral("Language settings"));
        form.ImportLabel->show();
        form.ImportProgress->show();
        // Lets the pending layout and show events run first: the label's geometry, read below,
        // would otherwise still be the old one.
        QCoreApplication::processEvents();
        const QImage bar = form.StatusBar1->grab().toImage();
        const QRect label = form.ImportLabel->geometry();
        // The rows with ink between two columns, inside the panel's edges.
        const auto inked = [&](int left, int right) {
            // Holds the first and the last row with ink, and stays at -1, -1 when there is none.
            // Ink in rows 5 to 14 gives 5, 14.
            QPair<int, int> rows{-1, -1};
            for (int y = 3; y < bar.height() - 1; ++y)
                for (int x = left; x < right; ++x)
                    if (qGray(bar.pixel(x, y)) < 96) {
                        // The first row found is kept, while the last one moves on with each
                        // further row that has ink.
                        rows = {rows.first < 0 ? y : rows.first, y};
                        // One dark pixel is enough for the row to count.
                        break;
                    }
            return rows;
        };
        // Covers the message alone, from inside the panel's left edge to just before the label.
        const QPair<int, int> message = inked(4, label.left() - 2);
        // Guards the comparison below: if nothing were drawn in either place, -1, -1 would equal
        // -1, -1 and pass.
        QVERIFY(message.first > 0);
        // Both the top and the bottom row must agree. QRect::right() is the last column inside,
        // and inked() stops before its right bound, hence the 1 added.
        QCOMPARE(inked(label.left(), label.right() + 1), message);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption"); // null: not compared (filled by the creation step)

        // The control's name serves as the tag of the row and as the object name that controls()
        // searches for.
        auto row = [](const char *name, const char *kind, QRect geometry, const QString &caption) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << geometry << caption;
        };
        row("Label1", "QLabel", {16, 16, 103, 13}, QStringLiteral("Version 6 Data Folder"));
        // QString() is null, so controls() leaves this text alone. An empty caption that is to be
        // compared has to be written QString(""), as for the status bar.
        row("DFSourceEdit", "QLineEdit", {16, 32, 505, 21}, QString());
        row("DFSourceBrowse", "QPushButton", {528, 32, 75, 25}, QStringLiteral("Browse"));
        row("Label2", "QLabel", {16, 72, 103, 13}, QStringLiteral("Version 7 Data Folder"));
        row("DFTargetEdit", "QLineEdit", {16, 88, 505, 21}, QString());
        row("DFTargetBrowse", "QPushButton", {528, 88, 75, 25}, QStringLiteral("Browse"));
        row("Label3", "QLabel", {16, 128, 389, 13},
            QStringLiteral("Import these selected Velmora 6 settings into Velmora 7:"));
        // The check boxes follow each other in steps of 24 pixels, from 152 down to 320.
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
        // Import and Close stand around the middle: 180 pixels are free to the left of Import, and
        // 618 - (324 + 113) = 181 to the right of Close.
        row("ImportBtn", "QPushButton", {180, 360, 113, 25}, QStringLiteral("Import"));
        row("CloseBtn", "QPushButton", {324, 360, 113, 25}, QStringLiteral("Close"));
        // The bar closes the window at the bottom: 402 + 19 = 421, the window's height.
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
        // The name must be there exactly once; the check also keeps first() from being called on
        // an empty list.
        QCOMPARE(found.size(), 1);
        QWidget *control = found.first();
        // The object found by name must be the very one that Fields() gives, so that name and
        // member cannot drift apart.
        QCOMPARE(control, Fields(form).value(name));
        // Geometry is relative to the parent, so the table's places hold only for direct children
        // of the window.
        QCOMPARE(control->parentWidget(), &form);
        // Compares the exact class, where qobject_cast would accept a derived one too.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        if (qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control)) {
            // In its place, and at least as large as laid out: it grows to its caption.
            QCOMPARE(control->pos(), geometry.topLeft());
            QVERIFY2(control->width() >= geometry.width() && control->height() >= geometry.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(control->width()).arg(control->height())));
        } else {
            // Edit fields, buttons and the status bar do not grow with their text; they must match
            // to the pixel.
            QCOMPARE(control->geometry(), geometry);
        }
        // The status bar has no text property, so its message is read through its own method.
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
        // Walks the focus chain, which is a ring, until it is back at the start. The body runs
        // before the test, so the first field is listed too. The limit of 100 names ends the walk
        // if the ring never leads back there.
        do {
            // Leaves out widgets that Tab does not stop at, such as the labels.
            if (widget->focusPolicy() & Qt::TabFocus)
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != form.DFSourceEdit && chain.size() < 100);
        // Import and Close come before the check boxes, so the order is not simply from top to
        // bottom.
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
        // Two fonts at four scales give eight rows.
        for (const bool tahoma : {true, false})
            for (const double scale : {1.0, 1.25, 1.5, 2.0})
                QTest::addRow("%s, scale %g", tahoma ? "Tahoma" : "no Tahoma", scale) << tahoma << scale;
    }

    void captions()
    {
        QFETCH(bool, tahoma);
        QFETCH(double, scale);
        // If this is false, the row ends here without a failure of its own. The checks below hold
        // only in a process that draws at the row's scale, which devicePixelRatioF() confirms.
        if (!RunsAtScale(scale))
            return;
        // Runs on each way out, a skip or a failed check included. Without it, the tests that
        // follow would run without the font removed below.
        const auto restore = qScopeGuard([] { ProvideTahoma(); });
        if (tahoma) {
            ProvideTahoma();
        } else {
            // Takes away the fonts that the program loaded itself; one installed on the system
            // stays, and then there is no replacement font to test.
            QFontDatabase::removeAllApplicationFonts();
            if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
                QSKIP("Tahoma is installed on this system");
        }
        TFormHost host;
        TMainForm form(host);
        // Makes sure that the row tests what its tag says: QFontInfo names the font really used,
        // not the one asked for.
        QCOMPARE(QFontInfo(form.font()).family() == u"Tahoma", tahoma);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.devicePixelRatioF(), scale);

        // The picture is in device pixels, the controls' places in logical ones, hence the factor
        // scale in the sums below.
        const QImage picture = form.grab().toImage();
        const QRgb background = form.palette().color(QPalette::Window).rgb();
        for (QWidget *control : Captioned(form)) {
            const QString name = control->objectName();
            // The size that the caption needs is held against the room that the control has for
            // it; the pixel check further down then looks at what was really drawn.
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
            // Gives the last column wholly inside the control. A label at 16, 103 wide, ends at
            // 119; at scale 1.25 that is 148.75, rounded down to 148, so column 147 is tested.
            const int x = int(std::floor((place.right() + 1) * scale)) - 1;
            // Rounding up at the top and down at the bottom keeps to rows wholly inside, so a row
            // shared with what lies next to the control is not judged.
            for (int y = int(std::ceil(place.top() * scale)); y < int(std::floor((place.bottom() + 1) * scale)); ++y)
                QVERIFY2(picture.pixel(x, y) == background,
                         qPrintable(QStringLiteral("%1: ink at its right edge, device pixel %2,%3").arg(name).arg(x).arg(y)));
        }
        const QList<QWidget *> controls = Fields(form).values();
        for (QWidget *control : controls) {
            // A control that has grown with its caption must still lie within the window.
            QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
            // Goes through all pairs, each of them twice; a control is not compared with itself.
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
        // Two platforms at three scales give six rows.
        for (const bool onXServer : {false, true})
            for (const double scale : {1.0, 1.5, 2.0})
                QTest::addRow("%s, scale %g", onXServer ? "X server" : "offscreen", scale) << scale << onXServer;
    }

    void boldCaption()
    {
        QFETCH(double, scale);
        QFETCH(bool, onXServer);
        // RunsOnXServer() is asked only for the rows that want an X server; the offscreen rows go
        // straight on to the scale.
        if ((onXServer && !RunsOnXServer()) || !RunsAtScale(scale))
            return;
        ProvideTahoma();
        if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
            QSKIP("no Tahoma: neither on the system nor from fonts-wine");
        TFormHost host;
        TMainForm form(host);
        // A second label with the same text and size in the window's regular font, so that the
        // weight is what makes the ink differ.
        QLabel regular(form.Label3->text());
        regular.setFont(form.font());
        regular.resize(form.Label3->size());
        // The font matched must be the bold face itself; otherwise the ink would be measured on
        // another one.
        QCOMPARE(QFontInfo(form.Label3->font()).styleName(), QStringLiteral("Bold"));
        const qint64 bold = Ink(Drawn(form.Label3));
        const qint64 plain = Ink(Drawn(&regular));
        qInfo("ink of the bold label: %.2f times the regular's", double(bold) / double(plain));
        // Whole-number form of a ratio of at least 1.28, which lies between the 1.2 and the 1.35
        // named above: with 1000 for the regular label, the bold one needs 1280.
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
        // Tried again until it holds or the time runs out, because a window manager may add the
        // frame and move the window some time after it is exposed. window() checks the place
        // without the frame.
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
        // Each name selects one call in boxesCentred(); one that is not listed there would fall
        // through to the folder picker.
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
        // The move is carried out by the window system in its own time, so the test waits for it
        // before a box is opened.
        QTRY_COMPARE(form.frameGeometry().topLeft(), QPoint(0, 0));

        QRect shown;
        // Must exist before the box is opened: the call that opens it does not return until it is
        // closed. The action runs while the box is up, notes its frame and rejects it.
        TModalDialogAction<QDialog> act([&](QDialog *dialog) {
            shown = dialog->frameGeometry();
            dialog->reject();
        });
        TQtHost host;
        // The window in the corner is the boxes' owner, so one centred on its owner would come up
        // far from the middle of the screen.
        host.Owner = &form;
        // Taken by SelectFolder for its result. The picker is rejected, and the value is not
        // looked at.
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
        // Without this, a box that never came up would leave an empty rectangle and a misleading
        // message about its place.
        QVERIFY(act.Done);
        const QRect screen = form.screen()->availableGeometry();
        // One pixel allows for rounding when a width or height leaves an odd remainder.
        QVERIFY2((shown.center() - screen.center()).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1x%2 at %3,%4").arg(shown.width()).arg(shown.height()).arg(shown.x()).arg(shown.y())));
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
        // The order is part of the check: No stands before Yes in each box that asks.
        const QStringList yesNo{"&No", "&Yes"};
        const int warningIcon = QMessageBox::Warning, infoIcon = QMessageBox::Information;
        // Escape gives Cancel and not No, so the caller can tell a question put aside from one
        // refused.
        QTest::newRow("warning, Escape") << warning << "Escape" << int(TAnswer::Cancel) << "Warning" << warningIcon
                                         << yesNo << "&Yes";
        // Return takes the default button, which is Yes in the host's own questions.
        QTest::newRow("warning, Return") << warning << "Return" << int(TAnswer::Yes) << "Warning" << warningIcon
                                         << yesNo << "&Yes";
        QTest::newRow("warning, Yes") << warning << "&Yes" << int(TAnswer::Yes) << "Warning" << warningIcon << yesNo
                                      << "&Yes";
        QTest::newRow("warning, No") << warning << "&No" << int(TAnswer::No) << "Warning" << warningIcon << yesNo
                                     << "&Yes";
        // Closing the box counts the same as Escape.
        QTest::newRow("warning, closed") << warning << "close" << int(TAnswer::Cancel) << "Warning" << warningIcon
                                         << yesNo << "&Yes";
        // A confirmation carries the information icon, not a question mark.
        QTest::newRow("confirmation, Escape") << confirm << "Escape" << int(TAnswer::Cancel) << "Confirm" << infoIcon
                                              << yesNo << "&Yes";
        QTest::newRow("confirmation, No") << confirm << "&No" << int(TAnswer::No) << "Confirm" << infoIcon << yesNo
                                          << "&Yes";
        QTest::newRow("error") << int(TMessageKind::Error) << "Return" << int(TAnswer::OK) << "Error"
                               << int(QMessageBox::Critical) << QStringList{"OK"} << "OK";
        // With OK as the only button, Escape has no other answer to give.
        QTest::newRow("information, Escape") << int(TMessageKind::Information) << "Escape" << int(TAnswer::OK)
                                             << "Information" << infoIcon << QStringList{"OK"} << "OK";
        // The window's own question, whose default is No.
        const int own = int(TMessageKind::Confirmation) + 100;
        QTest::newRow("own question, Return") << own << "Return" << int(TAnswer::No) << "Confirm" << infoIcon << yesNo
                                              << "&No";
        // Here Escape gives No, where the host's box gives Cancel.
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

        // Noted while the box is open and compared after it has closed. A failing QCOMPARE inside
        // the action would leave just the action, with the box still open and the caller still
        // waiting.
        QString seenTitle, seenText, seenDefault;
        QStringList seenButtons, seenLook;
        // No icon of a message box has the value -1, so a box that was never seen cannot match.
        int seenIcon = -1;
        TModalAction act([&](QMessageBox *box) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = ButtonTexts(box);
            // A box without a default button gives an empty text, which matches none of the rows.
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            seenLook = BoxLookProblems(box);
            // Uses the box as a person would. An action that is no key and not "close" is a
            // button's full text, with its & sign.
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
        // The text mixes the kinds of line end. A \r alone and a \r\n each become one \n, so
        // "Two\r\n\rThree" shows one empty line between the two words.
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
        // A message that ends in a letter gets a period.
        QTest::newRow("ends in a letter") << "SQLite3 error: no such table: Language" << ""
                                          << "SQLite3 error: no such table: Language.";
        QTest::newRow("ends in a period") << "SQLite3 error: database is not connected." << ""
                                          << "SQLite3 error: database is not connected.";
        // A quote at the end gets no period, just as a period gets no second one.
        QTest::newRow("ends in a quote") << "Invalid data type for 'DataFolder'" << ""
                                         << "Invalid data type for 'DataFolder'";
        // An empty message stays empty instead of turning into a lone period.
        QTest::newRow("empty") << "" << "" << "";
        // An empty line sets the context apart. The period goes to the message, not after the path
        // at the end, and the \r inside the context becomes a line break.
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
        // The window has to be the active one, since the test expects it as the box's parent
        // without naming it.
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
        // Owner is left unset here, unlike in boxesCentred(), so the box has to find its parent by
        // itself.
        TQtHost host;
        host.ShowError(message.toStdU16String(), context.toStdU16String());
        QVERIFY(act.Done);
        QCOMPARE(seenTitle, QStringLiteral("test_mainform")); // the program file's name
        QCOMPARE(seenText, shown);
        QCOMPARE(seenIcon, int(QMessageBox::Critical));
        QCOMPARE(seenButtons, QStringList{"OK"});
        // Held as an address only: the box is closed by now, while the window it belonged to still
        // stands.
        QCOMPARE(owner, &form);
        QVERIFY(form.isVisible()); // the window goes on as before
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        // Without a dot the name is kept as it is, and its first letter stays small.
        QTest::newRow("no dot") << "velmora7-import" << "velmora7-import";
        // The part before the dot is kept, with a capital first and the rest in small letters:
        // "VelmoraImport" becomes "Velmoraimport".
        QTest::newRow("extension") << "VelmoraImport.exe" << "Velmoraimport";
        // The cut is at the first dot, not the last, so "Import" goes as well.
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

// Widgets need a full QApplication, which this macro makes, unlike the one for tests without
// windows.
QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
