// The main window on Linux: the two data folders, the eight kinds of data and
// the Import and Close buttons. A run goes on a worker thread while the window
// stays alive: it paints, shows the import under way and its progress, and can
// be closed, which asks to stop the run first.
#pragma once

#include "run/ImportRun.h"

#include <QWidget>

#include <array>
#include <exception>
#include <memory>
#include <thread>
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

// The creation step runs in the constructor.
class TMainForm : public QWidget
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
    QCheckBox *SystemCB;
    QCheckBox *LanguageCB;
    QCheckBox *AccountsCB;
    QCheckBox *RingCB;
    QCheckBox *TourneyCB;
    QCheckBox *BuddyCB;
    QCheckBox *BlacklistCB;
    QCheckBox *PlayerNotesCB;
    // In the status bar during a run: the import under way and how far it is.
    QLabel *ImportLabel;
    QProgressBar *ImportProgress;

    // True from Import until the run has ended and the window is back.
    bool IsRunning() const { return FRunning; }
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
    class TRunHost;

    void BrowseInto(QLineEdit *edit);
    void SetStatusLine(const QString &text);
    void ShowProgress(const QString &label, double fraction);
    void HideProgress();
    void SetRunning(bool running);
    void RunEnded(std::exception_ptr escaped);
    // Labels and check boxes keep their place and grow, never below the size the
    // layout gives them, until their whole caption shows in the font in use.
    void FitCaptions();

    THost &FHost;
    // The check boxes in the order of the run table.
    std::array<QCheckBox *, ImportCount> FCheckBoxes{};
    // The controls that take no input during a run, and those of them with a
    // cursor of their own (put aside during a run, for the busy cursor).
    std::vector<QWidget *> FInputControls;
    std::vector<std::pair<QWidget *, QCursor>> FOwnCursors;
    // The labels and check boxes, with their size in the layout.
    std::vector<std::pair<QWidget *, QSize>> FCaptioned;
    bool FShownOnce = false;

    std::thread FWorker;
    std::unique_ptr<TRunHost> FRunHost; // the worker's host, alive until RunEnded
    bool FRunning = false;
    bool FAskingStop = false;   // "Stop the import?" is up
    bool FCloseAfterRun = false; // a stop was asked for by closing the window
    bool FDestroying = false;
    QWidget *FFocusBeforeRun = nullptr;
};

// The window is laid out for Tahoma. Where fontconfig offers none, the free
// Tahoma of Debian's fonts-wine (tahoma.ttf and tahomabd.ttf in fontFolder) is
// used when it is installed. Call after the application object is made; a second
// call does nothing while Tahoma is there.
void ProvideTahoma(const QString &fontFolder = QStringLiteral("/usr/share/wine/fonts"));

// The program's icon, for its windows and boxes.
QIcon ProgramIcon();
