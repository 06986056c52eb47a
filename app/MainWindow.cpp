/*
 * Opens the import window; the host is declared first and so outlives the form.
 */
#include "MainForm.h"
#include "QtHost.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TQtHost host;
    TMainForm form(host);
    form.show();
    return app.exec();
}
