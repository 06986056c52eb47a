// The host of the Linux window: Qt's message boxes and folder dialog.
#pragma once

#include "host/SystemHost.h"

#include <QString>

class TQtHost : public TSystemHost
{
public:
    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;

    // The title of the general error display: the program file's name up to its
    // first "." with every character after the first in lower case.
    static QString ApplicationTitle(const QString &programFileName);
};

// Conversions between the program's texts and Qt's.
inline QString ToQString(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
inline std::u16string FromQString(const QString &text) { return text.toStdU16String(); }
