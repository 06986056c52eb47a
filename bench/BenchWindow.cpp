// Times a run through the Linux window, from the click on Import to its
// summary, on a version-6 RingGames.xml whose records all repeat one key: every
// record after the first is left out, the case where the window's share of a
// run (the events that reach it) weighs most. Every box is answered at once.
//    velmora-bench-window FOLDER [RECORDS]
// FOLDER gets v6/RingGames.xml of RECORDS records (default 500,000) unless it
// is there, and v7/ anew; prints the seconds from Import to the summary.
#include "app/qt/MainForm.h"
#include "app/qt/QtHost.h"
#include "run/RunTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {
// The window's host, its boxes answered at once: Yes to every question.
class TAnsweringHost final : public TQtHost
{
public:
    qint64 SummaryAt = -1;
    QElapsedTimer Clock;

    TAnswer ShowMessageBox(TMessageKind, std::u16string_view) override { return TAnswer::Yes; }
    void ShowError(std::u16string_view message, std::u16string_view) override
    {
        std::fprintf(stderr, "error: %s\n", QString::fromStdU16String(std::u16string(message)).toUtf8().constData());
    }
    void ShowSummary(std::u16string_view, std::u16string_view, const TReportToSave &) override
    {
        SummaryAt = Clock.elapsed();
    }
};

bool WriteRingGames(const QString &path, long records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<RingGames>\r\n");
    const QByteArray record("<RingGame>\r\n<GameID>Table 1</GameID>\r\n<Seats>9</Seats>\r\n</RingGame>\r\n");
    for (long i = 0; i < records; ++i)
        file.write(record);
    file.write("</RingGames>\r\n");
    return file.error() == QFile::NoError;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora-bench-window FOLDER [RECORDS]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const long records = argc > 2 ? std::atol(argv[2]) : 500000;
    const QString v6 = folder.filePath(QStringLiteral("v6")), v7 = folder.filePath(QStringLiteral("v7"));
    QDir(v7).removeRecursively();
    if (!QDir().mkpath(v6) || !QDir().mkpath(v7)
        || (!QFile::exists(v6 + QStringLiteral("/RingGames.xml"))
            && !WriteRingGames(v6 + QStringLiteral("/RingGames.xml"), records))) {
        std::fprintf(stderr, "velmora-bench-window: cannot write the data in %s\n", argv[1]);
        return 1;
    }

    TAnsweringHost host;
    TMainForm form(host);
    form.DFSourceEdit->setText(v6);
    form.DFTargetEdit->setText(v7);
    for (std::size_t kind = 0; kind < RunTable.size(); ++kind)
        form.CheckBox(kind)->setChecked(RunTable[kind].get().Kind() == u"ring");
    form.show();
    host.Clock.start();
    form.ImportBtn->click();
    form.WaitForRun();
    if (host.SummaryAt < 0)
        return 1;
    std::printf("window run, %ld ring-game records, all but one left out: %.2f s from Import to the summary\n",
                records, double(host.SummaryAt) / 1000);
    return 0;
}
