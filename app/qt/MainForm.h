// The main window on Linux: the two data folders, the eight kinds of data and
// the Import and Close buttons. A run goes on a worker thread while the window
// stays alive: it paints, shows the import under way and its progress, and can
// be closed, which asks to stop the run first.
#pragma once

#include "app/form/RunController.h"
// The form's font, and ProvideTahoma, which a program calls before it makes the
// window: the window is laid out for Tahoma.
#include "app/qt/FormFonts.h"

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QIcon;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QStatusBar;
class THost;

// The creation step runs in the constructor. The controls are made from the
// form's layout table; the run, the creation step and the Browse buttons are
// TRunController's, to which the window binds its controls (TFormView): the
// window draws, the controller decides.
class TMainForm : public QWidget, private TFormView
{
    Q_OBJECT

public:
    explicit TMainForm(THost &host, QWidget *parent = nullptr);
    // A run still under way is asked to stop, and waited for.
    ~TMainForm() override;

    QLabel *Label1;
    QLineEdit *DFSourceEdit;
    QPushButton *DFSourceBrowse;
    QLabel *Label2;
    QLineEdit *DFTargetEdit;
    QPushButton *DFTargetBrowse;
    QPushButton *ImportBtn;
    QStatusBar *StatusBar1;
    QPushButton *CloseBtn;
    QLabel *Label3;
    // In the status bar during a run: the import under way and how far it is.
    QLabel *ImportLabel;
    QProgressBar *ImportProgress;

    // The check box of a kind of data, given by its index in the run table.
    QCheckBox *CheckBox(std::size_t kind) const;

    // True from Import until the run has ended and the window is back.
    bool IsRunning() const { return FController.Running(); }
    // Returns once the run under way, if any, has ended (RunFinished), the
    // window's events processed meanwhile.
    void WaitForRun();

signals:
    // The run has ended: its summary was shown and the controls are back.
    void RunFinished();

public slots:
    void FormCreate();
    void DFSourceBrowseClick();
    void DFTargetBrowseClick();
    void ImportBtnClick();
    void CloseBtnClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Labels and check boxes keep their place and grow, never below the size the
    // layout gives them, until their whole caption shows in the font in use.
    void FitCaptions();

    // TFormView
    std::u16string ControlText(std::size_t row) override;
    bool IsChecked(std::size_t row) override;
    void SetEnabled(std::size_t row, bool enabled) override;
    void ShowBusyCursor(bool busy) override;
    void KeepFocus() override;
    void RestoreFocus() override;
    void SetControlText(std::size_t row, std::u16string_view text) override;
    void FinishPainting() override;
    void ShowStatusText(std::u16string_view text) override;
    void ShowImportProgress(std::u16string_view label, double fraction) override;
    void HideImportProgress() override;
    TAnswer Ask(TMessageKind kind, std::u16string_view question) override;
    void WakeWindow() override;
    void Close() override;
    void CloseLater() override;
    void AfterRun() override;

    // The controls, in the rows of the layout table.
    std::array<QWidget *, FormControlCount> FControls{};
    // The controls with a cursor of their own (put aside during a run, for the
    // busy cursor).
    std::vector<std::pair<QWidget *, QCursor>> FOwnCursors;
    // The labels and check boxes, with their size in the layout.
    std::vector<std::pair<QWidget *, QSize>> FCaptioned;
    bool FShownOnce = false;

    QWidget *FFocusBeforeRun = nullptr;
    TRunController FController;
};

// The program's icon, for its windows and boxes.
QIcon ProgramIcon();
