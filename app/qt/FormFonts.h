// The form's font: the face the window and every box of the program are in
// (Tahoma 8), and, where fontconfig offers no Tahoma, the free one of Debian's
// fonts-wine given to Qt, its bold face marked semi-bold where its outlines
// have only the regular strokes.
#pragma once

#include <QFont>
#include <QString>

// The form's font (Tahoma 8: 11 pixels at 96 dots per inch), which every box
// of the program is in too.
QFont FormFont();

// The window is laid out for Tahoma. Where fontconfig offers none, the free
// Tahoma of Debian's fonts-wine (tahoma.ttf and tahomabd.ttf in fontFolder) is
// used when it is installed. Call after the application object is made; a second
// call does nothing while Tahoma is there.
void ProvideTahoma(const QString &fontFolder = QStringLiteral("/usr/share/wine/fonts"));

// Whether the bold Tahoma is drawn from the regular strokes of fonts-wine's
// Tahoma Bold, which Qt emboldens by a little: true once ProvideTahoma has
// given Qt that face.
bool BoldOutlinesEmboldened();
