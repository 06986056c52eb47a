// Ring games: RingGames.xml to RingGames.db, each game's elements as one JSON object.
#include "import/Imports.h"
#include "import/XmlRecords.h"

const TImportFrame RingGamesFrame{
    u"RingGames.xml",
    u"",
    u"RingGames.db",
    u"WARNING: RingGames.db database file already exists in destination folder. Do you want to overwrite it?",
    {std::u16string(GamesTableStatement)},
    u"Ring games",
};

namespace {
// Each ring game becomes one row: its GameID and a JSON object with every element
// of the record, in file order, as a string member.
void CopyRingGames(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    // The row is built in UTF-8, as it is stored; the buffers are reused.
    std::string key;
    std::string settings;
    std::string decoded;
    std::string fullName;
    TRecordScan scan(
        context, "<RingGame>", "</RingGame>",
        [&] {
            key.clear();
            settings.assign(1, '{');
        },
        [&](std::string_view line) {
            const TElementLine element = ParseElementLine(line);
            const std::string_view name = element.FullName(fullName);
            const std::string_view value = XmlDecodeEntities(element.Raw, decoded);
            if (name == "GameID")
                key.assign(value);
            if (settings.size() > 1)
                settings += ',';
            AppendJsonQuoted(settings, name);
            settings += ':';
            AppendJsonQuoted(settings, value);
        },
        [&](std::int64_t openLine, TSQLite3Statement &insert) {
            settings += '}';
            insert.BindUtf8Unowned(1, key);
            insert.BindUtf8Unowned(2, settings);
            StoreRecord(insert, context, openLine, key);
        });
    scan.CopyInto(dest, sourcePath, key);
}
}

bool ImportRingGames(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, RingGamesFrame, host, CopyRingGames);
}
