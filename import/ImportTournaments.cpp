#include "Imports.h"
#include "XmlRecords.h"

namespace {
const TImportFrame TournamentsFrame{
    QStringLiteral("Tournaments.xml"),
    QString(),
    QStringLiteral("Tournaments.db"),
    QStringLiteral("WARNING: Tournaments.db database file already exists in destination folder. "
                   "Do you want to overwrite it?"),
    {GamesTableStatement},
    QStringLiteral("Tournaments"),
};

constexpr qint32 DefaultSeats = 9;
constexpr qint32 DefaultTables = 1;

// The settings of one tournament record, each entry "name=value"; an entry's name
// is its text before the first "=". Names are looked up ignoring ASCII letter case,
// the first match counting.
class TMemberList
{
public:
    void Clear() { FEntries.clear(); }
    void Append(QStringView name, QStringView value)
    {
        QString entry;
        entry.reserve(name.size() + 1 + value.size());
        FEntries.append(entry.append(name).append(u'=').append(value));
    }

    QString Get(QStringView name) const
    {
        const qsizetype at = Find(name);
        return at < 0 ? QString() : FEntries[at].mid(EntryName(FEntries[at]).size() + 1);
    }
    void Set(const QString &name, const QString &value)
    {
        const qsizetype at = Find(name);
        if (at < 0)
            FEntries.append(name + u'=' + value);
        else
            FEntries[at] = name + u'=' + value;
    }
    void Remove(QStringView name)
    {
        const qsizetype at = Find(name);
        if (at >= 0)
            FEntries.removeAt(at);
    }

    // The JSON object of the entries, in list order, in UTF-8.
    void WriteJson(QByteArray &json) const
    {
        json.truncate(0);
        json.append('{');
        for (const QString &entry : FEntries) {
            if (json.size() > 1)
                json.append(',');
            const QStringView name = EntryName(entry);
            AppendJsonQuotedUtf8(json, name);
            json.append(':');
            AppendJsonQuotedUtf8(json, QStringView(entry).sliced(std::min(name.size() + 1, entry.size())));
        }
        json.append('}');
    }

private:
    static QStringView EntryName(const QString &entry)
    {
        const qsizetype equals = entry.indexOf(u'=');
        return equals < 0 ? QStringView(entry) : QStringView(entry).first(equals);
    }
    qsizetype Find(QStringView name) const
    {
        for (qsizetype i = 0; i < FEntries.size(); ++i)
            if (SameTextIgnoringCase(EntryName(FEntries[i]), name))
                return i;
        return -1;
    }

    QStringList FEntries;
};

// Each tournament becomes one row: its GameID and a JSON object of its elements,
// with the entrant limit computed from seats and tables and the chop rule
// converted.
void CopyTournaments(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)
{
    TTextLines lines = ReadTextLines(sourcePath);
    TMemberList members;
    auto insert = dest.Prepare(GamesInsertStatement);
    dest.BeginTransaction();
    QString key;
    QByteArray settings;
    QString decoded;
    qint32 seats = DefaultSeats;
    qint32 tables = DefaultTables;
    ScanRecords(
        lines, u"<Tournament>", u"</Tournament>",
        [&] {
            key.clear();
            members.Clear();
            seats = DefaultSeats;
            tables = DefaultTables;
        },
        [&](QStringView line) {
            const TElementLine element = ParseElementLine(line);
            const QStringView value = XmlDecodeEntities(element.Raw, decoded);
            QStringView name = element.Name;
            if (name == u"GameID") {
                key = value.toString();
            } else if (name == u"Tables") {
                if (!TryReadInteger(value, tables))
                    tables = DefaultTables;
                name = u"MaxEntrants";
            } else if (name == u"Seats") {
                if (!TryReadInteger(value, seats))
                    seats = DefaultSeats;
            } else if (name == u"StopOnChop") {
                name = u"AutoChop";
            }
            members.Append(name, value);
        },
        [&] {
            // The product is computed in 64 bits, so that it is always exact.
            members.Set(QStringLiteral("MaxEntrants"), QString::number(qint64(seats) * qint64(tables)));
            if (members.Get(u"AutoChop") == u"Yes")
                members.Set(QStringLiteral("AutoChop"), members.Get(u"PropChop") == u"0" ? QStringLiteral("Equal")
                                                                                          : QStringLiteral("50/50"));
            members.Remove(u"PropChop");
            members.WriteJson(settings);
            insert->BindText(1, key);
            insert->BindUtf8Unowned(2, settings);
            StoreRecord(*insert, counts);
        });
    lines = TTextLines();
    members.Clear();
    dest.Commit();
}
}

bool ImportTournaments(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, TournamentsFrame, host, CopyTournaments);
}
