// The host of the Linux window; see QtHost.h.
#include "app/qt/QtHost.h"

#include "app/form/Boxes.h"
#include "app/form/FormLayout.h"
#include "app/qt/FormFonts.h"
#include "host/Process.h"
#include "text/TextUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The keypad's Enter carries KeypadModifier, so that one is masked out. With Ctrl, Shift or Alt
// held the key is left to its usual handling.
bool IsEnterKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A message box in the form's font, its buttons without icons, centred on the
// screen, that answers Cancel when it is closed without one of its buttons
// (Escape, the title bar's close button). Enter presses its default button
// wherever the focus is in the box (on "Show Details..." or in the details
// too); no other button becomes the default by taking the focus.
class TMessageBox : public QMessageBox
{
public:
    TMessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *parent)
        : QMessageBox(icon, title, text, buttons, parent)
    {
        setFont(FormFont());
    }
    // Set by Escape, and by closing the box before a button was clicked. ShowBox reads it after
    // exec to tell Cancel from No.
    bool Cancelled = false;

protected:
    void showEvent(QShowEvent *event) override
    {
        // Done at show time, because buttons and details are added after construction, and before
        // the base class sizes the box, so no room is kept for icons.
        for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
            button->setIcon(QIcon());
            if (auto *push = qobject_cast<QPushButton *>(button))
                push->setAutoDefault(false);
        }
        for (QWidget *child : findChildren<QWidget *>()) {
            // The filter gets a key before the child does, so a focused child cannot use up Enter
            // first.
            child->installEventFilter(this);
            // The details are text an operator may click into, to select and
            // copy it; Enter there presses the default button.
            if (child->inherits("QTextEdit"))
                child->setFocusPolicy(Qt::ClickFocus);
        }
        QMessageBox::showEvent(event); // sizes the box to its text and buttons
        CentreOnScreen(this);
        CentreWhenFramed(this);
    }
    // Enter presses the focused button, as Windows does; in the details, which
    // are text, it presses the box's default.
    QAbstractButton *EnterButton() const
    {
        // With Yes as the default and the focus moved to No, Enter answers No. A focus widget that
        // is hidden, or is not a button, leaves the choice to the default button.
        if (auto *focused = qobject_cast<QAbstractButton *>(focusWidget()); focused && focused->isVisible())
            return focused;
        return defaultButton();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent *>(event))) {
            if (QAbstractButton *button = EnterButton()) {
                button->click();
                // The key ends here. Passed on, it could travel up to the box and press a button a
                // second time.
                return true;
            }
        }
        return QMessageBox::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // QMessageBox takes a lone NoRole button as its escape button, so the base class would
        // turn Escape into No. Here done(0) ends exec with no button clicked, and the answer stays
        // Cancel.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            Cancelled = true;
            done(0);
            return;
        }
        if (QAbstractButton *button = IsEnterKey(event) ? EnterButton() : nullptr) {
            button->click();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        // A button clicked earlier keeps its answer. The base closeEvent is not called, since it
        // would click the escape button and so answer No to a question.
        if (!clickedButton())
            Cancelled = true;
        event->accept();
        done(0);
    }
};

QMessageBox::Icon IconOf(TBoxIcon icon)
{
    switch (icon) {
    case TBoxIcon::Error:
        return QMessageBox::Critical;
    case TBoxIcon::Warning:
        return QMessageBox::Warning;
    case TBoxIcon::Information:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        break;
    }
    return QMessageBox::Information;
}

// The active window comes first, so a box raised from a dialog belongs to that dialog. The
// QPointer turns null when its window is destroyed; a null result gives a box without a parent.
QWidget *BoxOwner(const QPointer<QWidget> &owner)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return owner && owner->isVisible() ? owner.data() : nullptr;
}

// Centres its window when the window's first expose comes, then goes.
class TFramedCentring final : public QObject
{
public:
    // The window is the filter's parent, so the filter is deleted with it even if no expose ever
    // comes.
    explicit TFramedCentring(QWidget *window) : QObject(window), FWindow(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *handle = qobject_cast<QWindow *>(watched);
        // An expose event also tells that a window is no longer exposed, hence the second test.
        if (event->type() == QEvent::Expose && handle && handle->isExposed()) {
            // Removed before centring, which can bring more expose events. It acts once, so a
            // window the operator moves later stays where it was put.
            handle->removeEventFilter(this);
            CentreOnScreen(FWindow);
            // Deferred, because the object is still inside its own event filter. The false below
            // lets the window handle the event and paint.
            deleteLater();
        }
        return false;
    }

private:
    QWidget *FWindow;
};

