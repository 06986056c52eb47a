// velmora7-import on Linux: the window.
#include "app/linux/MainForm.h"
#include "host/linux/QtHost.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

namespace {
// The window is laid out for Tahoma. Where fontconfig offers none, the free
// Tahoma of Debian's fonts-wine is used when it is installed.
void ProvideTahoma()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QLatin1String(file)))
            QFontDatabase::addApplicationFont(QLatin1String(file));
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProvideTahoma();
    TQtHost host;
    TMainForm form(host);
    form.show();
    return app.exec();
}
