#pragma once

#include "Error.h"
#include "TextUtil.h"
#include "XmlText.h"

#include <QStringView>

// The text of a line between its opening tag, found at openAt, and the first
// closing tag of the line, searched from its start; empty when the closing tag is
// missing or does not follow the opening one.
inline QStringView TextBetweenTags(QStringView line, qsizetype openAt, QStringView openTag, QStringView closeTag)
{
    const qsizetype closeAt = IndexOfTag(line, closeTag);
    const qsizetype length = closeAt - openAt - openTag.size();
    return closeAt >= 0 && length > 0 ? line.sliced(openAt + openTag.size(), length) : QStringView();
}

// The record scan of the ring game and tournament files. Each line is trimmed;
// outside a record, a line containing the opening tag opens one (onOpen); inside,
// a line containing the closing tag closes it (onClose) and every other line is
// one of its element lines (onElement). Both tag tests are exact substring
// searches. A record still open at the end is dropped.
template <typename Open, typename Element, typename Close>
void ScanRecords(const TTextLines &lines, QStringView openTag, QStringView closeTag, Open onOpen,
                 Element onElement, Close onClose)
{
    bool inRecord = false;
    for (const QStringView line : lines) {
        ThrowIfStopRequested();
        const QStringView trimmed = TrimControls(line);
        if (inRecord) {
            if (IndexOfTag(trimmed, closeTag) >= 0) {
                onClose();
                inRecord = false;
            } else {
                onElement(trimmed);
            }
        } else if (IndexOfTag(trimmed, openTag) >= 0) {
            onOpen();
            inRecord = true;
        }
    }
}

// The table of the ring game and tournament databases.
inline const QString GamesTableStatement = QStringLiteral("CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)");
inline const QString GamesInsertStatement = QStringLiteral("INSERT INTO Games (GameID, Settings) VALUES (?, ?)");
