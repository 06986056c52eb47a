// What the ring game and tournament imports share: their record scan and their
// table.
#pragma once

#include "text/TextUtil.h"

#include <string_view>

// The record scan of the ring game and tournament files, fed one line at a time.
// Each line is trimmed; outside a record, a line containing the opening tag opens
// one (onOpen); inside, a line containing the closing tag closes it (onClose) and
// every other line is one of its element lines (onElement). Both tag tests are
// exact substring searches. A record still open at the end is dropped.
template <typename Open, typename Element, typename Close>
class TRecordScan
{
public:
    TRecordScan(std::string_view openTag, std::string_view closeTag, Open onOpen, Element onElement, Close onClose)
        : FOpenTag(openTag), FCloseTag(closeTag), FOnOpen(onOpen), FOnElement(onElement), FOnClose(onClose)
    {
    }

    void operator()(std::string_view line)
    {
        const std::string_view trimmed = TrimControls(line);
        if (FInRecord) {
            if (trimmed.find(FCloseTag) != trimmed.npos) {
                FOnClose();
                FInRecord = false;
            } else {
                FOnElement(trimmed);
            }
        } else if (trimmed.find(FOpenTag) != trimmed.npos) {
            FOnOpen();
            FInRecord = true;
        }
    }

private:
    std::string_view FOpenTag;
    std::string_view FCloseTag;
    Open FOnOpen;
    Element FOnElement;
    Close FOnClose;
    bool FInRecord = false;
};

// The table of the ring game and tournament databases.
inline constexpr std::u16string_view GamesTableStatement = u"CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)";
inline constexpr std::u16string_view GamesInsertStatement = u"INSERT INTO Games (GameID, Settings) VALUES (?, ?)";
