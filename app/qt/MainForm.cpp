// The main window on Linux, in Qt Widgets.
#include "app/qt/MainForm.h"

#include "host/Host.h"
#include "app/qt/FormFonts.h"
#include "app/qt/QtHost.h"
#include "text/Error.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace {
// The status bar drawn as the system's status bar is: its text in one panel
// with a sunken edge, which leaves the place of a size grip free at its right.
// (No class of its own for Qt's meta-objects: it is a QStatusBar.)
class TStatusBar final : public QStatusBar
{
public:
    using QStatusBar::QStatusBar;

    // The panel, in the bar's coordinates.
    QRect Panel() const { return rect().adjusted(0, 2, -(height() - 2), 0); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            qDrawShadePanel(&painter, Panel(), palette(), true, 1);
        }
        QStatusBar::paintEvent(event);
    }
};

// A label in the status bar whose text stands on the line of the bar's own
// message: centred in the bar's whole height, as the bar draws its message.
class TStatusLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int barHeight = parentWidget() ? parentWidget()->height() : height();
        style()->drawItemText(&painter, QRect(0, -y(), width(), barHeight), int(Qt::AlignLeading | Qt::AlignVCenter),
                              palette(), isEnabled(), text(), foregroundRole());
    }
};

// A label in the bold face. Where that face is fonts-wine's, drawn from its
// outlines (at every scale but 1, where its bitmaps have the bold strokes),
// Qt's emboldening adds too little to its strokes: the caption is drawn a
// second time one device pixel to the right, as Windows draws a bold face it
// does not have.
class TBoldLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        const qreal ratio = devicePixelRatioF();
        if (!BoldOutlinesEmboldened() || qFuzzyCompare(ratio, 1.0)
            || QFontInfo(font()).family() != FormFont().family())
            return;
        QPainter painter(this);
        painter.translate(1.0 / ratio, 0);
        style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                              palette(), isEnabled(), text(), foregroundRole());
    }
};

// A control of the layout table, in its place and with its caption, as Qt
// makes it.
QWidget *MakeControl(QWidget *parent, const TFormControl &row)
{
    QWidget *control = nullptr;
    switch (row.Kind) {
    case TControlKind::Label: {
        auto *label = row.Bold ? new TBoldLabel(parent) : new QLabel(parent);
        label->setText(ToQString(row.Caption));
        label->setTextFormat(Qt::PlainText);
        control = label;
        break;
    }
    case TControlKind::Edit:
        control = new QLineEdit(parent);
        break;
    case TControlKind::Button: {
        auto *button = new QPushButton(parent);
        button->setText(ToQString(row.Caption));
        button->setAutoDefault(false);
        button->setDefault(false);
        control = button;
        break;
    }
    case TControlKind::CheckBox: {
        auto *box = new QCheckBox(parent);
        box->setText(ToQString(row.Caption));
        box->setChecked(true);
        control = box;
        break;
    }
    case TControlKind::StatusBar: {
        auto *bar = new TStatusBar(parent);
        bar->setSizeGripEnabled(false);
        control = bar;
        break;
    }
    }
    control->setObjectName(ToQString(row.Name));
    control->setGeometry(row.Left, row.Top, row.Width, row.Height);
    if (row.TabOrder == NoTabStop)
        control->setFocusPolicy(Qt::NoFocus);
    if (row.Bold) {
        QFont bold = parent->font();
        bold.setBold(true);
        control->setFont(bold);
    }
    return control;
}

// The progress bar counts in thousandths.
constexpr int ProgressSteps = 1000;
}

TMainForm::TMainForm(THost &host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      FController(*this, host)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ToQString(FormCaption));
    setFixedSize(FormClientWidth, FormClientHeight);
    setWindowIcon(ProgramIcon());
    setFont(FormFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    for (std::size_t row = 0; row < FormControlCount; ++row) {
        FControls[row] = MakeControl(this, FormLayout[row]);
        if (FormLayout[row].Kind == TControlKind::Label || FormLayout[row].Kind == TControlKind::CheckBox)
            FCaptioned.emplace_back(FControls[row], FControls[row]->size());
        if (FControls[row]->testAttribute(Qt::WA_SetCursor))
            FOwnCursors.emplace_back(FControls[row], FControls[row]->cursor());
    }
    const auto control = [this](std::u16string_view name) { return FControls[FormRow(name)]; };
    Label1 = static_cast<QLabel *>(control(u"Label1"));
    DFSourceEdit = static_cast<QLineEdit *>(control(u"DFSourceEdit"));
    DFSourceBrowse = static_cast<QPushButton *>(control(u"DFSourceBrowse"));
    Label2 = static_cast<QLabel *>(control(u"Label2"));
    DFTargetEdit = static_cast<QLineEdit *>(control(u"DFTargetEdit"));
    DFTargetBrowse = static_cast<QPushButton *>(control(u"DFTargetBrowse"));
    ImportBtn = static_cast<QPushButton *>(control(u"ImportBtn"));
    StatusBar1 = static_cast<QStatusBar *>(control(u"StatusBar1"));
    CloseBtn = static_cast<QPushButton *>(control(u"CloseBtn"));
    Label3 = static_cast<QLabel *>(control(u"Label3"));

    const std::vector<std::size_t> tabOrder = TabOrderRows();
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(FControls[tabOrder[i]], FControls[tabOrder[i + 1]]);

    // The import under way and its progress, at the right of the status bar,
    // beside "Importing...".
    ImportLabel = new TStatusLabel(StatusBar1);
    ImportLabel->setObjectName(QStringLiteral("ImportLabel"));
    ImportLabel->setTextFormat(Qt::PlainText);
    ImportProgress = new QProgressBar(StatusBar1);
    ImportProgress->setObjectName(QStringLiteral("ImportProgress"));
    ImportProgress->setRange(0, ProgressSteps);
    ImportProgress->setTextVisible(false);
    ImportProgress->setFixedSize(160, 13);
    // Inside the panel, clear of its edge, as the text: the import and its bar.
    // (The bar's own layout leaves 3 pixels above them.)
    StatusBar1->setContentsMargins(2, 0, StatusBar1->height() + 1, 1);
    // The import's name fills the panel's height below its edge, so that none
    // of it is cut, and stands on the line of the status text.
    ImportLabel->setFixedHeight(StatusBar1->height() - 4);
    StatusBar1->addPermanentWidget(ImportLabel);
    StatusBar1->addPermanentWidget(ImportProgress);
    HideImportProgress();

    connect(DFSourceBrowse, &QPushButton::clicked, this, &TMainForm::DFSourceBrowseClick);
    connect(DFTargetBrowse, &QPushButton::clicked, this, &TMainForm::DFTargetBrowseClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TMainForm::ImportBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TMainForm::CloseBtnClick);

    FitCaptions();
    CentreOnScreen(this);

    FormCreate();
}

