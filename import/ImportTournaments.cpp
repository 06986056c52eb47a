// Tournaments: Tournaments.xml to Tournaments.db, each tournament's elements as
// one JSON object, with the entrant limit computed and the chop rule converted.
#include "import/Imports.h"
#include "import/XmlRecords.h"

const TImportFrame TournamentsFrame{
    u"tournaments",
    u"Tournaments.xml",
    u"",
    u"Tournaments.db",
    {std::u16string(GamesTableStatement)},
    u"Tournaments",
};

namespace {
constexpr std::int32_t DefaultSeats = 9;
constexpr std::int32_t DefaultTables = 1;

// The settings of one tournament record, each entry "name=value"; an entry's name
// is its text before the first "=". Names are looked up ignoring ASCII letter case,
// the first match counting. The entries' texts are kept one after the other, each
// ended by a NUL (which no line holds), in one text (UTF-8), reused from record
// to record; a record that is never closed may make it grow with the rest of the
// file, and beyond a few megabytes it waits in a temporary file. What the record's
// end looks up is noted as the entries come.
class TMemberList
{
public:
    void Clear()
    {
        FText.Clear();
        FCount = 0;
        FMaxEntrants = FAutoChop = FPropChop = None;
        FAutoChopYes = FPropChopZero = false;
    }

    void Append(std::string_view name, std::string_view value)
    {
        std::string &text = FText.End();
        const std::size_t at = text.size();
        text.append(name).append(1, '=').append(value).append(1, '\0');
        const TEntry entry = Split(std::string_view(text).substr(at, text.size() - at - 1));
        if (FMaxEntrants == None && SameTextIgnoringCase(entry.Name, std::string_view("MaxEntrants")))
            FMaxEntrants = FCount;
        if (FAutoChop == None && SameTextIgnoringCase(entry.Name, std::string_view("AutoChop")))
            FAutoChop = FCount, FAutoChopYes = entry.Value == "Yes";
        if (FPropChop == None && SameTextIgnoringCase(entry.Name, std::string_view("PropChop")))
            FPropChop = FCount, FPropChopZero = entry.Value == "0";
        ++FCount;
        FText.Settle();
    }

    // The JSON object of the entries, in list order, in UTF-8, as the record's
    // end makes them: the entrant limit the value of the first "MaxEntrants"
    // (appended when there is none), the first "AutoChop" of "Yes" converted by
    // the first "PropChop" ("Equal" for "0", else "50/50"), which goes. buffer
    // holds the entries read back when they were written to the file.
    void WriteJson(std::string &json, std::string_view maxEntrants, std::string &buffer)
    {
        json.assign(1, '{');
        const auto member = [&json](std::string_view name, std::string_view value) {
            if (json.size() > 1)
                json += ',';
            AppendJsonQuoted(json, name);
            json += ':';
            AppendJsonQuoted(json, value);
        };
        const std::string_view chop = FPropChop != None && FPropChopZero ? "Equal" : "50/50";
        const std::string_view text = FText.Whole(buffer);
        std::size_t index = 0;
        for (std::size_t at = 0; at < text.size(); ++index) {
            const std::size_t end = text.find('\0', at);
            const TEntry entry = Split(text.substr(at, end - at));
            at = end + 1;
            if (index == FPropChop)
                continue;
            if (index == FMaxEntrants)
                member("MaxEntrants", maxEntrants);
            else if (index == FAutoChop && FAutoChopYes)
                member("AutoChop", chop);
            else
                member(entry.Name, entry.Value);
        }
        if (FMaxEntrants == None)
            member("MaxEntrants", maxEntrants);
        json += '}';
    }

private:
    static constexpr std::size_t None = std::size_t(-1);

    struct TEntry
    {
        std::string_view Name;
        std::string_view Value;
    };

    // An entry's text, split at its first "=".
    static TEntry Split(std::string_view text)
    {
        const std::size_t at = text.find('=');
        return {text.substr(0, at), text.substr(at + 1)};
    }

    TSpilledText FText;
    std::size_t FCount = 0;
    std::size_t FMaxEntrants = None; // the first entry of each name, by its place
    std::size_t FAutoChop = None;
    std::size_t FPropChop = None;
    bool FAutoChopYes = false;       // and the value it has
    bool FPropChopZero = false;
};

// Each tournament becomes one row: its GameID and a JSON object of its elements,
// with the entrant limit computed from seats and tables and the chop rule
// converted.
void CopyTournaments(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    TMemberList members;
    std::string key;
    std::string settings;
    std::string buffer;
    std::int32_t seats = DefaultSeats;
    std::int32_t tables = DefaultTables;
    TRecordScan scan(
        context, "<Tournament>", "</Tournament>",
        [&] {
            ReleaseLargeBuffer(key);
            members.Clear();
            seats = DefaultSeats;
            tables = DefaultTables;
        },
        [&](std::string_view name, std::string_view value) {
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
            members.WriteJson(settings, std::to_string(std::int64_t(seats) * std::int64_t(tables)), buffer);
            members.Clear();
            ReleaseLargeBuffer(buffer);
            insert.BindUtf8Unowned(1, key);
            insert.BindUtf8Unowned(2, settings);
            StoreRecord(insert, context, openLine, key);
            ReleaseLargeBuffer(settings);
        });
    scan.CopyInto(dest, sourcePath, key);
}
}

bool ImportTournaments(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, TournamentsFrame, host, CopyTournaments);
}
