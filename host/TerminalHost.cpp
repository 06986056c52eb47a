#include "TerminalHost.h"

#include "TextUtil.h"

#include <QLocale>

#include <unistd.h>

namespace {
void Write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
}

TTerminalHost::TTerminalHost(bool assumeYes, std::FILE *out, std::FILE *err)
    : FAssumeYes(assumeYes), FOut(out), FErr(err)
{
}

bool TTerminalHost::SelectFolder(const QString &, QString &) { return false; }

TAnswer TTerminalHost::ShowMessageBox(TMessageKind kind, const QString &text)
{
    switch (kind) {
    case TMessageKind::Error:
        Write(FErr, QStringLiteral("Error: ") + LineBreaksToLf(text) + u'\n');
        return TAnswer::OK;
    case TMessageKind::Warning:
        Write(FErr, QStringLiteral("Warning: ") + LineBreaksToLf(text) + u'\n');
        return Ask();
    case TMessageKind::Confirmation:
        Write(FErr, QStringLiteral("Confirm: ") + LineBreaksToLf(text) + u'\n');
        return Ask();
    case TMessageKind::Information:
        Write(FOut, LineBreaksToLf(text));
        return TAnswer::OK;
    }
    return TAnswer::Cancel;
}

TAnswer TTerminalHost::Ask()
{
    if (FAssumeYes)
        return TAnswer::Yes;
    if (!::isatty(STDIN_FILENO))
        return TAnswer::No;
    Write(FErr, QStringLiteral("[y/N] "));
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return TAnswer::Cancel;
    const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
    return (answer == u"y" || answer == u"yes") ? TAnswer::Yes : TAnswer::No;
}

void TTerminalHost::ReportCounts(const QString &label, const TImportCounts &counts)
{
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    Write(FErr, QStringLiteral("%1: %2 read, %3 stored, %4 skipped (duplicate key)\n")
                    .arg(label, numbers.toString(counts.Read), numbers.toString(counts.Stored),
                         numbers.toString(counts.Skipped)));
}

void TTerminalHost::ShowError(const QString &message, const QString &context)
{
    QString text = QStringLiteral("Error: ") + WithClosingPeriod(message) + u'\n';
    if (!context.isEmpty())
        text += LineBreaksToLf(context) + u'\n';
    Write(FErr, text);
}