TMainForm::~TMainForm()
{
    FController.FormGoing();
    FController.WaitForWorker();
}

QCheckBox *TMainForm::CheckBox(std::size_t kind) const
{
    const std::size_t row = CheckBoxRow(kind);
    return row < FormControlCount ? static_cast<QCheckBox *>(FControls[row]) : nullptr;
}

void TMainForm::FormCreate() { FController.FormCreate(); }

void TMainForm::DFSourceBrowseClick() { FController.BrowseClicked(FormRow(u"DFSourceEdit")); }

void TMainForm::DFTargetBrowseClick() { FController.BrowseClicked(FormRow(u"DFTargetEdit")); }

std::u16string TMainForm::ControlText(std::size_t row)
{
    const auto *edit = qobject_cast<const QLineEdit *>(FControls[row]);
    return edit ? FromQString(edit->text()) : std::u16string();
}

bool TMainForm::IsChecked(std::size_t row)
{
    const auto *box = qobject_cast<const QCheckBox *>(FControls[row]);
    return box && box->isChecked();
}

void TMainForm::SetEnabled(std::size_t row, bool enabled) { FControls[row]->setEnabled(enabled); }

void TMainForm::ShowBusyCursor(bool busy)
{
    // The busy cursor shows over the whole window, the edits included.
    for (auto &[control, cursor] : FOwnCursors) {
        if (busy)
            control->unsetCursor();
        else
            control->setCursor(cursor);
    }
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TMainForm::KeepFocus() { FFocusBeforeRun = focusWidget(); }

void TMainForm::RestoreFocus()
{
    if (FFocusBeforeRun && FFocusBeforeRun->isEnabled())
        FFocusBeforeRun->setFocus();
}

void TMainForm::SetControlText(std::size_t row, std::u16string_view text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(FControls[row]))
        edit->setText(ToQString(text));
}

void TMainForm::FinishPainting() { QCoreApplication::processEvents(); }

void TMainForm::ShowStatusText(std::u16string_view text)
{
    if (text.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(ToQString(text));
    StatusBar1->repaint();
}

void TMainForm::ShowImportProgress(std::u16string_view label, double fraction)
{
    ImportLabel->setText(ToQString(label));
    if (fraction < 0) {
        ImportProgress->setRange(0, 0); // busy: how far is not known
    } else {
        ImportProgress->setRange(0, ProgressSteps);
        ImportProgress->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * ProgressSteps)));
    }
    ImportLabel->show();
    ImportProgress->show();
}

void TMainForm::HideImportProgress()
{
    ImportLabel->hide();
    ImportLabel->clear();
    ImportProgress->hide();
    ImportProgress->setRange(0, ProgressSteps);
    ImportProgress->setValue(0);
}

TAnswer TMainForm::Ask(TMessageKind kind, std::u16string_view question)
{
    return AskWithNoByDefault(this, kind, question);
}

void TMainForm::ImportBtnClick() { FController.ImportClicked(); }

void TMainForm::WakeWindow()
{
    QMetaObject::invokeMethod(this, [this] { FController.TakeWorkerEvents(); }, Qt::QueuedConnection);
}

void TMainForm::AfterRun() { emit RunFinished(); }

void TMainForm::Close() { close(); }

void TMainForm::CloseLater()
{
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TMainForm::WaitForRun()
{
    while (FController.Running())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FController.CloseRequested())
        event->accept();
    else
        event->ignore();
}

void TMainForm::CloseBtnClick() { close(); }

void TMainForm::FitCaptions()
{
    for (const auto &[control, laidOut] : FCaptioned) {
        // The size hint holds the caption in the control's font (and a check box's
        // mark before it); the extra pixel keeps the last letter's edge off the
        // control's edge, where it would be cut at scales other than 1.
        const QSize wanted = control->sizeHint() + QSize(1, 0);
        control->resize(laidOut.expandedTo(wanted));
    }
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FShownOnce)
        return;
    FShownOnce = true;
    FitCaptions();
    CentreOnScreen(this);
    CentreWhenFramed(this);
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitCaptions();
}

QIcon ProgramIcon()
{
    QIcon icon(QStringLiteral(":/icons/velmora7-import-48.png"));
    if (QImageReader::supportedImageFormats().contains("svg"))
        icon.addFile(QStringLiteral(":/icons/velmora7-import.svg"));
    return icon;
}
