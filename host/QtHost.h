#pragma once

#include "SystemHost.h"

// The host of the window: Qt's message boxes and folder dialog.
class TQtHost : public TSystemHost
{
public:
    bool SelectFolder(const QString &title, QString &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, const QString &text) override;
    void ShowError(const QString &message, const QString &context) override;

    // The title of the general error display: the program file's name up to its
    // first "." with every character after the first in lower case.
    static QString ApplicationTitle(const QString &programFileName);
};
