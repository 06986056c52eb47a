#include "Imports.h"
#include "XmlRecords.h"

namespace {
const TImportFrame RingGamesFrame{
    QStringLiteral("RingGames.xml"),
    QString(),
    QStringLiteral("RingGames.db"),
    QStringLiteral("WARNING: RingGames.db database file already exists in destination folder. "
                   "Do you want to overwrite it?"),
    {GamesTableStatement},
    QStringLiteral("Ring games"),
};

// Each ring game becomes one row: its GameID and a JSON object with every element
// of the record, in file order, as a string member.
void CopyRingGames(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)
{
    TTextLines lines = ReadTextLines(sourcePath);
    auto insert = dest.Prepare(GamesInsertStatement);
    dest.BeginTransaction();
    QString key;
    QString settings;
    ScanRecords(
        lines, u"<RingGame>", u"</RingGame>",
        [&] {
            key.clear();
            settings = QStringLiteral("{");
        },
        [&](QStringView line) {
            const TElementLine element = ParseElementLine(line);
            const QString value = XmlDecodeEntities(element.Raw);
            if (element.Name == u"GameID")
                key = value;
            if (settings.size() > 1)
                settings.append(u',');
            AppendJsonQuoted(settings, element.Name);
            settings.append(u':');
            AppendJsonQuoted(settings, value);
        },
        [&] {
            settings.append(u'}');
            insert->BindText(1, key);
            insert->BindText(2, settings);
            StoreRecord(*insert, counts);
        });
    lines = TTextLines();
    dest.Commit();
}
}

bool ImportRingGames(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, RingGamesFrame, host, CopyRingGames);
}
