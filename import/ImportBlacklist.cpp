#include "Imports.h"
#include "XmlRecords.h"

#include <array>

namespace {
const TImportFrame BlacklistFrame{
    QStringLiteral("Blacklist.xml"),
    QString(),
    QStringLiteral("Blacklist.db"),
    QStringLiteral("WARNING: Blacklist.db database file already exists in destination folder. "
                   "Do you want to overwrite it?"),
    {QStringLiteral("CREATE TABLE Blacklist (Date TEXT, Player TEXT, IP TEXT, PC TEXT, Match TEXT, Note TEXT)")},
    QStringLiteral("Blacklist"),
};

struct TField
{
    QStringView Open;
    QStringView Close;
};

// The fields of an entry in the order they are looked for, which is also the
// order of the columns.
constexpr std::array<TField, 6> Fields{{
    {u"<Date>", u"</Date>"},
    {u"<Player>", u"</Player>"},
    {u"<IP>", u"</IP>"},
    {u"<PC>", u"</PC>"},
    {u"<Match>", u"</Match>"},
    {u"<Note>", u"</Note>"},
}};

// Each entry becomes one row of six texts, stored as they stand between their
// tags; a line with "</Blacklist>" ends an entry.
void CopyBlacklist(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)
{
    TTextLines lines = ReadTextLines(sourcePath);
    std::array<QStringView, Fields.size()> values{};
    std::array<QByteArray, Fields.size()> encoded; // reused from entry to entry
    auto insert = dest.Prepare(
        QStringLiteral("INSERT INTO Blacklist (Date, Player, IP, PC, Match, Note) VALUES (?, ?, ?, ?, ?, ?)"));
    dest.BeginTransaction();
    for (const QStringView line : lines) {
        ThrowIfStopRequested();
        bool isField = false;
        for (size_t i = 0; i < Fields.size() && !isField; ++i) {
            const qsizetype openAt = IndexOfTag(line, Fields[i].Open);
            if (openAt < 0)
                continue;
            isField = true;
            values[i] = TextBetweenTags(line, openAt, Fields[i].Open, Fields[i].Close);
        }
        if (!isField && IndexOfTag(line, u"</Blacklist>") >= 0) {
            for (size_t i = 0; i < values.size(); ++i) {
                encoded[i].truncate(0);
                AppendUtf8(encoded[i], values[i]);
                insert->BindUtf8Unowned(int(i) + 1, encoded[i]);
            }
            StoreRecord(*insert, counts);
            values.fill(QStringView());
        }
    }
    dest.Commit();
}
}

bool ImportBlacklist(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, BlacklistFrame, host, CopyBlacklist);
}
