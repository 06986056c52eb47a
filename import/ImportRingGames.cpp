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
    // The row is built in UTF-8, as it is stored; the buffers are reused.
    QByteArray key;
    QByteArray settings;
    QString decoded;
    ScanRecords(
        lines, u"<RingGame>", u"</RingGame>",
        [&] {
            key.truncate(0);
            settings.truncate(0);
            settings.append('{');
        },
        [&](QStringView line) {
            const TElementLine element = ParseElementLine(line);
            const QStringView value = XmlDecodeEntities(element.Raw, decoded);
            if (element.Name == u"GameID") {
                key.truncate(0);
                AppendUtf8(key, value);
            }
            if (settings.size() > 1)
                settings.append(',');
            AppendJsonQuotedUtf8(settings, element.Name);
            settings.append(':');
            AppendJsonQuotedUtf8(settings, value);
        },
        [&] {
            settings.append('}');
            insert->BindUtf8Unowned(1, key);
            insert->BindUtf8Unowned(2, settings);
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
