#pragma once

#include <QString>

// Removes the characters U+0000 to U+0020 from both ends of the text.
QString TrimControls(const QString &text);
QStringView TrimControls(QStringView text);

// The message as the general error display shows it: a "." is appended when the
// message is not empty and its last character has a code above that of ".".
QString WithClosingPeriod(const QString &message);

// Each "\r\n", and each "\r" on its own, becomes "\n".
QString LineBreaksToLf(const QString &text);

// The letter as lower case when it is one of A to Z; every other character as it is.
inline char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c; }

// True when both texts are equal with the letters A to Z compared without regard
// to case; every other character must match exactly, and so must the lengths.
bool SameTextIgnoringCase(QStringView a, QStringView b);

// The position of the first name in the list that equals the text when letter
// case is ignored as above, or -1.
template <typename List>
int IndexOfName(const List &names, QStringView text)
{
    int index = 0;
    for (const auto &name : names) {
        if (SameTextIgnoringCase(name, text))
            return index;
        ++index;
    }
    return -1;
}

// The position of the first c in the text at or after from, or -1; made for the
// short texts of element lines, where a general search costs more to set up.
qsizetype IndexOfChar(QStringView text, char16_t c, qsizetype from = 0);

// The position of the first occurrence of the tag (a short text such as
// "</Name>") in the line, exact and case-sensitive, or -1. Quicker than a general
// search on the short lines of the XML files.
qsizetype IndexOfTag(QStringView line, QStringView tag);

// Reads a text as a 32-bit integer: leading spaces, an optional "+" or "-", then
// decimal digits within the signed 32-bit range, or up to eight hexadecimal
// digits after "$", "x", "X", "0x" or "0X", taken as a 32-bit two's-complement
// pattern; the digits run to the end of the text. False for anything else.
bool TryReadInteger(QStringView text, qint32 &value);

// The UTF-8 form of the text; a lone surrogate (half of a pair, as a UTF-16 file
// may hold) is written as U+FFFD.
QByteArray ToUtf8(QStringView text);
// Appends the UTF-8 form of the text to out, as ToUtf8 writes it.
void AppendUtf8(QByteArray &out, QStringView text);
// Appends the text to out as a JSON string literal in UTF-8: a double quote, the
// text with backspace, tab, line feed, form feed, carriage return, the double
// quote, "/" and the backslash written as \b \t \n \f \r \" \/ \\, the other
// characters below U+0020 as \u00xx (lower-case hex), every other character as
// itself (a lone surrogate as U+FFFD), and a double quote.
void AppendJsonQuotedUtf8(QByteArray &out, QStringView text);

// Decodes bytes that should be UTF-8 (a command-line argument, an environment
// value): each byte that is not part of well-formed UTF-8 becomes the lone
// surrogate U+DC80 to U+DCFF of its value, so that it can be told apart from a
// real character and never silently turns into another name.
QString DecodeUtf8Escaping(QByteArrayView bytes);
// True when the text holds a byte that DecodeUtf8Escaping could not decode.
bool HasEscapedBytes(QStringView text);
// The text with each such byte written as \xNN (upper-case hex).
QString ShowEscapedBytes(QStringView text);
