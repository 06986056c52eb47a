// Ring games: RingGames.xml to RingGames.db, each game's elements as one JSON object.
#include "import/Imports.h"
#include "import/XmlRecords.h"
#include "text/Json.h"

const TImportFrame RingGamesFrame{
    u"ring",
    u"RingGames.xml",
    u"",
    u"RingGames.db",
    {std::u16string(GamesTableStatement)},
    u"Ring games",
    {16384, 65536},
};

namespace {
// Each ring game becomes one row: its GameID and a JSON object with every element
// of the record, in file order, as a string member.
void CopyRingGames(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    // The row is built in UTF-8, as it is stored; the buffers are reused. The
    // object of a record that is never closed may grow with the rest of the file:
    // beyond a few megabytes it waits in a temporary file.
    std::string key;
    TSpilledText settings;
    std::string whole;
    TRecordScan scan(
        context, "<RingGame>", "</RingGame>",
        [&] {
            ReleaseLargeBuffer(key);
            settings.Clear();
            settings.End().assign(1, '{');
        },
        [&](std::string_view name, std::string_view value) {
            if (name == "GameID")
                key.assign(value);
            std::string &json = settings.End();
            if (settings.Size() > 1)
                json += ',';
            AppendJsonQuoted(json, name);
            json += ':';
            AppendJsonQuoted(json, value);
            settings.Settle();
        },
        [&](std::int64_t openLine, TRecordSink &sink) {
            settings.End() += '}';
            sink.Store(openLine, key, {key, settings.Whole(whole)});
            settings.Clear();
            ReleaseLargeBuffer(whole);
        });
    scan.CopyInto(dest, sourcePath, key);
}
}

bool ImportRingGames(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, RingGamesFrame, host, CopyRingGames);
}

constinit const TImportKind RingGamesKind{
    &RingGamesFrame, ImportRingGames, u"Ring game settings imported", u"Ring game settings NOT found/imported",
    {u"RingCB", u"Ring game settings (RingGames.xml -> RingGames.db)", 330},
};
