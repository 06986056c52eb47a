#pragma once

#include "SystemHost.h"

#include <cstdio>

// The host of the command line: boxes become lines on standard error, the
// information box (the summary) goes to standard output. Questions are answered
// Yes when AssumeYes is set, asked as "[y/N]" when standard input is a terminal,
// and answered No otherwise.
class TTerminalHost : public TSystemHost
{
public:
    explicit TTerminalHost(bool assumeYes, std::FILE *out = stdout, std::FILE *err = stderr);

    bool SelectFolder(const QString &title, QString &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, const QString &text) override;
    void ShowError(const QString &message, const QString &context) override;
    // "<label>: 1,204 read, 1,203 stored, 1 skipped (duplicate key)" on standard error.
    void ReportCounts(const QString &label, const TImportCounts &counts) override;

private:
    TAnswer Ask();

    bool FAssumeYes;
    std::FILE *FOut;
    std::FILE *FErr;
};
