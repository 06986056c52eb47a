// The host of the Linux window; see QtHost.h.
#include "host/linux/QtHost.h"

#include "text/TextUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

namespace {
// A message box that answers Cancel when it is closed without one of its buttons
// (Escape, the title bar's close button).
class TMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    // Set by the two handlers below and read by ShowMessageBox after exec(), since done(0) leaves
    // no clicked button that would tell how the box ended.
    bool Cancelled = false;

protected:
    // Without this, Qt would take the only button with NoRole as the escape button, and Escape
    // would answer No instead of Cancel.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            Cancelled = true;
            done(0);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // The base handler is not called, as it would record the escape button as clicked. A click
    // already made stands; only a close without one counts as Cancel.
    void closeEvent(QCloseEvent *event) override
    {
        if (!clickedButton())
            Cancelled = true;
        event->accept();
        done(0);
    }
};

struct TLook
{
    QMessageBox::Icon Icon;
    const char *Title;
    // True gives the box Yes and No and lets it end in Cancel; false gives it OK alone.
    bool Question;
};

const TLook &LookOf(TMessageKind kind)
{
    // Indexed by the number of the TMessageKind value, so the rows must keep the order of that
    // enumeration, and a new kind needs its row here.
    static const TLook looks[] = {
        {QMessageBox::Critical, "Error", false},
        {QMessageBox::Warning, "Warning", true},
        {QMessageBox::Information, "Confirm", true},
        {QMessageBox::Information, "Information", false},
    };
    return looks[int(kind)];
}

// The active window comes first, so an error raised while the summary box is in use appears over
// that box. The QPointer turns null when its widget is destroyed, hence the test before
// isVisible().
QWidget *BoxOwner(const QPointer<QWidget> &owner)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return owner && owner->isVisible() ? owner.data() : nullptr;
}

constexpr char ReportFileName[] = "velmora7-import-report.json";
}

bool TQtHost::SelectFolder(std::u16string_view title, std::u16string &path)
{
    // The path passed in is where the dialog starts; it is overwritten only when a folder is
    // chosen.
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), ToQString(title),
                                                             ToQString(path), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    path = FromQString(chosen);
    return true;
}

TAnswer TQtHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    const TLook &look = LookOf(kind);
    TMessageBox box(look.Icon, QString::fromLatin1(look.Title), ToQString(LineBreaksToLf(text)), QMessageBox::NoButton,
                    BoxOwner(Owner));
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    if (look.Question) {
        // For buttons added with their own text, exec() returns no standard button value, so the
        // answer is found below by comparing pointers.
        yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
    } else {
        box.setDefaultButton(box.addButton(QMessageBox::Ok));
    }
    box.exec();
    // Without a question every way of closing, Escape included, is OK.
    if (!look.Question)
        return TAnswer::OK;
    if (box.Cancelled)
        return TAnswer::Cancel;
    if (box.clickedButton() == yes)
        return TAnswer::Yes;
    if (box.clickedButton() == no)
        return TAnswer::No;
    // Reached when the box ended with neither a button nor the handlers above, so no consent is
    // assumed.
    return TAnswer::Cancel;
}

QString TQtHost::ApplicationTitle(const QString &programFileName)
{
    // "VELMORA7.bin.x" gives "VELMORA7", then "Velmora7"; a name that starts with "." gives an
    // empty title.
    const QString name = programFileName.section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

void TQtHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    std::u16string text = WithClosingPeriod(message);
    if (!context.empty())
        text += u"\n\n" + LineBreaksToLf(context);
    QMessageBox box(QMessageBox::Critical,
                    ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName()), ToQString(text),
                    QMessageBox::Ok, BoxOwner(Owner));
    box.exec();
}

void TQtHost::ShowSummary(std::u16string_view summary, std::u16string_view details,
                          const std::function<std::string()> &reportJson)
{
    const TLook &look = LookOf(TMessageKind::Information);
    TMessageBox box(look.Icon, QString::fromLatin1(look.Title), ToQString(LineBreaksToLf(summary)),
                    QMessageBox::NoButton, BoxOwner(Owner));
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
    if (!details.empty()) {
        QString text = ToQString(LineBreaksToLf(details));
        // Only one final line break goes: "a\nb\n" is shown as "a\nb".
        if (text.endsWith(u'\n'))
            text.chop(1);
        box.setDetailedText(text);
    }
    if (reportJson) {
        auto *save = new QPushButton(QStringLiteral("Save report..."), &box);
        box.addButton(save, QMessageBox::ActionRole);
        // Saving does not answer the box: the button is taken from the box's own
        // handling, which would close it.
        QObject::disconnect(save, &QAbstractButton::clicked, nullptr, nullptr);
        // Connected after the disconnect, which would drop this handler too. The captured
        // references hold because exec() below keeps this call's locals alive while the box is
        // open.
        QObject::connect(save, &QAbstractButton::clicked, &box, [&] {
            QString folder = ToQString(GetSpecialFolderPath(TSpecialFolder::Personal));
            if (folder.isEmpty())
                folder = QDir::homePath();
            const QString suggested = QDir(folder).filePath(QLatin1String(ReportFileName));
            const QString path =
                ChooseReportFile ? ChooseReportFile(&box, suggested)
                                 : QFileDialog::getSaveFileName(&box, QStringLiteral("Save report"), suggested,
                                                                QStringLiteral("JSON files (*.json);;All files (*)"));
            if (path.isEmpty())
                return;
            // Built anew for each save, and only once a path is chosen.
            const std::string json = reportJson();
            // QSaveFile puts the new content in place at commit(), so a failed or short write
            // leaves an existing report as it was.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(json.data(), qint64(json.size())) != qint64(json.size())
                || !file.commit())
                ShowError(FromQString(QStringLiteral("Cannot write the report to \"%1\": %2")
                                          .arg(path, file.errorString())),
                          u"");
        });
    }
    box.exec();
}
