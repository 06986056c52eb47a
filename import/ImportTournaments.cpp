#include "Imports.h"
#include "XmlRecords.h"

#include <vector>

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
// the first match counting. The entries' texts are kept one after the other in one
// text, reused from record to record.
class TMemberList
{
public:
    void Clear()
    {
        FText.truncate(0);
        FEntries.clear();
    }
    void Append(QStringView name, QStringView value) { FEntries.push_back(Write(name, value)); }

    // The value of the entry found; valid until the list changes.
    QStringView Get(QStringView name) const
    {
        const qsizetype at = Find(name);
        return at < 0 ? QStringView() : ValueOf(FEntries[size_t(at)]);
    }
    void Set(QStringView name, QStringView value)
    {
        const qsizetype at = Find(name);
        const TEntry entry = Write(name, value);
        if (at < 0)
            FEntries.push_back(entry);
        else
            FEntries[size_t(at)] = entry;
    }
    void Remove(QStringView name)
    {
        const qsizetype at = Find(name);
        if (at >= 0)
            FEntries.erase(FEntries.begin() + at);
    }

    // The JSON object of the entries, in list order, in UTF-8.
    void WriteJson(QByteArray &json) const
    {
        json.truncate(0);
        json.append('{');
        for (const TEntry &entry : FEntries) {
            if (json.size() > 1)
                json.append(',');
            AppendJsonQuotedUtf8(json, NameOf(entry));
            json.append(':');
            AppendJsonQuotedUtf8(json, ValueOf(entry));
        }
        json.append('}');
    }

private:
    struct TEntry
    {
        qsizetype At;         // where the entry's text starts in FText
        qsizetype NameLength; // up to its first "="
        qsizetype Length;
    };

    TEntry Write(QStringView name, QStringView value)
    {
        const qsizetype at = FText.size();
        FText.append(name).append(u'=').append(value);
        return {at, QStringView(FText).sliced(at).indexOf(u'='), name.size() + 1 + value.size()};
    }
    QStringView NameOf(const TEntry &entry) const { return QStringView(FText).sliced(entry.At, entry.NameLength); }
    QStringView ValueOf(const TEntry &entry) const
    {
        return QStringView(FText).sliced(entry.At + entry.NameLength + 1, entry.Length - entry.NameLength - 1);
    }
    qsizetype Find(QStringView name) const
    {
        for (size_t i = 0; i < FEntries.size(); ++i)
            if (SameTextIgnoringCase(NameOf(FEntries[i]), name))
                return qsizetype(i);
        return -1;
    }

    QString FText;
    std::vector<TEntry> FEntries;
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
            members.Set(u"MaxEntrants", QString::number(qint64(seats) * qint64(tables)));
            if (members.Get(u"AutoChop") == u"Yes")
                members.Set(u"AutoChop", members.Get(u"PropChop") == u"0" ? u"Equal" : u"50/50");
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
