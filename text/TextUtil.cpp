#include "TextUtil.h"

#include <limits>

namespace {
bool IsControlOrSpace(QChar c) { return c.unicode() <= 0x20; }
}

QStringView TrimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsControlOrSpace(text[begin]))
        ++begin;
    while (end > begin && IsControlOrSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString TrimControls(const QString &text)
{
    const QStringView trimmed = TrimControls(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString WithClosingPeriod(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString LineBreaksToLf(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(u'\r', u'\n');
    return result;
}

namespace {
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c; }
}

bool SameTextIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode()))
            return false;
    return true;
}

namespace {
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
}

bool TryReadInteger(QStringView text, qint32 &value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const QStringView rest = text.sliced(i);

    qsizetype digitsAt = -1;
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        digitsAt = 1;
    else if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        digitsAt = 2;

    if (digitsAt > 0) {
        const QStringView digits = rest.sliced(digitsAt);
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        quint32 pattern = 0;
        for (QChar c : digits) {
            const int digit = HexDigit(c.unicode());
            if (digit < 0)
                return false;
            pattern = (pattern << 4) | quint32(digit);
        }
        value = qint32(negative ? 0u - pattern : pattern);
        return true;
    }

    if (rest.isEmpty())
        return false;
    qint64 magnitude = 0;
    for (QChar c : rest) {
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > qint64(1) << 31)
            return false;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<qint32>::max())
        return false;
    value = qint32(result);
    return true;
}

QByteArray ToUtf8(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // A lone surrogate: write the text again with each of them replaced.
        QString repaired = text.toString();
        for (qsizetype j = i; j < size; ++j) {
            if (repaired[j].isHighSurrogate() && j + 1 < size && repaired[j + 1].isLowSurrogate())
                ++j;
            else if (repaired[j].isSurrogate())
                repaired[j] = QChar::ReplacementCharacter;
        }
        return repaired.toUtf8();
    }
    return text.toUtf8();
}
