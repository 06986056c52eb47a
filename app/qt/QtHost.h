// The host of the Linux window: Qt's message boxes and folder dialog.
#pragma once

#include "host/SystemHost.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

class TQtHost : public TSystemHost
{
public:
    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;
    // The information box of the summary, with the details behind "Show
    // Details..." and a "Save report..." button that writes the report's JSON to
    // a file the operator chooses; the box stays open after saving.
    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override;

    // The owner of the boxes when no window of the program is active (the
    // operator has gone to another program during a run).
    QPointer<QWidget> Owner;
    // Asks where to save the report, starting at the suggested path; the empty
    // text when cancelled. Unset: the save dialog.
    std::function<QString(QWidget *parent, const QString &suggested)> ChooseReportFile;

    // The title of the general error display: the program file's name up to its
    // first "." with every character after the first in lower case.
    static QString ApplicationTitle(const QString &programFileName);
};

// The folder picker: its title text above a tree of the folders from "/", OK
// and Cancel. It opens with the given folder selected and in view, or "/" when
// the text names no folder; OK is for a folder other than "/".
class TFolderDialog : public QDialog
{
public:
    TFolderDialog(const QString &title, const QString &folder, QWidget *parent = nullptr);

    // The folder selected; the empty text for none, or "/".
    QString SelectedFolder() const;

    QLabel *Title;
    QTreeView *Tree;
    QFileSystemModel *Model;
    QDialogButtonBox *Buttons;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SelectionChanged();
    void KeepInView();

    QPersistentModelIndex FOpenedAt;
    // The tree scrolls to the folder it opened at as the folders above it are
    // listed (they come from a thread of the model), until another is selected.
    bool FFollowing = true;
};

// A question of the window's own, in the program's box: Yes only when the
// operator chose it; No, the box's default button, for No, Enter, Escape or
// the box closed.
TAnswer AskWithNoByDefault(QWidget *owner, TMessageKind kind, std::u16string_view text);

// Puts a window's frame at the centre of its screen (its client area while the
// window system has not framed it yet).
void CentreOnScreen(QWidget *window);
// Centres a shown window once more when it is first exposed, by then framed by
// the window system. Call from its showEvent.
void CentreWhenFramed(QWidget *window);

// Conversions between the program's texts and Qt's.
inline QString ToQString(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
inline std::u16string FromQString(const QString &text) { return text.toStdU16String(); }
