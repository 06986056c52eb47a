// The host of the Linux window; see QtHost.h.
#include "host/linux/QtHost.h"

#include "text/TextUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {
// A message box that answers Cancel when it is closed without one of its buttons
// (Escape, the title bar's close button).
class TMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    bool Cancelled = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            Cancelled = true;
            done(0);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (!clickedButton())
            Cancelled = true;
        event->accept();
        done(0);
    }
};
}

bool TQtHost::SelectFolder(std::u16string_view title, std::u16string &path)
{
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), ToQString(title),
                                                             ToQString(path), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    path = FromQString(chosen);
    return true;
}

TAnswer TQtHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    struct Look { QMessageBox::Icon Icon; const char *Title; bool Question; };
    static const Look looks[] = {
        {QMessageBox::Critical, "Error", false},
        {QMessageBox::Warning, "Warning", true},
        {QMessageBox::Information, "Confirm", true},
        {QMessageBox::Information, "Information", false},
    };
    const Look &look = looks[int(kind)];
    TMessageBox box(look.Icon, QString::fromLatin1(look.Title), ToQString(LineBreaksToLf(text)), QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    if (look.Question) {
        yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
    } else {
        box.setDefaultButton(box.addButton(QMessageBox::Ok));
    }
    box.exec();
    if (!look.Question)
        return TAnswer::OK;
    if (box.Cancelled)
        return TAnswer::Cancel;
    if (box.clickedButton() == yes)
        return TAnswer::Yes;
    if (box.clickedButton() == no)
        return TAnswer::No;
    return TAnswer::Cancel;
}

QString TQtHost::ApplicationTitle(const QString &programFileName)
{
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
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
