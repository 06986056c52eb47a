#include "XmlText.h"

#include "Error.h"
#include "TextUtil.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
enum class TEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Ansi };

// The characters of the bytes 0x80 to 0x9F in Windows-1252; the rest of the high
// half is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Copies the leading run of ASCII bytes, sixteen at a time, to out as characters;
// returns how many bytes it copied (a multiple of sixteen, perhaps none).
qsizetype WidenAscii(const unsigned char *p, qsizetype size, char16_t *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(bytes))
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
    }
#else
    Q_UNUSED(p);
    Q_UNUSED(size);
    Q_UNUSED(out);
#endif
    return i;
}

// Decodes whole UTF-8 sequences from the bytes into out, strictly: no overlong
// forms, no surrogates, nothing above U+10FFFF. A sequence cut short by the end of
// the bytes is left for the next piece unless this is the last piece, where it is
// an error. Returns the number of bytes used, or -1 for bytes that are not UTF-8.
qsizetype DecodeUtf8(const unsigned char *p, qsizetype size, bool last, char16_t *out, qsizetype &length)
{
    const unsigned char *const begin = p;
    const unsigned char *const end = p + size;
    qsizetype n = length;
    while (p < end) {
        const qsizetype ascii = WidenAscii(p, end - p, out + n);
        p += ascii;
        n += ascii;
        if (p == end)
            break;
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
            return -1;
        }
        if (end - p <= extra) {
            if (last)
                return -1;
            break;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return -1;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        if (code >= 0x10000) {
            out[n++] = char16_t(0xD800 + ((code - 0x10000) >> 10));
            out[n++] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out[n++] = char16_t(code);
        }
        p += extra + 1;
    }
    length = n;
    return p - begin;
}

// Decodes whole UTF-16 code units, taken as they are; an odd byte waits for the
// next piece, and is dropped after the last one.
qsizetype DecodeUtf16(const unsigned char *p, qsizetype size, bool littleEndian, char16_t *out, qsizetype &length)
{
    const qsizetype units = size / 2;
    char16_t *target = out + length;
    for (qsizetype i = 0; i < units; ++i, p += 2)
        target[i] = littleEndian ? char16_t(p[0] | (p[1] << 8)) : char16_t((p[0] << 8) | p[1]);
    length += units;
    return units * 2;
}

void DecodeAnsiInto(const unsigned char *p, qsizetype size, char16_t *out, qsizetype &length)
{
    char16_t *target = out + length;
    for (qsizetype i = WidenAscii(p, size, target); i < size; ++i) {
        const unsigned char b = p[i];
        target[i] = (b >= 0x80 && b <= 0x9F) ? Cp1252High[b - 0x80] : char16_t(b);
    }
    length += size;
}

// The text of a large file is written once from start to end: with pages of
// 2 MiB (where the system has them) that costs a few hundred page faults instead
// of one for every 4 KiB.
void AskForLargePages(void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t Large = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(Large - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE); // only advice: no error to handle
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Decodes a file's bytes piece by piece into one text.
class TTextDecoder
{
public:
    explicit TTextDecoder(qint64 sizeHint) : FSizeHint(sizeHint) {}

    // Decodes as much of the bytes as makes whole characters and returns how many
    // bytes that took; the rest must come again, first in the next piece. The
    // first piece must hold at least three bytes unless it is the last.
    qsizetype Feed(const unsigned char *p, qsizetype size, bool last)
    {
        qsizetype used = 0;
        if (!FStarted) {
            FStarted = true;
            const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
                return size >= qsizetype(mark.size()) && std::equal(mark.begin(), mark.end(), p);
            };
            if (startsWith({0xEF, 0xBB, 0xBF}))
                FEncoding = TEncoding::Utf8, used = 3;
            else if (startsWith({0xFF, 0xFE}))
                FEncoding = TEncoding::Utf16LittleEndian, used = 2;
            else if (startsWith({0xFE, 0xFF}))
                FEncoding = TEncoding::Utf16BigEndian, used = 2;
            else
                FEncoding = TEncoding::Ansi;
            Reserve(qMax<qint64>(0, FSizeHint - used));
        }
        Reserve(size - used);
        char16_t *out = reinterpret_cast<char16_t *>(FText.data());
        const unsigned char *bytes = p + used;
        const qsizetype rest = size - used;
        switch (FEncoding) {
        case TEncoding::Utf8: {
            const qsizetype taken = DecodeUtf8(bytes, rest, last, out, FLength);
            if (taken < 0) {
                FValid = false;
                return size;
            }
            return used + taken;
        }
        case TEncoding::Utf16LittleEndian:
        case TEncoding::Utf16BigEndian: {
            const qsizetype taken =
                DecodeUtf16(bytes, rest, FEncoding == TEncoding::Utf16LittleEndian, out, FLength);
            return last ? size : used + taken;
        }
        case TEncoding::Ansi:
            DecodeAnsiInto(bytes, rest, out, FLength);
            return size;
        }
        return size;
    }

    bool Valid() const { return FValid; }
    bool Started() const { return FStarted; }
    QString Take()
    {
        FText.truncate(FLength);
        return std::move(FText);
    }

private:
    // Room for the characters of this many more bytes (at most one each).
    void Reserve(qint64 bytes)
    {
        const qint64 units = FEncoding == TEncoding::Utf16LittleEndian || FEncoding == TEncoding::Utf16BigEndian
                                 ? bytes / 2 + 1
                                 : bytes;
        if (FLength + units > FText.size()) {
            FText.resize(qsizetype(qMax<qint64>(FLength + units, FText.size() + FText.size() / 2)));
            AskForLargePages(FText.data(), size_t(FText.size()) * sizeof(QChar));
        }
    }

    qint64 FSizeHint;
    bool FStarted = false;
    bool FValid = true;
    TEncoding FEncoding = TEncoding::Ansi;
    QString FText;
    qsizetype FLength = 0;
};


