#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>

// A property that must hold for every input: when it does not, the fuzzer stops
// and keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                                    \
    do {                                                                                                         \
        if (!(condition)) {                                                                                      \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                \
            std::abort();                                                                                        \
        }                                                                                                        \
    } while (false)

// The input's bytes taken as UTF-16 code units (lone surrogates included), so that
// every text the system can hold is reachable.
inline QString Utf16Of(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

inline bool HasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// Whether QJsonDocument read a JSON string back as the text. Qt's reader drops a
// U+FEFF that stands first in a string (it takes it for a byte-order mark); the
// JSON text itself holds it, so that one difference is accepted.
inline bool ReadBackAs(const QString &parsed, const QString &text)
{
    return parsed == text || (text.startsWith(QChar(0xFEFF)) && parsed == QStringView(text).sliced(1));
}
