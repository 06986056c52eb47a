#include "XmlText.h"

#include "Error.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short.
bool DecodeUtf8Strict(QByteArrayView bytes, QString &text)
{
    text.resize(bytes.size()); // never more UTF-16 units than bytes
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    qsizetype n = 0;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out[n++] = lead;
            ++p;
            continue;
        }
        int extra;
        char32_t code;
        char32_t minimum;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code >= 0x10000) {
            out[n++] = char16_t(0xD800 + ((code - 0x10000) >> 10));
            out[n++] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out[n++] = char16_t(code);
        }
        p += extra + 1;
    }
    text.truncate(n);
    return true;
}

QString DecodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    const qsizetype units = bytes.size() / 2; // a last odd byte is ignored
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, p += 2)
        out[i] = littleEndian ? char16_t(p[0] | (p[1] << 8)) : char16_t((p[0] << 8) | p[1]);
    return text;
}

// The characters of the bytes 0x80 to 0x9F in Windows-1252; the rest of the high
// half is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool StartsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : mark)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Replaces every occurrence of the entity (lower case) by the character, ASCII
// letters compared without regard to case, left to right without overlaps.
QString ReplaceEntity(QStringView text, QStringView entity, QChar replacement)
{
    QString result;
    qsizetype done = 0;
    qsizetype at = text.indexOf(u'&');
    while (at >= 0 && at + entity.size() <= text.size()) {
        bool match = true;
        for (qsizetype i = 1; i < entity.size() && match; ++i)
            match = FoldAscii(text[at + i].unicode()) == entity[i].unicode();
        if (match) {
            if (result.isNull())
                result.reserve(text.size());
            result.append(text.mid(done, at - done)).append(replacement);
            done = at + entity.size();
            at = text.indexOf(u'&', done);
        } else {
            at = text.indexOf(u'&', at + 1);
        }
    }
    if (result.isNull())
        return text.toString();
    result.append(text.mid(done));
    return result;
}
}

QString DecodeAnsi(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? Cp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

bool DecodeText(const QByteArray &bytes, QString &text)
{
    const QByteArrayView view(bytes);
    if (StartsWith(view, {0xEF, 0xBB, 0xBF}))
        return DecodeUtf8Strict(view.sliced(3), text);
    if (StartsWith(view, {0xFF, 0xFE}))
        text = DecodeUtf16(view.sliced(2), true);
    else if (StartsWith(view, {0xFE, 0xFF}))
        text = DecodeUtf16(view.sliced(2), false);
    else
        text = DecodeAnsi(view);
    return true;
}

QList<QStringView> SplitLines(QStringView text)
{
    QList<QStringView> lines;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size && text[pos] != u'\0') {
        qsizetype end = pos;
        while (end < size && text[end] != u'\r' && text[end] != u'\n' && text[end] != u'\0')
            ++end;
        lines.append(text.sliced(pos, end - pos));
        pos = end;
        if (pos < size && text[pos] == u'\r')
            ++pos;
        if (pos < size && text[pos] == u'\n')
            ++pos;
    }
    return lines;
}

TTextLines ReadTextLines(const QString &path)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EError(QStringLiteral("Cannot read file \"%1\". %2").arg(fullPath, file.errorString()));
    file.close();

    TTextLines result;
    if (!DecodeText(bytes, result.Text))
        throw EError(QStringLiteral("Cannot read file \"%1\". It is not valid UTF-8 text.").arg(fullPath));
    result.Lines = SplitLines(result.Text);
    return result;
}

TElementLine ParseElementLine(QStringView line)
{
    TElementLine element;
    const qsizetype nameEnd = line.indexOf(u'>');
    if (nameEnd > 1)
        element.Name = line.sliced(1, nameEnd - 1);
    if (nameEnd < 0)
        return element;
    // The closing tag "</name>", searched from the start of the line; it can only
    // lie after the first ">".
    const qsizetype size = element.Name.size();
    for (qsizetype at = line.indexOf(u"</", nameEnd + 1); at >= 0; at = line.indexOf(u"</", at + 1)) {
        if (at + 2 + size < line.size() && line.sliced(at + 2, size) == element.Name && line[at + 2 + size] == u'>') {
            element.Raw = line.sliced(nameEnd + 1, at - nameEnd - 1);
            break;
        }
    }
    return element;
}

QString XmlDecodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    static const struct { const char16_t *Entity; char16_t Replacement; } steps[] = {
        {u"&lt;", u'<'},    {u"&gt;", u'>'},    {u"&amp;", u'&'},   {u"&apos;", u'\''},
        {u"&quot;", u'"'}, {u"&#10;", u'\n'}, {u"&#13;", u'\r'},
    };
    QString result = text.toString();
    for (const auto &step : steps)
        result = ReplaceEntity(result, QStringView(step.Entity), QChar(step.Replacement));
    return result;
}

void AppendJsonQuoted(QString &out, QStringView text)
{
    static constexpr char16_t hex[] = u"0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out.append(u'"');
    qsizetype plain = 0; // start of the characters not yet written
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'/' && c != u'\\')
            continue;
        out.append(text.sliced(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case u'\b': out.append(u"\\b"); break;
        case u'\t': out.append(u"\\t"); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\f': out.append(u"\\f"); break;
        case u'\r': out.append(u"\\r"); break;
        case u'"': out.append(u"\\\""); break;
        case u'/': out.append(u"\\/"); break;
        case u'\\': out.append(u"\\\\"); break;
        default: {
            // The other control characters, which JSON does not allow as they are.
            const char16_t escape[] = {u'\\', u'u', u'0', u'0', hex[c >> 4], hex[c & 0xF]};
            out.append(QStringView(escape, 6));
        }
        }
    }
    out.append(text.sliced(plain));
    out.append(u'"');
}

QString JsonQuote(QStringView text)
{
    QString out;
    AppendJsonQuoted(out, text);
    return out;
}