// Replaces every occurrence of the entity (lower case) by the character, ASCII
// letters compared without regard to case, left to right without overlaps; the
// character put in is not looked at again. Works in place: the text only shrinks.
void ReplaceEntity(QString &text, QStringView entity, char16_t replacement)
{
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    const char16_t *pattern = entity.utf16();
    const qsizetype size = text.size();
    const qsizetype length = entity.size();
    qsizetype write = 0;
    qsizetype read = 0;
    while (read < size) {
        bool match = units[read] == u'&' && read + length <= size;
        for (qsizetype i = 1; i < length && match; ++i)
            match = FoldAscii(units[read + i]) == pattern[i];
        if (match) {
            units[write++] = replacement;
            read += length;
        } else {
            units[write++] = units[read++];
        }
    }
    text.truncate(write);
}
}

qsizetype IndexOfLineEnd(QStringView text, qsizetype from)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, cr), _mm_cmpeq_epi16(block, lf)),
                                          _mm_cmpeq_epi16(block, nul));
        if (const int mask = _mm_movemask_epi8(ends))
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i)
        if (units[i] == u'\r' || units[i] == u'\n' || units[i] == u'\0')
            return i;
    return size;
}

TTextLines ReadTextLines(const QString &path)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, file.errorString()));

    // Pieces of 1 MiB, with room in front for the few bytes of a character that
    // one piece ends in the middle of.
    constexpr qsizetype Piece = qsizetype(1) << 20;
    constexpr qsizetype Room = 8;
    QByteArray buffer(Room + Piece, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(buffer.data());
    TTextDecoder decoder(file.size());
    qsizetype held = 0; // bytes at the start of the buffer not yet decoded
    bool last = false;
    while (!last && decoder.Valid()) {
        ThrowIfStopRequested();
        const qint64 read = file.read(buffer.data() + held, Piece);
        if (read < 0)
            throw EError(QStringLiteral("Cannot read file \"%1\". %2").arg(fullPath, file.errorString()));
        last = read == 0;
        const qsizetype available = held + qsizetype(read);
        if (!last && !decoder.Started() && available < 3) { // too little to tell the mark by
            held = available;
            continue;
        }
        const qsizetype used = decoder.Feed(bytes, available, last);
        held = available - used;
        std::memmove(bytes, bytes + used, size_t(held));
    }
    file.close();
    if (!decoder.Valid())
        throw EError(QStringLiteral("Cannot read file \"%1\". It is not valid UTF-8 text.").arg(fullPath));
    TTextLines result;
    result.Text = decoder.Take();
    return result;
}

TElementLine ParseElementLine(QStringView line)
{
    TElementLine element;
    const qsizetype nameEnd = IndexOfChar(line, u'>');
    if (nameEnd > 1)
        element.Name = line.sliced(1, nameEnd - 1);
    if (nameEnd < 0)
        return element;
    // The closing tag "</name>", searched from the start of the line; it can only
    // lie after the first ">".
    const qsizetype size = element.Name.size();
    for (qsizetype at = IndexOfChar(line, u'<', nameEnd + 1); at >= 0; at = IndexOfChar(line, u'<', at + 1)) {
        if (at + 2 + size < line.size() && line[at + 1] == u'/' && line[at + 2 + size] == u'>'
            && line.sliced(at + 2, size) == element.Name) {
            element.Raw = line.sliced(nameEnd + 1, at - nameEnd - 1);
            break;
        }
    }
    return element;
}

QStringView XmlDecodeEntities(QStringView text, QString &buffer)
{
    if (IndexOfChar(text, u'&') < 0)
        return text;
    static const struct { const char16_t *Entity; char16_t Replacement; } steps[] = {
        {u"&lt;", u'<'},    {u"&gt;", u'>'},    {u"&amp;", u'&'},   {u"&apos;", u'\''},
        {u"&quot;", u'"'}, {u"&#10;", u'\n'}, {u"&#13;", u'\r'},
    };
    buffer.resize(0);
    buffer.append(text);
    for (const auto &step : steps)
        ReplaceEntity(buffer, QStringView(step.Entity), step.Replacement);
    return buffer;
}

QString XmlDecodeEntities(QStringView text)
{
    QString buffer;
    return XmlDecodeEntities(text, buffer).toString();
}

QString JsonQuote(QStringView text)
{
    QByteArray out;
    AppendJsonQuotedUtf8(out, text);
    return QString::fromUtf8(out);
}
