#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The lines of a version-6 XML file. The file is decoded into one text, and the
// lines are views into it: they stay valid as long as this object lives (moving
// it keeps them valid too).
class TTextLines
{
public:
    TTextLines() = default;
    TTextLines(TTextLines &&) = default;
    TTextLines &operator=(TTextLines &&) = default;
    TTextLines(const TTextLines &) = delete;
    TTextLines &operator=(const TTextLines &) = delete;

    QString Text;
    QList<QStringView> Lines;
};

// Reads a whole file as lines. The encoding comes from a byte-order mark (UTF-8,
// UTF-16 little- or big-endian) or, without one, from the ANSI code page
// (Windows-1252). CR LF, a lone CR and a lone LF each end a line; the first NUL
// ends the text. Raises EError "Cannot open file "<path>". <reason>" when the file
// cannot be opened, and "Cannot read file "<path>". It is not valid UTF-8 text."
// when a file marked as UTF-8 holds bytes that are not well-formed UTF-8.
TTextLines ReadTextLines(const QString &path);

// Decodes bytes as text, with the byte-order mark deciding as ReadTextLines does.
// False when the bytes are marked as UTF-8 but are not well-formed UTF-8.
bool DecodeText(const QByteArray &bytes, QString &text);

// Splits a decoded text into lines as ReadTextLines does.
QList<QStringView> SplitLines(QStringView text);

// Windows-1252, with the five bytes it leaves unassigned taken as the C1 control
// characters of the same value. Never fails.
QString DecodeAnsi(QByteArrayView bytes);

struct TElementLine
{
    QStringView Name;
    QStringView Raw;
};

// The element name and raw text of a trimmed line "<name>raw</name>": the name
// runs from the second character to the first ">", the raw text from there to
// the first "</name>". Never fails; parts that are not there are empty.
TElementLine ParseElementLine(QStringView line);

// Replaces &lt; &gt; &amp; &apos; &quot; &#10; &#13; (ASCII letters in any case),
// one form after the other in this order, each scan left to right without
// overlaps.
QString XmlDecodeEntities(QStringView text);

// The text as a JSON string literal.
QString JsonQuote(QStringView text);
// Appends the JSON string literal of the text to out.
void AppendJsonQuoted(QString &out, QStringView text);
