// velmora7-import on Linux: the window.
#include "app/linux/MainForm.h"
#include "host/linux/QtHost.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProvideTahoma();
    TQtHost host;
    TMainForm form(host);
    // The form is built from the host, so the host learns its owner only afterwards.
    host.Owner = &form;
    form.show();
    return app.exec();
}
