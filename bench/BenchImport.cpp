// Runs one import on a data folder and prints its wall time and the peak resident
// memory of the process:
//   velmora-bench-import [--page-size N] [--cache-kib N] KIND SOURCE DEST
// With --page-size and --cache-kib (both, or either with the kind's own value
// for the other) the import builds its database with those settings instead
// of its kind's own.
// KIND is one of system, language, accounts, notes, ring, tournaments, buddies,
// blacklist. The host answers Yes to every question and shows nothing. Output,
// one line: "seconds=<wall time of the import call> cpu_seconds=<its user and
// system CPU time> maxrss_kib=<peak RSS of the process>".
//   velmora-bench-import --versions
// prints the SQLite library version the program runs with.
//   velmora-bench-import --kinds
// prints the run table: one line per kind in run order, "kind<TAB>source
// file<TAB>destination file<TAB>label".
//   velmora-bench-import --build-settings
// prints each kind's own build settings, "kind<TAB>page size<TAB>cache KiB".
#include "run/ImportRun.h"
#include "host/FileSystem.h"
#include "host/Host.h"
#include "text/Error.h"
#include "text/Unicode.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {
class TQuietHost : public THost
{
public:
    std::vector<std::u16string> Messages;

    bool IsVersion7Running() override { return false; }
    std::u16string GetSpecialFolderPath(TSpecialFolder) override { return {}; }
    std::u16string ReadSettingText(TSettingRoot, std::u16string_view, std::u16string_view,
                                   std::u16string_view defaultValue) override
    {
        return std::u16string(defaultValue);
    }
    bool SelectFolder(std::u16string_view, std::u16string &) override { return false; }
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override
    {
        if (kind == TMessageKind::Error)
            Messages.emplace_back(text);
        return (kind == TMessageKind::Warning || kind == TMessageKind::Confirmation) ? TAnswer::Yes : TAnswer::OK;
    }
    void ShowError(std::u16string_view message, std::u16string_view) override { Messages.emplace_back(message); }
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: velmora-bench-import [--page-size N] [--cache-kib N] KIND SOURCE DEST | --versions | --kinds | "
                 "--build-settings\nKIND: one of %s\n",
                 Utf16ToUtf8(RunTableKinds()).c_str());
    return 2;
}
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--kinds") == 0) {
        for (const TImportKind &row : RunTable)
            std::printf("%s\t%s\t%s\t%s\n", Utf16ToUtf8(row.Kind()).c_str(), Utf16ToUtf8(row.Frame->SourceFile).c_str(),
                        Utf16ToUtf8(row.Frame->DestFile).c_str(), Utf16ToUtf8(row.Label()).c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--build-settings") == 0) {
        for (const TImportKind &row : RunTable)
            std::printf("%s\t%d\t%d\n", Utf16ToUtf8(row.Kind()).c_str(), row.Frame->Build.PageSize,
                        row.Frame->Build.CacheKiB);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--versions") == 0) {
        std::printf("sqlite=%s\n", sqlite3_libversion());
        return 0;
    }
    int pageSize = 0;
    int cacheKiB = 0;
    int arg = 1;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        int &value = std::strcmp(argv[arg], "--page-size") == 0 ? pageSize
                     : std::strcmp(argv[arg], "--cache-kib") == 0 ? cacheKiB
                                                                  : (Usage(), std::exit(2), pageSize);
        value = std::atoi(argv[arg + 1]);
        if (value <= 0)
            return Usage();
    }
    if (argc - arg != 3)
        return Usage();
    const int index = RunTableIndexOfKind(DecodeUtf8Escaping(argv[arg]));
    if (index < 0)
        return Usage();
    const TImportKind *kind = &RunTable[std::size_t(index)].get();
    if (pageSize != 0 || cacheKiB != 0)
        MeasureWithBuildSettings(TBuildSettings{pageSize != 0 ? pageSize : kind->Frame->Build.PageSize,
                                                cacheKiB != 0 ? cacheKiB : kind->Frame->Build.CacheKiB});

    const ImportFolders folders{DecodeUtf8Escaping(argv[arg + 1]), DecodeUtf8Escaping(argv[arg + 2])};
    // The run makes a missing version-7 folder before its imports; so does this,
    // before the clock starts.
    if (folders.Dest.empty() || !CreateFolderPath(folders.Dest)) {
        std::fprintf(stderr, "velmora-bench-import: cannot create the folder %s\n", argv[arg + 2]);
        return 1;
    }
    TQuietHost host;
    bool imported = false;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    try {
        imported = kind->Import(folders, host);
    } catch (const EError &error) {
        host.Messages.push_back(error.Message());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!imported) {
        std::fprintf(stderr, "velmora-bench-import: %s not imported\n", argv[arg]);
        for (const std::u16string &message : host.Messages)
            std::fprintf(stderr, "  %s\n", Utf16ToUtf8(message).c_str());
        return 1;
    }
    const auto cpu = [](const rusage &u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    std::printf("seconds=%.6f cpu_seconds=%.6f maxrss_kib=%ld\n", elapsed.count(), cpu(usage) - cpu(before),
                usage.ru_maxrss);
    return 0;
}
