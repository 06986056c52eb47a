// Tournaments: Tournaments.xml to Tournaments.db, each tournament's elements as
// one JSON object, with the entrant limit computed and the chop rule converted.
#include "import/Imports.h"
#include "import/XmlRecords.h"

#include <vector>

const TImportFrame TournamentsFrame{
    u"Tournaments.xml",
    u"",
    u"Tournaments.db",
    u"WARNING: Tournaments.db database file already exists in destination folder. Do you want to overwrite it?",
    {std::u16string(GamesTableStatement)},
    u"Tournaments",
};

namespace {
constexpr std::int32_t DefaultSeats = 9;
constexpr std::int32_t DefaultTables = 1;

// The settings of one tournament record, each entry "name=value"; an entry's name
// is its text before the first "=". Names are looked up ignoring ASCII letter case,
// the first match counting. The entries' texts are kept one after the other in one
// text (UTF-8), reused from record to record.
class TMemberList
{
public:
    void Clear()
    {
        FText.clear();
        FEntries.clear();
    }
    void Append(std::string_view name, std::string_view value) { FEntries.push_back(Write(name, value)); }

    // The value of the entry found; valid until the list changes.
    std::string_view Get(std::string_view name) const
    {
        const std::size_t at = Find(name);
        return at == None ? std::string_view() : ValueOf(FEntries[at]);
    }
    void Set(std::string_view name, std::string_view value)
    {
        const std::size_t at = Find(name);
        const TEntry entry = Write(name, value);
        if (at == None)
            FEntries.push_back(entry);
        else
            FEntries[at] = entry;
    }
    void Remove(std::string_view name)
    {
        const std::size_t at = Find(name);
        if (at != None)
            FEntries.erase(FEntries.begin() + std::ptrdiff_t(at));
    }

    // The JSON object of the entries, in list order, in UTF-8.
    void WriteJson(std::string &json) const
    {
        json.assign(1, '{');
        for (const TEntry &entry : FEntries) {
            if (json.size() > 1)
                json += ',';
            AppendJsonQuoted(json, NameOf(entry));
            json += ':';
            AppendJsonQuoted(json, ValueOf(entry));
        }
        json += '}';
    }

private:
    static constexpr std::size_t None = std::size_t(-1);

    struct TEntry
    {
        std::size_t At;         // where the entry's text starts in FText
        std::size_t NameLength; // up to its first "="
        std::size_t Length;
    };

    TEntry Write(std::string_view name, std::string_view value)
    {
        const std::size_t at = FText.size();
        FText.append(name).append(1, '=').append(value);
        return {at, std::string_view(FText).substr(at).find('='), name.size() + 1 + value.size()};
    }
    std::string_view NameOf(const TEntry &entry) const { return std::string_view(FText).substr(entry.At, entry.NameLength); }
    std::string_view ValueOf(const TEntry &entry) const
    {
        return std::string_view(FText).substr(entry.At + entry.NameLength + 1, entry.Length - entry.NameLength - 1);
    }
    std::size_t Find(std::string_view name) const
    {
        for (std::size_t i = 0; i < FEntries.size(); ++i)
            if (SameTextIgnoringCase(NameOf(FEntries[i]), name))
                return i;
        return None;
    }

    std::string FText;
    std::vector<TEntry> FEntries;
};

// Each tournament becomes one row: its GameID and a JSON object of its elements,
// with the entrant limit computed from seats and tables and the chop rule
// converted.
void CopyTournaments(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    TMemberList members;
    std::string key;
    std::string settings;
    std::string decoded;
    std::string fullName;
    std::int32_t seats = DefaultSeats;
    std::int32_t tables = DefaultTables;
    TRecordScan scan(
        context, "<Tournament>", "</Tournament>",
        [&] {
            key.clear();
            members.Clear();
            seats = DefaultSeats;
            tables = DefaultTables;
        },
        [&](std::string_view line) {
            const TElementLine element = ParseElementLine(line);
            const std::string_view value = XmlDecodeEntities(element.Raw, decoded);
            std::string_view name = element.FullName(fullName);
            if (name == "GameID") {
                key.assign(value);
            } else if (name == "Tables") {
                if (!TryReadInteger(value, tables))
                    tables = DefaultTables;
                name = "MaxEntrants";
            } else if (name == "Seats") {
                if (!TryReadInteger(value, seats))
                    seats = DefaultSeats;
            } else if (name == "StopOnChop") {
                name = "AutoChop";
            }
            members.Append(name, value);
        },
        [&](std::int64_t openLine, TSQLite3Statement &insert) {
            // The product is computed in 64 bits, so that it is always exact.
            members.Set("MaxEntrants", std::to_string(std::int64_t(seats) * std::int64_t(tables)));
            if (members.Get("AutoChop") == "Yes")
                members.Set("AutoChop", members.Get("PropChop") == "0" ? "Equal" : "50/50");
            members.Remove("PropChop");
            members.WriteJson(settings);
            insert.BindUtf8Unowned(1, key);
            insert.BindUtf8Unowned(2, settings);
            StoreRecord(insert, context, openLine, key);
        });
    scan.CopyInto(dest, sourcePath, key);
}
}

bool ImportTournaments(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, TournamentsFrame, host, CopyTournaments);
}
