// The main window on Linux, in Qt Widgets.
#include "app/linux/MainForm.h"

#include "app/ImportRun.h"
#include "host/Host.h"
#include "host/linux/QtHost.h"
#include "text/Error.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include <vector>

namespace {
// The object name is more than a label: the constructor later finds the check boxes by it through
// findChild. The parent owns the control and deletes it, and the geometry is fixed pixels within
// the parent, with no layout to move it.
template <typename T>
T *Place(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *control = new T(parent);
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

// With both default flags off, Enter typed in a folder edit presses no button.
QPushButton *Button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width)
{
    auto *button = Place<QPushButton>(parent, name, left, top, width, 25);
    button->setText(caption);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *Label(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width)
{
    auto *label = Place<QLabel>(parent, name, left, top, width, 13);
    label->setText(caption);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Boxes start ticked, so an operator who changes nothing imports every kind in the run table.
QCheckBox *CheckBox(QWidget *parent, const QString &name, const QString &caption, int top, int width)
{
    auto *box = Place<QCheckBox>(parent, name, 16, top, width, 17);
    box->setText(caption);
    box->setChecked(true);
    return box;
}
}

// The host is kept by reference and must outlive the window. The hints name the minimize and close
// buttons but no maximize button, in keeping with the fixed size.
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
    // The size is in pixels, not points, because the controls are placed in pixels: text that grew
    // with the screen's DPI would no longer fit them.
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    Label1 = Label(this, QStringLiteral("Label1"), QStringLiteral("Version 6 Data Folder"), 16, 16, 103);
    DFSourceEdit = Place<QLineEdit>(this, QStringLiteral("DFSourceEdit"), 16, 32, 505, 21);
    DFSourceBrowse = Button(this, QStringLiteral("DFSourceBrowse"), QStringLiteral("Browse"), 528, 32, 75);
    Label2 = Label(this, QStringLiteral("Label2"), QStringLiteral("Version 7 Data Folder"), 16, 72, 103);
    DFTargetEdit = Place<QLineEdit>(this, QStringLiteral("DFTargetEdit"), 16, 88, 505, 21);
    DFTargetBrowse = Button(this, QStringLiteral("DFTargetBrowse"), QStringLiteral("Browse"), 528, 88, 75);
    ImportBtn = Button(this, QStringLiteral("ImportBtn"), QStringLiteral("Import"), 180, 360, 113);
    StatusBar1 = Place<QStatusBar>(this, QStringLiteral("StatusBar1"), 0, 402, 618, 19);
    StatusBar1->setSizeGripEnabled(false);
    CloseBtn = Button(this, QStringLiteral("CloseBtn"), QStringLiteral("Close"), 324, 360, 113);
    Label3 = Label(this, QStringLiteral("Label3"), QStringLiteral("Import these selected Velmora 6 settings into Velmora 7:"), 16,
                   128, 389);
    QFont bold = font;
    bold.setBold(true);
    Label3->setFont(bold);
    // The check boxes of the run table, from top to bottom in the order of a run.
    for (std::size_t i = 0; i < RunTable.size(); ++i) {
        const TRunTableRow &row = RunTable[i];
        // Rows are 24 pixels apart: row 0 is at 152, row 7 at 320 and ends at 337. A ninth would
        // end at 361, past the top of the buttons at 360.
        FCheckBoxes[i] = CheckBox(this, ToQString(row.CheckBox), ToQString(row.Caption), 152 + 24 * int(i),
                                  row.CheckBoxWidth);
    }
    // Works only once the loop above has made the boxes. A name absent from the run table gives a
    // null pointer.
    const auto box = [this](const char *name) { return findChild<QCheckBox *>(QLatin1String(name)); };
    SystemCB = box("SystemCB");
    LanguageCB = box("LanguageCB");
    AccountsCB = box("AccountsCB");
    PlayerNotesCB = box("PlayerNotesCB");
    RingCB = box("RingCB");
    TourneyCB = box("TourneyCB");
    BuddyCB = box("BuddyCB");
    BlacklistCB = box("BlacklistCB");

    std::vector<QWidget *> tabOrder{DFSourceEdit, DFSourceBrowse, DFTargetEdit, DFTargetBrowse, ImportBtn, CloseBtn};
    // The boxes come last, in run order, after the edits and buttons. The loop below chains each
    // neighbouring pair, so the vector's order is the Tab order.
    tabOrder.insert(tabOrder.end(), FCheckBoxes.begin(), FCheckBoxes.end());
    for (size_t i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    for (QWidget *passive : std::initializer_list<QWidget *>{Label1, Label2, Label3, StatusBar1})
        passive->setFocusPolicy(Qt::NoFocus);

    connect(DFSourceBrowse, &QPushButton::clicked, this, &TMainForm::DFSourceBrowseClick);
    connect(DFTargetBrowse, &QPushButton::clicked, this, &TMainForm::DFTargetBrowseClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TMainForm::ImportBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TMainForm::CloseBtnClick);

    // On a free area of 1920 by 1080 at the origin the centres are (959, 539) and (308, 210), so
    // the window goes to (651, 329). With no screen known the position is left alone.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // Comes last because it writes into the edits made above.
    FormCreate();
}

void TMainForm::FormCreate()
{
    try {
        // An error here skips the destination too; an error in the next line leaves the source
        // already filled in.
        DFSourceEdit->setText(ToQString(DefaultSourceFolder(FHost)));
        DFTargetEdit->setText(ToQString(DefaultDestFolder(FHost)));
    } catch (const EError &error) {
        FHost.ShowError(error.Message(), error.Context());
    }
}

// The path goes in as the picker's starting folder and comes back as the one chosen. If the picker
// returns false, the edit keeps its text.
void TMainForm::BrowseInto(QLineEdit *edit)
{
    std::u16string path = FromQString(edit->text());
    if (path.empty())
        path = FHost.GetSpecialFolderPath(TSpecialFolder::Personal);
    // Lets pending repaints finish before the picker covers the window.
    QCoreApplication::processEvents();
    if (FHost.SelectFolder(u"Select a folder", path))
        edit->setText(ToQString(path));
}

void TMainForm::DFSourceBrowseClick() { BrowseInto(DFSourceEdit); }

void TMainForm::DFTargetBrowseClick() { BrowseInto(DFTargetEdit); }

void TMainForm::SetStatusLine(const QString &text)
{
    if (text.isEmpty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(text);
    // Paints now instead of waiting for the event loop, which does not turn while a caller keeps
    // this thread busy.
    StatusBar1->repaint();
}

void TMainForm::ImportBtnClick()
{
    TSelection ticked{};
    // Box i was made from row i of the run table, so the index carries over: unticking only the
    // third box clears ticked[2].
    for (std::size_t i = 0; i < FCheckBoxes.size(); ++i)
        ticked[i] = FCheckBoxes[i]->isChecked();
    RunImports(FHost, FromQString(DFSourceEdit->text()), FromQString(DFTargetEdit->text()), ticked,
               [this](std::u16string_view text) { SetStatusLine(ToQString(text)); });
}

void TMainForm::CloseBtnClick() { close(); }

void ProvideTahoma()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    // The second file is the bold face, which Label3 uses. A file that is not there is passed
    // over, and Qt then substitutes another font.
    for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QLatin1String(file)))
            QFontDatabase::addApplicationFont(QLatin1String(file));
}
