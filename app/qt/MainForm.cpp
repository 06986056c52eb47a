// The main window on Linux, in Qt Widgets.
#include "app/qt/MainForm.h"

#include "run/ImportRun.h"
#include "run/MarshallingHost.h"
#include "host/Host.h"
#include "app/qt/QtHost.h"
#include "text/Error.h"
#include "Version.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QStatusBar>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <vector>

namespace {
template <typename T>
T *Place(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *control = new T(parent);
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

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

QCheckBox *CheckBox(QWidget *parent, const QString &name, const QString &caption, int top, int width)
{
    auto *box = Place<QCheckBox>(parent, name, 16, top, width, 17);
    box->setText(caption);
    box->setChecked(true);
    return box;
}

// The progress bar counts in thousandths.
constexpr int ProgressSteps = 1000;
}

// The host of a run on the worker thread: every operation is done by the
// window's thread, the worker waiting (TMarshallingHost); progress also moves
// the window's progress bar, without waiting.
class TMainForm::TRunHost final : public TMarshallingHost
{
public:
    TRunHost(TMainForm &form, THost &windowHost)
        : TMarshallingHost(
              windowHost,
              [&form](const std::function<void()> &f) {
                  QMetaObject::invokeMethod(&form, f, Qt::BlockingQueuedConnection);
              },
              [&form](const std::function<void()> &f) { QMetaObject::invokeMethod(&form, f, Qt::QueuedConnection); }),
          FForm(form)
    {
    }

    void ReportProgress(const TImportProgress &progress) override
    {
        TMarshallingHost::ReportProgress(progress);
        QMetaObject::invokeMethod(
            &FForm,
            [form = &FForm, label = ToQString(progress.Label), fraction = progress.Fraction] {
                form->ShowProgress(label, fraction);
            },
            Qt::QueuedConnection);
    }

    // The status line, set in order with the boxes of the run.
    void SetStatus(std::u16string_view text)
    {
        QMetaObject::invokeMethod(
            &FForm, [form = &FForm, line = ToQString(text)] { form->SetStatusLine(line); },
            Qt::BlockingQueuedConnection);
    }

private:
    TMainForm &FForm;
};

TMainForm::TMainForm(THost &host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      FHost(host)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora 7 Import Utility " VELMORA_VERSION));
    setFixedSize(618, 421);
    setWindowIcon(ProgramIcon());
    QFont font(QStringLiteral("Tahoma"));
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
        FCheckBoxes[i] = CheckBox(this, ToQString(row.CheckBox), ToQString(row.Caption), 152 + 24 * int(i),
                                  row.CheckBoxWidth);
    }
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
    tabOrder.insert(tabOrder.end(), FCheckBoxes.begin(), FCheckBoxes.end());
    for (size_t i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    for (QWidget *passive : std::initializer_list<QWidget *>{Label1, Label2, Label3, StatusBar1})
        passive->setFocusPolicy(Qt::NoFocus);

    // The import under way and its progress, at the right of the status bar,
    // beside "Importing...".
    ImportLabel = new QLabel(StatusBar1);
    ImportLabel->setObjectName(QStringLiteral("ImportLabel"));
    ImportLabel->setTextFormat(Qt::PlainText);
    ImportProgress = new QProgressBar(StatusBar1);
    ImportProgress->setObjectName(QStringLiteral("ImportProgress"));
    ImportProgress->setRange(0, ProgressSteps);
    ImportProgress->setTextVisible(false);
    ImportProgress->setFixedSize(160, 13);
    StatusBar1->setContentsMargins(0, 0, 4, 0);
    StatusBar1->addPermanentWidget(ImportLabel);
    StatusBar1->addPermanentWidget(ImportProgress);
    HideProgress();

    // Everything but the Close button, which asks to stop a run.
    FInputControls = {Label1, DFSourceEdit, DFSourceBrowse, Label2, DFTargetEdit, DFTargetBrowse, ImportBtn, Label3};
    FInputControls.insert(FInputControls.end(), FCheckBoxes.begin(), FCheckBoxes.end());
    for (QWidget *control : FInputControls)
        if (control->testAttribute(Qt::WA_SetCursor))
            FOwnCursors.emplace_back(control, control->cursor());

    connect(DFSourceBrowse, &QPushButton::clicked, this, &TMainForm::DFSourceBrowseClick);
    connect(DFTargetBrowse, &QPushButton::clicked, this, &TMainForm::DFTargetBrowseClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TMainForm::ImportBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TMainForm::CloseBtnClick);

    for (QWidget *control : std::initializer_list<QWidget *>{Label1, Label2, Label3})
        FCaptioned.emplace_back(control, control->size());
    for (QCheckBox *box : FCheckBoxes)
        FCaptioned.emplace_back(box, box->size());
    FitCaptions();
    CentreOnScreen(this);

    FormCreate();
}

TMainForm::~TMainForm()
{
    if (FRunning) {
        FDestroying = true;
        RequestStop();
        WaitForRun();
    }
}

void TMainForm::FormCreate()
{
    try {
        DFSourceEdit->setText(ToQString(DefaultSourceFolder(FHost)));
        DFTargetEdit->setText(ToQString(DefaultDestFolder(FHost)));
    } catch (const EError &error) {
        FHost.ShowError(error.Message(), error.Context());
    }
}

void TMainForm::BrowseInto(QLineEdit *edit)
{
    std::u16string path = FromQString(edit->text());
    if (path.empty())
        path = FHost.GetSpecialFolderPath(TSpecialFolder::Personal);
    QCoreApplication::processEvents();
    if (FHost.SelectFolder(u"Select a folder", path))
        edit->setText(ToQString(path));
}

void TMainForm::DFSourceBrowseClick() { BrowseInto(DFSourceEdit); }

void TMainForm::DFTargetBrowseClick() { BrowseInto(DFTargetEdit); }

void TMainForm::SetStatusLine(const QString &text)
{
    if (text.isEmpty()) {
        StatusBar1->clearMessage();
        HideProgress();
    } else {
        StatusBar1->showMessage(text);
        if (FRunning)
            ShowProgress(QString(), -1);
    }
    StatusBar1->repaint();
}

void TMainForm::ShowProgress(const QString &label, double fraction)
{
    if (!FRunning)
        return;
    ImportLabel->setText(label);
    if (fraction < 0) {
        ImportProgress->setRange(0, 0); // busy: how far is not known
    } else {
        ImportProgress->setRange(0, ProgressSteps);
        ImportProgress->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * ProgressSteps)));
    }
    ImportLabel->show();
    ImportProgress->show();
}

