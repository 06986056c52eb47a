// velmora7-import on Linux: the window.
#include "app/qt/MainForm.h"
#include "app/qt/FormFonts.h"
#include "app/qt/QtHost.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char NoDisplay[] = "No display: use velmora7-import-cli for a run without a window (see --help)\n";

bool IsSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Whether a window system is named: by Qt's platform variable or option, or by
// the display variables of X11 and Wayland.
bool DisplayNamed(int argc, char *argv[])
{
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

// While the application object is made: a display named but not reached ends the
// program as one not named does, instead of Qt's abort.
QtMessageHandler QtHandler = nullptr;

void StartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (QtHandler)
            QtHandler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    std::fputs(NoDisplay, stderr);
    std::_Exit(2);
}
}

int main(int argc, char *argv[])
{
    if (!DisplayNamed(argc, argv)) {
        std::fputs(NoDisplay, stderr);
        return 2;
    }
    QtHandler = qInstallMessageHandler(StartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(QtHandler);
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora7-import"));
    QApplication::setWindowIcon(ProgramIcon());
    ProvideTahoma();
    TQtHost host;
    TMainForm form(host);
    host.Owner = &form;
    form.show();
    return app.exec();
}
