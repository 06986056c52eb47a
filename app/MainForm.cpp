/*
 * Builds a fixed-size window with two folder fields and a tick box for each kind of data, and
 * starts the import run from it. The constructor places the controls at pixel positions, connects
 * the buttons and finally fills in the default folders. A click on Import turns the boxes into a
 * selection and calls RunImports, which does the checks, the work and the messages through the
 * same host the form uses. The run happens inside the click handler, on the window's own thread,
 * so status texts come back through a callback and are painted at once.
 */
#include "MainForm.h"

#include "Error.h"
#include "Host.h"
#include "ImportRun.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

namespace {
// The parent passed to the constructor owns the control and deletes it, so callers only keep the
// pointer. The position is relative to that parent.
template <typename T>
T *Place(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *control = new T(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, int left, int top, int width)
{
    auto *button = Place<QPushButton>(parent, name, left, top, width, 25);
    button->setText(caption);
    // With both flags off, Enter does not press the button as a default button would; a click or
    // the space bar still does.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *Label(QWidget *parent, const char *name, const QString &caption, int left, int top, int width)
{
    auto *label = Place<QLabel>(parent, name, left, top, width, 13);
    label->setText(caption);
    // Plain text keeps Qt from guessing that a caption is rich text and reading markup in it.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Every box starts ticked, so a window left as it opens imports all kinds of data. Left edge and
// height are the same for all; only the width can differ.
QCheckBox *CheckBox(QWidget *parent, const char *name, const QString &caption, int top, int width = 330)
{
    auto *box = Place<QCheckBox>(parent, name, 16, top, width, 17);
    box->setText(caption);
    box->setChecked(true);
    return box;
}
}

// CustomizeWindowHint turns off the default title bar buttons, so only those listed appear. There
// is no maximize button, which suits a layout that cannot grow.
TMainForm::TMainForm(THost &host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      FHost(host)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora 7 Import Utility 7.01"));
    setFixedSize(618, 421);
    QFont font(QStringLiteral("Tahoma"));
    // The size is in pixels rather than points because the controls have fixed pixel sizes; a
    // point size would change with the screen's resolution and could outgrow them.
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    Label1 = Label(this, "Label1", QStringLiteral("Version 6 Data Folder"), 16, 16, 103);
    DFSourceEdit = Place<QLineEdit>(this, "DFSourceEdit", 16, 32, 505, 21);
    DFSourceBrowse = Button(this, "DFSourceBrowse", QStringLiteral("Browse"), 528, 32, 75);
    Label2 = Label(this, "Label2", QStringLiteral("Version 7 Data Folder"), 16, 72, 103);
    DFTargetEdit = Place<QLineEdit>(this, "DFTargetEdit", 16, 88, 505, 21);
    DFTargetBrowse = Button(this, "DFTargetBrowse", QStringLiteral("Browse"), 528, 88, 75);
    ImportBtn = Button(this, "ImportBtn", QStringLiteral("Import"), 180, 360, 113);
    // A plain QWidget gives a status bar no place of its own, so it is set by hand at the bottom
    // edge: 402 + 19 = 421, the window's height.
    StatusBar1 = Place<QStatusBar>(this, "StatusBar1", 0, 402, 618, 19);
    StatusBar1->setSizeGripEnabled(false);
    CloseBtn = Button(this, "CloseBtn", QStringLiteral("Close"), 324, 360, 113);
    Label3 = Label(this, "Label3", QStringLiteral("Import these selected Velmora 6 settings into Velmora 7:"), 16,
                   128, 389);
    QFont bold = font;
    bold.setBold(true);
    Label3->setFont(bold);
    // The boxes follow the order of RunTable, 24 pixels apart: 152 for the first, 152 + 7 * 24 =
    // 320 for the eighth.
    SystemCB = CheckBox(this, "SystemCB", QStringLiteral("System settings (System.db)"), 152);
    LanguageCB = CheckBox(this, "LanguageCB", QStringLiteral("Language settings (Language.db)"), 176);
    // "&&" shows a single "&" and makes no keyboard accelerator.
    AccountsCB = CheckBox(this, "AccountsCB",
                          QStringLiteral("Player && house accounts, admin profiles (Accounts.db)"), 200);
    PlayerNotesCB = CheckBox(this, "PlayerNotesCB",
                             QStringLiteral("Player notes (PlayerNotes.db -> PlayerData.db)"), 224, 265);
    RingCB = CheckBox(this, "RingCB", QStringLiteral("Ring game settings (RingGames.xml -> RingGames.db)"), 248);
    TourneyCB = CheckBox(this, "TourneyCB",
                         QStringLiteral("Tournament settings (Tournaments.xml -> Tournaments.db)"), 272);
    BuddyCB = CheckBox(this, "BuddyCB", QStringLiteral("Buddy list settings (BuddyLists.xml -> EMailLists.db)"),
                       296);
    BlacklistCB = CheckBox(this, "BlacklistCB",
                           QStringLiteral("Blacklist settings (Blacklist.xml -> Blacklist.db)"), 320);

    // Tab follows this list, not the order of creation: Import and Close come before the tick
    // boxes although they sit below them. Each control is chained to the next, so 14 controls need
    // 13 calls, and i + 1 keeps the last pair inside the array.
    const QWidget *tabOrder[] = {DFSourceEdit, DFSourceBrowse, DFTargetEdit, DFTargetBrowse, ImportBtn,
                                 CloseBtn,     SystemCB,       LanguageCB,   AccountsCB,     PlayerNotesCB,
                                 RingCB,       TourneyCB,      BuddyCB,      BlacklistCB};
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(const_cast<QWidget *>(tabOrder[i]), const_cast<QWidget *>(tabOrder[i + 1]));
    for (QWidget *passive : std::initializer_list<QWidget *>{Label1, Label2, Label3, StatusBar1})
        passive->setFocusPolicy(Qt::NoFocus);

    connect(DFSourceBrowse, &QPushButton::clicked, this, &TMainForm::DFSourceBrowseClick);
    connect(DFTargetBrowse, &QPushButton::clicked, this, &TMainForm::DFTargetBrowseClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TMainForm::ImportBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TMainForm::CloseBtnClick);

    // Needs the fixed size set above, as rect() gives half the window to subtract. On a free area
    // of 1920 x 1040 at 0,0 the centres are 959,519 and 308,210, so the window goes to 651,309.
    // Without a screen it is not moved.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // Comes last because it writes into the edit fields created above.
    FormCreate();
}

void TMainForm::FormCreate()
{
    // An error is shown and the window still opens. If the first default raises it, both fields
    // stay empty; if the second does, the source field keeps its text. The user can type the paths
    // instead.
    try {
        DFSourceEdit->setText(DefaultSourceFolder(FHost));
        DFTargetEdit->setText(DefaultDestFolder(FHost));
    } catch (const EError &error) {
        FHost.ShowError(error.Message(), error.Context());
    }
}

void TMainForm::BrowseInto(QLineEdit *edit)
{
    QString path = edit->text();
    // An empty field starts the dialog in the user's personal folder; otherwise it starts from the
    // path already typed.
    if (path.isEmpty())
        path = FHost.GetSpecialFolderPath(TSpecialFolder::Personal);
    // Handles the events still waiting, such as repainting the clicked button, before the dialog
    // opens.
    QCoreApplication::processEvents();
    // The field changes only when SelectFolder returns true; otherwise the typed path stays.
    if (FHost.SelectFolder(QStringLiteral("Select a folder"), path))
        edit->setText(path);
}

void TMainForm::DFSourceBrowseClick() { BrowseInto(DFSourceEdit); }

void TMainForm::DFTargetBrowseClick() { BrowseInto(DFTargetEdit); }

void TMainForm::SetStatusLine(const QString &text)
{
    if (text.isEmpty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(text);
    // The import keeps the event loop from running, so an ordinary update would not be painted
    // until the run is over; repaint draws the text now.
    StatusBar1->repaint();
}

void TMainForm::ImportBtnClick()
{
    // Filled by position in the order of RunTable. Two swapped entries would still compile and
    // would run the wrong import.
    const TSelection ticked{SystemCB->isChecked(), LanguageCB->isChecked(), AccountsCB->isChecked(),
                            PlayerNotesCB->isChecked(), RingCB->isChecked(), TourneyCB->isChecked(),
                            BuddyCB->isChecked(), BlacklistCB->isChecked()};
    // The result is not needed here, because RunImports has already shown the summary or the error
    // through the host.
    RunImports(FHost, DFSourceEdit->text(), DFTargetEdit->text(), ticked,
               [this](const QString &text) { SetStatusLine(text); });
}

void TMainForm::CloseBtnClick() { close(); }