void TMainForm::HideProgress()
{
    ImportLabel->hide();
    ImportLabel->clear();
    ImportProgress->hide();
    ImportProgress->setRange(0, ProgressSteps);
    ImportProgress->setValue(0);
}

void TMainForm::SetRunning(bool running)
{
    FRunning = running;
    if (running)
        FFocusBeforeRun = focusWidget();
    for (QWidget *control : FInputControls)
        control->setEnabled(!running);
    // The busy cursor shows over the whole window, the edits included.
    for (auto &[control, cursor] : FOwnCursors) {
        if (running)
            control->unsetCursor();
        else
            control->setCursor(cursor);
    }
    if (running) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        HideProgress();
        if (FFocusBeforeRun && FFocusBeforeRun->isEnabled())
            FFocusBeforeRun->setFocus();
    }
}

void TMainForm::ImportBtnClick()
{
    if (FRunning)
        return;
    TSelection ticked{};
    for (std::size_t i = 0; i < FCheckBoxes.size(); ++i)
        ticked[i] = FCheckBoxes[i]->isChecked();
    std::u16string source = FromQString(DFSourceEdit->text());
    std::u16string dest = FromQString(DFTargetEdit->text());

    ClearStopRequest();
    FCloseAfterRun = false;
    SetRunning(true);
    FRunHost = std::make_unique<TRunHost>(*this, FHost);
    try {
        FWorker = std::thread([this, host = FRunHost.get(), source = std::move(source), dest = std::move(dest),
                               ticked] {
            std::exception_ptr escaped;
            try {
                RunImports(host->Parts(), source, dest, ticked, [host](std::u16string_view text) { host->SetStatus(text); },
                           TRunOptions{.SummaryAfterStop = true, .Program = u"velmora7-import " VELMORA_VERSION});
            } catch (...) {
                escaped = std::current_exception();
            }
            // Queued behind everything the run posted: its last progress is shown first.
            QMetaObject::invokeMethod(this, [this, escaped] { RunEnded(escaped); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        RunEnded(std::current_exception());
    }
}

void TMainForm::RunEnded(std::exception_ptr escaped)
{
    if (FWorker.joinable())
        FWorker.join();
    FRunHost.reset();
    SetRunning(false);
    // RunImports shows its own errors; this is what got past it.
    ShowEscapedError(FHost, escaped);
    emit RunFinished();
    if (FCloseAfterRun && !FDestroying)
        close();
}

void TMainForm::WaitForRun()
{
    while (FRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!FRunning) {
        event->accept();
        return;
    }
    // The run goes on meanwhile; it may even end while the question is up.
    event->ignore();
    if (FAskingStop || FCloseAfterRun)
        return;
    FAskingStop = true;
    const TAnswer answer = FHost.ShowMessageBox(TMessageKind::Confirmation, u"Stop the import?");
    FAskingStop = false;
    if (answer != TAnswer::Yes)
        return;
    if (!FRunning) {
        event->accept();
        return;
    }
    // The import under way is dropped, its old file kept; the summary follows,
    // then RunEnded closes the window.
    FCloseAfterRun = true;
    RequestStop();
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

namespace {
// Ink of the glyph of 'l' drawn 100 pixels high: a measure of the stroke.
qint64 StrokeInk(const QRawFont &font)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("l"));
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return 0;
    QImage picture(100, 140, QImage::Format_Grayscale8);
    picture.fill(0);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(20, 110);
    painter.fillPath(font.pathForGlyph(glyphs.first()), Qt::white);
    painter.end();
    qint64 ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (const uchar *pixel = picture.constScanLine(y), *end = pixel + picture.width(); pixel != end; ++pixel)
            ink += *pixel;
    return ink;
}

// The font marked semi-bold instead of bold: the weight class of its OS/2 table
// 600, the bold bits of its OS/2 selection and of its head table's style cleared.
// The font is returned as it is when these tables are not found whole.
QByteArray AsSemiBold(QByteArray font)
{
    auto *bytes = reinterpret_cast<uchar *>(font.data());
    const qsizetype size = font.size();
    if (size < 12)
        return font;
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= size; ++i) {
        const uchar *record = bytes + 12 + 16 * i;
        const QByteArray tag(reinterpret_cast<const char *>(record), 4);
        const quint32 offset = qFromBigEndian<quint32>(record + 8);
        const quint32 length = qFromBigEndian<quint32>(record + 12);
        if (offset > quint64(size) || length > quint64(size) - offset)
            continue;
        uchar *table = bytes + offset;
        if (tag == "OS/2" && length >= 64) {
            qToBigEndian<quint16>(600, table + 4);
            qToBigEndian<quint16>(qFromBigEndian<quint16>(table + 62) & ~0x20u, table + 62);
        } else if (tag == "head" && length >= 46) {
            qToBigEndian<quint16>(qFromBigEndian<quint16>(table + 44) & ~0x01u, table + 44);
        }
    }
    return font;
}
}

void ProvideTahoma(const QString &fontFolder)
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    QFile regularFile(fontFolder + QStringLiteral("/tahoma.ttf"));
    QFile boldFile(fontFolder + QStringLiteral("/tahomabd.ttf"));
    if (!regularFile.open(QIODevice::ReadOnly))
        return;
    const QByteArray regular = regularFile.readAll();
    QFontDatabase::addApplicationFontFromData(regular);
    if (!boldFile.open(QIODevice::ReadOnly))
        return;
    QByteArray bold = boldFile.readAll();
    // The Tahoma Bold of fonts-wine draws its bold strokes only in its bitmaps
    // (8 to 16 pixels, drawn without antialiasing); its outlines, which Qt draws,
    // have the regular strokes at the bold widths. Such a face is registered as
    // semi-bold, and Qt emboldens its outlines for the bold font: the strokes are
    // thickened, the widths stay those of Tahoma Bold.
    if (StrokeInk(QRawFont(bold, 100)) < StrokeInk(QRawFont(regular, 100)) * 5 / 4)
        bold = AsSemiBold(std::move(bold));
    QFontDatabase::addApplicationFontFromData(bold);
}

QIcon ProgramIcon()
{
    QIcon icon(QStringLiteral(":/icons/velmora7-import-48.png"));
    if (QImageReader::supportedImageFormats().contains("svg"))
        icon.addFile(QStringLiteral(":/icons/velmora7-import.svg"));
    return icon;
}