const QString FileSystemRoot = QStringLiteral("/");
}

void CentreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // The frame as the window system has it; none before the window is framed.
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // The whole frame is centred, then the client area is found inside it. A 320 by 400 client
    // with margins of 2 left, right and bottom and 30 on top makes a frame of 324 by 432. On a
    // free area of 1920 by 1080 at 0,0 the frame starts at 798,324 and the client at 800,354.
    QRect framed(QPoint(), window->size().grownBy(frame));
    framed.moveCenter(screen->availableGeometry().center());
    const QRect client(framed.topLeft() + QPoint(frame.left(), frame.top()), window->size());
    if (client != window->geometry())
        window->setGeometry(client);
}

void CentreWhenFramed(QWidget *window)
{
    // The handle exists once the native window has been created; before that nothing is installed.
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(new TFramedCentring(window));
}

TFolderDialog::TFolderDialog(const QString &title, const QString &folder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FolderDialog"));
    setWindowTitle(QStringLiteral("Browse for Folder"));
    setFont(FormFont());
    setModal(true);

    Title = new QLabel(title, this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setTextFormat(Qt::PlainText);
    Title->setWordWrap(true);

    Model = new QFileSystemModel(this);
    Model->setObjectName(QStringLiteral("Folders"));
    // Folders only, with those whose names start with a dot among them.
    Model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    Model->setReadOnly(true);
    Model->setRootPath(FileSystemRoot);

    // The model's one top item is "/".
    Tree = new QTreeView(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setModel(Model);
    // Column 0 is the name; size, type and date are hidden.
    for (int column = 1; column < Model->columnCount(); ++column)
        Tree->hideColumn(column);
    Tree->setHeaderHidden(true);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree->setUniformRowHeights(true);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    for (QAbstractButton *button : Buttons->buttons())
        button->setIcon(QIcon()); // as the program's other boxes, and as Windows draws them
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after setModel, which gives the tree a new selection model; an earlier connection
    // would stay on the old one.
    connect(Tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Title);
    layout->addWidget(Tree, 1);
    layout->addWidget(Buttons);
    resize(320, 400);

    QModelIndex selected;
    // The index is looked up by a clean absolute path: "/srv/old/../data/" becomes "/srv/data". A
    // text that is empty or names no folder leaves the index invalid, and "/" is taken instead.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        selected = Model->index(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!selected.isValid())
        selected = Model->index(FileSystemRoot);
    // For "/srv/data" this expands "/srv", then "/". The folder itself stays closed, and "/" has
    // nothing above it to expand.
    for (QModelIndex above = selected.parent(); above.isValid(); above = above.parent())
        Tree->expand(above);
    // Set before the selection, because SelectionChanged compares against it and would otherwise
    // stop the following at once. The persistent index stays right while rows are inserted and
    // sorted.
    FOpenedAt = selected;
    Tree->setCurrentIndex(selected);
    SelectionChanged();
    connect(Model, &QAbstractItemModel::rowsInserted, this, [this] { KeepInView(); });
    connect(Model, &QAbstractItemModel::layoutChanged, this, [this] { KeepInView(); });
    connect(Model, &QFileSystemModel::directoryLoaded, this, [this] { KeepInView(); });
}

void TFolderDialog::KeepInView()
{
    if (FFollowing)
        Tree->scrollTo(Tree->currentIndex(), QAbstractItemView::PositionAtCenter);
}

QString TFolderDialog::SelectedFolder() const
{
    const QModelIndexList rows = Tree->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return QString();
    const QString path = Model->filePath(rows.first());
    // The root counts as no choice, which keeps OK disabled and makes SelectFolder return false.
    return path == FileSystemRoot ? QString() : path;
}

void TFolderDialog::SelectionChanged()
{
    // Once off, following stays off, even if the first folder is selected again, so late listings
    // do not scroll the tree away from the operator.
    if (Tree->currentIndex() != FOpenedAt)
        FFollowing = false;
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!SelectedFolder().isEmpty());
}

void TFolderDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Scrolled again here, since the view has its real size only once it is laid out for showing.
    KeepInView();
    Tree->setFocus();
    CentreOnScreen(this);
    CentreWhenFramed(this);
}

