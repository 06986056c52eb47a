// The main window on Linux: the two data folders, the eight kinds of data and
// the Import and Close buttons.
#pragma once

#include "app/ImportRun.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class THost;

// The creation step runs in the constructor.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(THost &host, QWidget *parent = nullptr);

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

public slots:
    void FormCreate();
    void DFSourceBrowseClick();
    void DFTargetBrowseClick();
    void ImportBtnClick();
    void CloseBtnClick();

private:
    void BrowseInto(QLineEdit *edit);
    void SetStatusLine(const QString &text);

    THost &FHost;
    // The check boxes in the order of the run table.
    std::array<QCheckBox *, ImportCount> FCheckBoxes{};
};

// The window is laid out for Tahoma. Where fontconfig offers none, the free
// Tahoma of Debian's fonts-wine is used when it is installed. Call once, after
// the application object is made.
void ProvideTahoma();
