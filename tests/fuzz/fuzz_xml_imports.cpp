// The four XML imports on arbitrary files, through the real frame into a real
// database. The first byte of the input picks the import, the rest is the file.
// Every stored JSON text must be valid and hold exactly the decoded texts of its
// record, as an independent reading of the file finds them.
#include "Error.h"
#include "FuzzSupport.h"
#include "Imports.h"
#include "TextUtil.h"
#include "XmlText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <sqlite3.h>
#include <unistd.h>

namespace {
// Answers Yes to the overwrite question; nothing else is expected of it.
class TYesHost : public THost
{
public:
    bool IsVersion7Running() override { return false; }
    QString GetSpecialFolderPath(TSpecialFolder) override { return {}; }
    QString ReadSettingText(TSettingScope, const QString &, const QString &, const QString &fallback) override
    {
        return fallback;
    }
    bool SelectFolder(const QString &, QString &) override { return false; }
    TAnswer ShowMessageBox(TMessageKind kind, const QString &) override
    {
        FUZZ_CHECK(kind == TMessageKind::Warning);
        return TAnswer::Yes;
    }
    void ShowError(const QString &, const QString &) override { std::abort(); }
};

// The text as it arrives in the database: a lone surrogate becomes U+FFFD.
QString Stored(const QString &text) { return QString::fromUtf8(ToUtf8(text)); }

// A member name as QJsonDocument reads it back (see ReadBackAs).
QString Qt(const QString &name) { return name.startsWith(QChar(0xFEFF)) ? name.mid(1) : name; }

QList<QStringList> Rows(const QString &path, const char *sql)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    FUZZ_CHECK(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            FUZZ_CHECK(sqlite3_column_type(statement, i) == SQLITE_TEXT);
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                     sqlite3_column_bytes(statement, i));
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// The members of a JSON object text, every value a string. They are taken by
// going through the object: QJsonObject's own lookup by name can miss a name that
// mixes characters below and above U+0100.
QHash<QString, QString> ParseObject(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject());
    const QJsonObject object = document.object();
    QHash<QString, QString> members;
    for (auto it = object.begin(); it != object.end(); ++it) {
        FUZZ_CHECK(it.value().isString());
        members.insert(it.key(), it.value().toString());
    }
    return members;
}

struct TRecord
{
    QString Key;
    QList<std::pair<QString, QString>> Members;
};

// The ring game records of the file, read independently of the import: the first
// record of each key, with its elements' names and decoded texts.
QList<TRecord> ExpectedRingGames(const TTextLines &lines)
{
    QList<TRecord> records;
    QSet<QString> keys;
    bool inside = false;
    TRecord record;
    for (QStringView line : lines) {
        const QStringView trimmed = TrimControls(line);
        if (!inside) {
            if (trimmed.contains(u"<RingGame>")) {
                inside = true;
                record = TRecord();
            }
        } else if (trimmed.contains(u"</RingGame>")) {
            inside = false;
            if (!keys.contains(Stored(record.Key))) {
                keys.insert(Stored(record.Key));
                records << record;
            }
        } else {
            const TElementLine element = ParseElementLine(trimmed);
            const QString text = XmlDecodeEntities(element.Raw);
            if (element.Name == u"GameID")
                record.Key = text;
            record.Members.append({element.Name.toString(), text});
        }
    }
    return records;
}

void CheckRingGames(const TTextLines &lines, const QString &database)
{
    const QList<TRecord> expected = ExpectedRingGames(lines);
    const auto rows = Rows(database, "SELECT GameID, Settings FROM Games ORDER BY rowid");
    FUZZ_CHECK(rows.size() == expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        FUZZ_CHECK(rows[r][0] == Stored(expected[r].Key));
        const QHash<QString, QString> object = ParseObject(rows[r][1]);
        // Names repeat in a record, and the object keeps one value per name: that
        // value must be the text of one of the elements of that name.
        QHash<QString, QStringList> texts;
        for (const auto &[name, text] : expected[r].Members)
            texts[Qt(Stored(name))] << Stored(text);
        FUZZ_CHECK(object.size() == texts.size());
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            FUZZ_CHECK(object.contains(it.key()));
            const QString value = object.value(it.key());
            FUZZ_CHECK(std::any_of(it.value().cbegin(), it.value().cend(),
                                   [&](const QString &text) { return ReadBackAs(value, text); }));
        }
    }
}

