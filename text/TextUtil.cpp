#include "TextUtil.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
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

namespace {
// How JSON writes each ASCII character: 0 as itself, 'u' as \u00xx, any other
// letter after a backslash.
constexpr std::array<char, 128> JsonEscapes = [] {
    std::array<char, 128> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['/'] = '/';
    table['\\'] = '\\';
    return table;
}();

// Writes the text as UTF-8, as a JSON string's content when Json is set. Two
// passes: the exact length first, then the bytes, straight into out.
template <bool Json>
void AppendEncoded(QByteArray &out, QStringView text)
{
    // A JSON string is written with its quotes.
    constexpr qsizetype Quotes = Json ? 2 : 0;
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    const auto isPair = [&](qsizetype i) {
        return QChar::isHighSurrogate(units[i]) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]);
    };
    // Room for the bytes: for a short text the most any text of its length can
    // take (six bytes a unit), trimmed afterwards; for a long one the exact count,
    // so that a large value never needs several times its size.
    constexpr qsizetype MostPerUnit = Json ? 6 : 3;
    constexpr qsizetype ShortText = 4096;
    qsizetype length = 0;
    if (size <= ShortText) {
        length = MostPerUnit * size;
    } else {
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = units[i];
            if (c < 0x80)
                length += !Json || !JsonEscapes[c] ? 1 : JsonEscapes[c] == 'u' ? 6 : 2;
            else if (c < 0x800)
                length += 2;
            else if (isPair(i))
                length += 4, ++i;
            else
                length += 3; // a lone surrogate becomes U+FFFD, of three bytes too
        }
    }

    const qsizetype start = out.size();
    out.resize(start + length + Quotes);
    auto *const begin = reinterpret_cast<unsigned char *>(out.data()) + start;
    auto *p = begin;
    if (Json)
        *p++ = '"';
    static constexpr char hex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < size; ++i) {
#if defined(__SSE2__)
        // Eight units that are all written as themselves (ASCII, and for JSON no
        // control character, quote, slash or backslash) become eight bytes at once.
        while (i + 8 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            __m128i plain = _mm_cmplt_epi16(block, _mm_set1_epi16(0x80)); // signed: 0x8000 and up fail
            plain = _mm_and_si128(plain, _mm_cmpgt_epi16(block, _mm_set1_epi16(Json ? 0x1F : -1)));
            if (Json) {
                plain = _mm_andnot_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('"')), plain);
                plain = _mm_andnot_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('/')), plain);
                plain = _mm_andnot_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('\\')), plain);
            }
            if (_mm_movemask_epi8(plain) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(block, block));
            p += 8;
            i += 8;
        }
        if (i >= size)
            break;
#endif
        char16_t c = units[i];
        if (c < 0x80) {
            if (!Json || !JsonEscapes[c]) {
                *p++ = static_cast<unsigned char>(c);
            } else if (JsonEscapes[c] != 'u') {
                *p++ = '\\';
                *p++ = static_cast<unsigned char>(JsonEscapes[c]);
            } else {
                *p++ = '\\', *p++ = 'u', *p++ = '0', *p++ = '0';
                *p++ = static_cast<unsigned char>(hex[c >> 4]);
                *p++ = static_cast<unsigned char>(hex[c & 0xF]);
            }
        } else if (c < 0x800) {
            *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (isPair(i)) {
            const char32_t code = QChar::surrogateToUcs4(c, units[++i]);
            *p++ = static_cast<unsigned char>(0xF0 | (code >> 18));
            *p++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        } else {
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    if (Json)
        *p++ = '"';
    out.truncate(start + (p - begin));
}
}

void AppendUtf8(QByteArray &out, QStringView text) { AppendEncoded<false>(out, text); }

void AppendJsonQuotedUtf8(QByteArray &out, QStringView text) { AppendEncoded<true>(out, text); }

QByteArray ToUtf8(QStringView text)
{
    QByteArray out;
    AppendUtf8(out, text);
    return out;
}

qsizetype IndexOfChar(QStringView text, char16_t c, qsizetype from)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
        if (mask)
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i)
        if (units[i] == c)
            return i;
    return -1;
}

qsizetype IndexOfTag(QStringView line, QStringView tag)
{
    if (tag.isEmpty())
        return 0;
    const char16_t *tagUnits = tag.utf16();
    const qsizetype last = line.size() - tag.size(); // the last place the tag can start
    for (qsizetype at = IndexOfChar(line, tagUnits[0]); at >= 0 && at <= last;
         at = IndexOfChar(line, tagUnits[0], at + 1))
        if (std::equal(tagUnits + 1, tagUnits + tag.size(), line.utf16() + at + 1))
            return at;
    return -1;
}

namespace {
// A low surrogate of U+DC80 to U+DCFF that is not the second half of a pair.
bool IsEscapedByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
}
}

QString DecodeUtf8Escaping(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto byteAt = [&](qsizetype k) { return k < bytes.size() ? std::uint8_t(bytes[k]) : std::uint8_t(0); };
    for (qsizetype i = 0; i < bytes.size();) {
        const std::uint8_t b0 = byteAt(i);
        int length = 0;
        char32_t code = 0;
        if (b0 < 0x80) {
            length = 1, code = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xF4) {
            const int extra = b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
            code = b0 & (0x3F >> extra);
            bool wellFormed = i + extra < bytes.size();
            for (int k = 1; k <= extra && wellFormed; ++k) {
                wellFormed = (byteAt(i + k) & 0xC0) == 0x80;
                code = (code << 6) | (byteAt(i + k) & 0x3F);
            }
            static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
            if (wellFormed && code >= Least[extra] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                length = extra + 1;
        }
        if (length == 0) {
            text.append(QChar(char16_t(0xDC00 + b0)));
            ++i;
            continue;
        }
        text.append(QString::fromUcs4(&code, 1));
        i += length;
    }
    return text;
}

bool HasEscapedBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsEscapedByte(text, i))
            return true;
    return false;
}

QString ShowEscapedBytes(QStringView text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsEscapedByte(text, i)) {
            const unsigned byte = text[i].unicode() - 0xDC00u;
            shown += QStringLiteral("\\x") + QLatin1Char(Hex[byte >> 4]) + QLatin1Char(Hex[byte & 0xF]);
        } else {
            shown += text[i];
        }
    }
    return shown;
}