bool TQtHost::SelectFolder(std::u16string_view title, std::u16string &path)
{
    TFolderDialog dialog(ToQString(title), ToQString(path), BoxOwner(Owner));
    // The path gives the starting folder and is overwritten only on success; after Cancel the
    // caller's text is unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedFolder().isEmpty())
        return false;
    path = FromQString(dialog.SelectedFolder());
    return true;
}

namespace {
// A box of a kind, owned by owner, its default button Yes or No for a question.
TAnswer ShowBox(QWidget *owner, TMessageKind kind, std::u16string_view text, TAnswer byDefault)
{
    const TBoxLook &look = BoxLookOf(kind);
    TMessageBox box(IconOf(look.Icon), ToQString(look.Title), ToQString(LineBreaksToLf(BoxText(text))),
                    QMessageBox::NoButton, owner);
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    if (look.Question) {
        yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        // Any default other than No makes Yes the default button. The box owns both buttons, so
        // the pointers can be compared with clickedButton after exec.
        box.setDefaultButton(byDefault == TAnswer::No ? no : yes);
    } else {
        box.setDefaultButton(box.addButton(QMessageBox::Ok));
    }
    box.exec();
    // A box that asks nothing answers OK however it was closed, Escape included.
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
}

TAnswer TQtHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    return ShowBox(BoxOwner(Owner), kind, text, TAnswer::Yes);
}

TAnswer AskWithNoByDefault(QWidget *owner, TMessageKind kind, std::u16string_view text)
{
    // Cancel, from Escape or the title bar, is folded into No, so callers get two answers.
    return ShowBox(owner, kind, text, TAnswer::No) == TAnswer::Yes ? TAnswer::Yes : TAnswer::No;
}

QString TQtHost::ApplicationTitle(const QString &programFileName)
{
    // The leading :: picks the free function; without it the name would find this member.
    return ToQString(::ApplicationTitle(FromQString(programFileName),
                                        [](std::u16string_view text) { return FromQString(ToQString(text).toLower()); }));
}

void TQtHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    TMessageBox box(QMessageBox::Critical,
                    ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                    ToQString(LineBreaksToLf(ErrorDisplayText(message, context))), QMessageBox::Ok, BoxOwner(Owner));
    box.exec();
}

void TQtHost::ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report)
{
    const TBoxLook &look = BoxLookOf(TMessageKind::Information);
    TMessageBox box(IconOf(look.Icon), ToQString(look.Title), ToQString(LineBreaksToLf(BoxText(summary))),
                    QMessageBox::NoButton, BoxOwner(Owner));
    // "Save report..." before OK, as on Windows. Both take the accepting role,
    // which keeps them in the order they were added on every desktop.
    QPushButton *save = nullptr;
    if (report) {
        save = new QPushButton(ToQString(SaveReportCaption), &box);
        box.addButton(save, QMessageBox::AcceptRole);
    }
    // OK is the default, so Enter does not start a save unless the focus is on the save button.
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
    if (!details.empty())
        box.setDetailedText(ToQString(LineBreaksToLf(BoxText(details))));
    if (save) {
        // Saving does not answer the box: the button is taken from the box's own
        // handling, which would close it.
        QObject::disconnect(save, &QAbstractButton::clicked, nullptr, nullptr);
        // Connected after the disconnect, which would remove this handler too. The references it
        // captures stay valid because exec below returns before they go out of scope.
        QObject::connect(save, &QAbstractButton::clicked, &box, [&] {
            SaveReportFlow(
                report, *this,
                [&](std::u16string_view suggested) {
                    const QString path =
                        ChooseReportFile
                            ? ChooseReportFile(&box, ToQString(suggested))
                            : QFileDialog::getSaveFileName(&box, ToQString(SaveReportTitle), ToQString(suggested),
                                                           QStringLiteral("JSON files (*.json);;All files (*)"));
                    // A cancelled dialog gives the empty text, passed on as it is to
                    // SaveReportFlow.
                    return FromQString(path);
                },
                [&](std::u16string_view text) { ShowBox(&box, TMessageKind::Error, text, TAnswer::Yes); });
        });
    }
    box.exec();
}