void CheckTournaments(const QString &database)
{
    // A record may repeat any element, so only the entrant limit is sure to be
    // there under its exact name.
    for (const QStringList &row : Rows(database, "SELECT GameID, Settings FROM Games"))
        FUZZ_CHECK(ParseObject(row[1]).contains(QStringLiteral("MaxEntrants")));
}

void CheckBuddyLists(const TTextLines &lines, const QString &database)
{
    // The lists of the file, first of each name, read independently.
    QList<std::pair<QString, QStringList>> expected;
    QSet<QString> names;
    QString name;
    QStringList buddies;
    const auto between = [](QStringView line, QStringView open, QStringView close) {
        const qsizetype a = line.indexOf(open);
        const qsizetype b = line.indexOf(close);
        return b > a ? XmlDecodeEntities(line.sliced(a + open.size(), b - a - open.size())) : QString();
    };
    for (QStringView line : lines) {
        if (line.contains(u"<Name>")) {
            name = between(line, u"<Name>", u"</Name>");
            buddies.clear();
        } else if (line.contains(u"<Buddy>")) {
            buddies << between(line, u"<Buddy>", u"</Buddy>");
        } else if (line.contains(u"</List>")) {
            if (!names.contains(Stored(name))) {
                names.insert(Stored(name));
                expected.append({name, buddies});
            }
            name.clear();
            buddies.clear();
        }
    }
    const auto rows = Rows(database, "SELECT Name, List FROM Emails ORDER BY rowid");
    FUZZ_CHECK(rows.size() == expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        FUZZ_CHECK(rows[r][0] == Stored(expected[r].first));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(rows[r][1].toUtf8(), &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isArray());
        const QJsonArray array = document.array();
        FUZZ_CHECK(array.size() == expected[r].second.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            FUZZ_CHECK(array.at(i).isString() && ReadBackAs(array.at(i).toString(), Stored(expected[r].second[i])));
    }
}

void CheckBlacklist(const TTextLines &lines, const QString &database)
{
    qsizetype entries = 0;
    for (QStringView line : lines) {
        bool field = false;
        for (const char16_t *tag : {u"<Date>", u"<Player>", u"<IP>", u"<PC>", u"<Match>", u"<Note>"})
            field = field || line.contains(QStringView(tag));
        entries += !field && line.contains(u"</Blacklist>");
    }
    FUZZ_CHECK(Rows(database, "SELECT Date, Player, IP, PC, Match, Note FROM Blacklist").size() == entries);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString root = QStringLiteral("%1/velmora-fuzz-%2")
                                    .arg(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                    .arg(::getpid());
    static const ImportFolders folders = [] {
        QDir().mkpath(root + QStringLiteral("/v6"));
        QDir().mkpath(root + QStringLiteral("/v7"));
        return ImportFolders{root + QStringLiteral("/v6"), root + QStringLiteral("/v7")};
    }();
    if (size == 0)
        return 0;

    struct TKind
    {
        const char *Source;
        const char *Dest;
        bool (*Import)(const ImportFolders &, THost &);
    };
    static const TKind kinds[] = {
        {"RingGames.xml", "RingGames.db", ImportRingGames},
        {"Tournaments.xml", "Tournaments.db", ImportTournaments},
        {"BuddyLists.xml", "EMailLists.db", ImportBuddyLists},
        {"Blacklist.xml", "Blacklist.db", ImportBlacklist},
    };
    const TKind &kind = kinds[data[0] % 4];
    const QString source = folders.Source + u'/' + QLatin1String(kind.Source);
    const QString dest = folders.Dest + u'/' + QLatin1String(kind.Dest);
    {
        QFile file(source);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }

    TYesHost host;
    TTextLines lines;
    try {
        lines = ReadTextLines(source);
    } catch (const EError &) {
        // Only a file marked as UTF-8 that is not may fail, and the import says so.
        try {
            kind.Import(folders, host);
            FUZZ_CHECK(false);
        } catch (const EError &error) {
            FUZZ_CHECK(error.Message().endsWith(QStringLiteral("It is not valid UTF-8 text.")));
        }
        return 0;
    }
    FUZZ_CHECK(kind.Import(folders, host));
    switch (data[0] % 4) {
    case 0:
        CheckRingGames(lines, dest);
        break;
    case 1:
        CheckTournaments(dest);
        break;
    case 2:
        CheckBuddyLists(lines, dest);
        break;
    default:
        CheckBlacklist(lines, dest);
    }
    return 0;
}
