// The host of the command line, on every platform: boxes become lines on
// standard error, the information box (the summary) goes to standard output.
// Questions are answered Yes when AssumeYes is set, asked as "[y/N]" when
// standard input is a terminal, and answered No otherwise. The system operations
// are the platform's (TSystemHost).
#pragma once

#include "host/SystemHost.h"

#include <cstdio>

class TTerminalHost : public TSystemHost
{
public:
    explicit TTerminalHost(bool assumeYes, std::FILE *out = stdout, std::FILE *err = stderr);

    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;
    // "<label>: 1,204 read, 1,203 stored, 1 skipped (duplicate key)" on standard error.
    void ReportCounts(std::u16string_view label, const TImportCounts &counts) override;

private:
    TAnswer Ask();

    bool FAssumeYes;
    std::FILE *FOut;
    std::FILE *FErr;
};

// Writes text to a stream: to a console as its characters (on Windows, where a
// console does not take UTF-8 as such), to anything else as UTF-8; then flushes.
void WriteText(std::FILE *stream, std::u16string_view text);
