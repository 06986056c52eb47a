// Tournaments: Tournaments.xml to Tournaments.db, each tournament's elements as
// one JSON object, with the entrant limit computed and the chop rule converted.
#include "import/Imports.h"
#include "import/XmlRecords.h"
#include "text/Json.h"

const TImportFrame TournamentsFrame{
    u"tournaments",
    u"Tournaments.xml",
    u"",
    u"Tournaments.db",
    {std::u16string(GamesTableStatement)},
    u"Tournaments",
    {65536, 65536},
};

namespace {
constexpr std::int32_t DefaultSeats = 9;
constexpr std::int32_t DefaultTables = 1;

// The settings of one tournament record, each entry "name=value"; an entry's name
// is its text before the first "=". Names are looked up ignoring ASCII letter case,
// the first match counting. The members of the JSON object are written as the
// entries come (UTF-8), in one text reused from record to record, but for the
// values only the record's end knows: the entrant limit and a converted chop
// rule, whose places are noted. A record that is never closed may make the
// text grow with the rest of the file, and beyond a few megabytes it waits in
// a temporary file.
class TMemberList
{
public:
    void Clear()
    {
        FText.Clear();
        FMaxEntrantsAt = FAutoChopAt = None;
        FAutoChopSeen = FPropChop = FPropChopZero = false;
        ReleaseLargeBuffer(FEntryValue);
    }

    void Append(std::string_view name, std::string_view value)
    {
        // The entry "name=value" split at its first "=", which may lie in the name.
        std::string_view entryName = name;
        std::string_view entryValue = value;
        if (const std::size_t at = name.find('='); at != name.npos) {
            entryName = name.substr(0, at);
            FEntryValue.assign(name.substr(at + 1)).append(1, '=').append(value);
            entryValue = FEntryValue;
        }
        if (FMaxEntrantsAt == None && SameTextIgnoringCase(entryName, std::string_view("MaxEntrants"))) {
            FMaxEntrantsAt = MemberName("MaxEntrants");
        } else if (!FAutoChopSeen && SameTextIgnoringCase(entryName, std::string_view("AutoChop"))) {
            FAutoChopSeen = true;
            if (entryValue == "Yes")
                FAutoChopAt = MemberName("AutoChop");
            else
                Member(entryName, entryValue);
        } else if (!FPropChop && SameTextIgnoringCase(entryName, std::string_view("PropChop"))) {
            // The first one goes: it only decides the chop rule.
            FPropChop = true;
            FPropChopZero = entryValue == "0";
        } else {
            Member(entryName, entryValue);
        }
        FText.Settle();
    }

    // The JSON object of the entries, in list order, in UTF-8, as the record's
    // end makes them: the entrant limit the value of the first "MaxEntrants"
    // (appended when there is none), the first "AutoChop" of "Yes" converted by
    // the first "PropChop" ("Equal" for "0", else "50/50"), which goes. buffer
    // holds the members read back when they were written to the file.
    void WriteJson(std::string &json, std::string_view maxEntrants, std::string &buffer)
    {
        const std::string_view chop = FPropChop && FPropChopZero ? "Equal" : "50/50";
        if (FMaxEntrantsAt == None)
            FMaxEntrantsAt = MemberName("MaxEntrants");
        const std::string_view text = FText.Whole(buffer);
        // The two values in their places, the earlier first.
        struct TValue
        {
            std::uint64_t At;
            std::string_view Text;
        } values[2] = {{FMaxEntrantsAt, maxEntrants}, {FAutoChopAt, chop}};
        if (values[1].At < values[0].At)
            std::swap(values[0], values[1]);
        json.assign(1, '{');
        std::uint64_t from = 0;
        for (const TValue &value : values) {
            if (value.At == None)
                break;
            json.append(text.substr(std::size_t(from), std::size_t(value.At - from)));
            AppendJsonQuoted(json, value.Text);
            from = value.At;
        }
        json.append(text.substr(std::size_t(from)));
        json += '}';
    }

private:
    static constexpr std::uint64_t None = std::uint64_t(-1);

    // A member whose name and value are known.
    void Member(std::string_view name, std::string_view value)
    {
        std::string &json = Comma();
        AppendJsonQuoted(json, name);
        json += ':';
        AppendJsonQuoted(json, value);
    }
    // A member whose value the record's end gives: where its value goes.
    std::uint64_t MemberName(std::string_view name)
    {
        std::string &json = Comma();
        AppendJsonQuoted(json, name);
        json += ':';
        return FText.Size();
    }
    std::string &Comma()
    {
        std::string &json = FText.End();
        if (FText.Size() > 0)
            json += ',';
        return json;
    }

    TSpilledText FText;               // the members, without the braces
    std::uint64_t FMaxEntrantsAt = None; // where the values of the first of their names go
    std::uint64_t FAutoChopAt = None;
    bool FAutoChopSeen = false;       // the first "AutoChop" was met (its value "Yes" or not)
    bool FPropChop = false;           // the first "PropChop" was met
    bool FPropChopZero = false;       // and its value is "0"
    std::string FEntryValue;          // the value of an entry whose name holds "="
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
        [&](std::int64_t openLine, TRecordSink &sink) {
            // The product is computed in 64 bits, so that it is always exact.
            members.WriteJson(settings, std::to_string(std::int64_t(seats) * std::int64_t(tables)), buffer);
            members.Clear();
            ReleaseLargeBuffer(buffer);
            sink.Store(openLine, key, {key, settings});
            ReleaseLargeBuffer(settings);
        });
    scan.CopyInto(dest, sourcePath, key);
}
}

bool ImportTournaments(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, TournamentsFrame, host, CopyTournaments);
}

constinit const TImportKind TournamentsKind{
    &TournamentsFrame, ImportTournaments, u"Tournament settings imported", u"Tournament settings NOT found/imported",
    {u"TourneyCB", u"Tournament settings (Tournaments.xml -> Tournaments.db)", 330},
};
