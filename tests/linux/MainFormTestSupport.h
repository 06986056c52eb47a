// What the window's tests share: a case's folders, the controls by name, the modal boxes, runs at a scale or on X.
#pragma once

#include "app/qt/MainForm.h"
#include "app/qt/QtHost.h"
#include "QtTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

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
QCheckBox *Box(const TMainForm &form, std::u16string_view kind);

// The check boxes in the order of the run table.
QList<QCheckBox *> CheckBoxes(const TMainForm &form);

// The controls as the form's fields name them.
QHash<QString, QWidget *> Fields(const TMainForm &form);

inline const QString LanguageSchema = QStringLiteral(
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

// The texts of a box's buttons, sorted; the button of a box with the given text.
QStringList ButtonTexts(const QMessageBox *box);
QAbstractButton *ButtonOf(const QMessageBox *box, const QString &text);

// What of a box is not as the form's: each of its widgets in the form's font
// (Tahoma, 11 pixels), no icon on a button.
QStringList BoxLookProblems(const QWidget *box);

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
Qt::CursorShape CursorOver(QWidget *control);

// The controls that take no input during a run: all but the Close button, which
// asks to stop it.
QList<QWidget *> InputControls(const TMainForm &form);

// The labels and check boxes, whose captions must show whole.
QList<QWidget *> Captioned(const TMainForm &form);

// The room a control has for its caption, and the caption's size in the
// control's font.
QRect CaptionRoom(QWidget *control);
QSize CaptionSize(QWidget *control);

// The darkness of a picture: 255 - grey, summed over its pixels.
qint64 Ink(const QImage &picture);

// A label drawn on white at its own device pixel ratio.
QImage Drawn(QWidget *label);

// Whether this process runs at the given scale; when not, the current test row
// is run by a child process of this program at that scale (QT_SCALE_FACTOR),
// and its failure is this row's.
bool RunsAtScale(double scale);

// Whether this process runs on an X server (Qt's xcb platform), where the keys
// and clicks of xdotool come through the window system as the operator's: the
// default button, the focus and the keys the window system and Qt give them.
// When not, the current test row is run by a child process of this program on
// an X server of its own (Xvfb, no window manager, as the README's picture).
bool RunsOnXServer();

// Shows the window and makes it the active one (the one the X server gives the
// keys to); false when it does not become so.
bool ShowActive(QWidget &window);

// xdotool: keys ("Return", "shift+Tab", "alt+F4") and clicks, through the X
// server, to the window that has the X server's input focus or is under the
// pointer. Each returns once the X server has them and the events that follow
// from them have had time to be processed (a while: the machine may be busy).
void XKey(const QString &keys);
void XClick(QWidget *control, QPoint at = QPoint(-1, -1));

// Rows of the large version-6 language table: enough for a copy of a second or
// more, so that a run can be watched, and stopped, halfway.
inline constexpr int LargeRows = 2000000;

// The folders every case starts from, under one temporary folder: the home,
// documents, XDG and runtime folders the window finds, a fresh folder for each
// case, and the large version-6 source, made once.
class TMainFormFixture : public QObject
{
    Q_OBJECT

protected:
    QTemporaryDir FRoot;
    int FCaseNumber = 0;

    QString Root(const QString &relative) const { return FRoot.filePath(relative); }

    // A fresh folder for each case: QSettings caches the files it has read, so a
    // settings file is never rewritten under the same path.
    QString NewCaseFolder();

    void UseConfigFolders(const QString &userConfig, const QString &machineConfig);
    static void WriteSettings(const QString &path, const QByteArray &content);

    // A version-6 folder holding only a Language.db of LargeRows rows, made once
    // and only read.
    QString LargeSource();

    // A form ready to import the large source alone (and Accounts, whose source is
    // missing, after it) into a version-7 folder holding an older Language.db.
    void PrepareLargeRun(TMainForm &form, QString &dest);

private slots:
    // Once for the program: the folders made and the variables pointed at them;
    // before each case, the settings folders back at the fixture's own.
    void initTestCase();
    void init();
};
