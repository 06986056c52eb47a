#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The position of the first CR, LF or NUL in the text at or after from, or the
// text's size.
qsizetype IndexOfLineEnd(QStringView text, qsizetype from);

// One line after the other of a decoded text: CR LF, a lone CR and a lone LF each
// end a line, a line end at the very end adds no empty line, and the first NUL
// ends the text. The lines are views into the text.
class TLineIterator
{
public:
    using value_type = QStringView;
    using difference_type = qsizetype;

    TLineIterator() = default;
    explicit TLineIterator(QStringView text) : FText(text) { Find(); }

    QStringView operator*() const { return FText.sliced(FStart, FEnd - FStart); }
    TLineIterator &operator++()
    {
        qsizetype next = FEnd;
        if (next < FText.size() && FText[next] == u'\r')
            ++next;
        if (next < FText.size() && FText[next] == u'\n')
            ++next;
        FStart = next;
        Find();
        return *this;
    }
    TLineIterator operator++(int)
    {
        TLineIterator before = *this;
        ++*this;
        return before;
    }
    // Every iterator at the end of its text equals the default one.
    bool operator==(const TLineIterator &other) const
    {
        return AtEnd() ? other.AtEnd() : (!other.AtEnd() && FText.data() + FStart == other.FText.data() + other.FStart);
    }

private:
    bool AtEnd() const { return FStart >= FText.size() || FText[FStart] == u'\0'; }
    void Find() { FEnd = IndexOfLineEnd(FText, FStart); }

    QStringView FText;
    qsizetype FStart = 0;
    qsizetype FEnd = 0;
};

// The lines of a version-6 XML file: the file decoded into one text, gone through
// line by line without copying it again.
class TTextLines
{
public:
    QString Text;

    TLineIterator begin() const { return TLineIterator(Text); }
    TLineIterator end() const { return {}; }
    // All lines at once.
    QList<QStringView> Lines() const { return SplitLines(Text); }

    static QList<QStringView> SplitLines(QStringView text)
    {
        QList<QStringView> lines;
        for (TLineIterator line(text); line != TLineIterator(); ++line)
            lines.append(*line);
        return lines;
    }
};

// Reads a whole file as lines. The encoding comes from a byte-order mark (UTF-8,
// UTF-16 little- or big-endian) or, without one, from the ANSI code page
// (Windows-1252). The file is read in pieces and decoded as it comes, so that
// its bytes and its text are never both held whole. Raises EError "Cannot open
// file "<path>". <reason>" when the file cannot be opened, and "Cannot read file
// "<path>". It is not valid UTF-8 text." when a file marked as UTF-8 holds bytes
// that are not well-formed UTF-8.
TTextLines ReadTextLines(const QString &path);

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

// Decodes the entities of the text as XmlDecodeEntities does, into buffer when
// there is any to decode; returns the decoded text (the text itself when it
// holds no "&").
QStringView XmlDecodeEntities(QStringView text, QString &buffer);

// The text as a JSON string literal (see AppendJsonQuotedUtf8).
QString JsonQuote(QStringView text);
