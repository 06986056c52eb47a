// Runs one import on a data folder and prints its wall time and the peak resident
// memory of the process:
//   velmora-bench-import KIND SOURCE DEST
// KIND is one of system, language, accounts, notes, ring, tournaments, buddies,
// blacklist. The host answers Yes to every question and shows nothing. Output,
// one line: "seconds=<wall time of the import call> cpu_seconds=<its user and
// system CPU time> maxrss_kib=<peak RSS of the process>".
//   velmora-bench-import --versions
// prints the Qt and SQLite library versions the program runs with.
#include "Error.h"
#include "Host.h"
#include "Imports.h"

#include <QtGlobal>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {
class TQuietHost : public THost
{
public:
    QStringList Messages;

    bool IsVersion7Running() override { return false; }
    QString GetSpecialFolderPath(TSpecialFolder) override { return {}; }
    QString ReadSettingText(TSettingScope, const QString &, const QString &, const QString &defaultValue) override
    {
        return defaultValue;
    }
    bool SelectFolder(const QString &, QString &) override { return false; }
    TAnswer ShowMessageBox(TMessageKind kind, const QString &text) override
    {
        if (kind == TMessageKind::Error)
            Messages << text;
        return (kind == TMessageKind::Warning || kind == TMessageKind::Confirmation) ? TAnswer::Yes : TAnswer::OK;
    }
    void ShowError(const QString &message, const QString &) override { Messages << message; }
};

struct TKind
{
    const char *Name;
    bool (*Import)(const ImportFolders &, THost &);
};

const TKind Kinds[] = {
    {"system", ImportSystemSettings}, {"language", ImportLanguageSettings}, {"accounts", ImportAccounts},
    {"notes", ImportPlayerNotes},     {"ring", ImportRingGames},            {"tournaments", ImportTournaments},
    {"buddies", ImportBuddyLists},    {"blacklist", ImportBlacklist},
};

int Usage()
{
    std::fprintf(stderr, "usage: velmora-bench-import KIND SOURCE DEST | --versions\nKIND:");
    for (const TKind &kind : Kinds)
        std::fprintf(stderr, " %s", kind.Name);
    std::fprintf(stderr, "\n");
    return 2;
}
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--versions") == 0) {
        std::printf("qt=%s sqlite=%s\n", qVersion(), sqlite3_libversion());
        return 0;
    }
    if (argc != 4)
        return Usage();
    const TKind *kind = nullptr;
    for (const TKind &k : Kinds)
        if (std::strcmp(argv[1], k.Name) == 0)
            kind = &k;
    if (!kind)
        return Usage();

    const ImportFolders folders{QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    TQuietHost host;
    bool imported = false;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    try {
        imported = kind->Import(folders, host);
    } catch (const EError &error) {
        host.Messages << error.Message();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!imported) {
        std::fprintf(stderr, "velmora-bench-import: %s not imported\n", kind->Name);
        for (const QString &message : host.Messages)
            std::fprintf(stderr, "  %s\n", message.toUtf8().constData());
        return 1;
    }
    const auto cpu = [](const rusage &u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    std::printf("seconds=%.6f cpu_seconds=%.6f maxrss_kib=%ld\n", elapsed.count(), cpu(usage) - cpu(before),
                usage.ru_maxrss);
    return 0;
}
