#include "Imports.h"
#include "TextUtil.h"

#include <array>
#include <vector>

namespace {
// The columns of the version-7 Players table, in order; a column's position,
// counted from 1, is the number of the insert parameter that fills it.
const std::array<QString, 42> PlayerColumns{
    QStringLiteral("Player"),        QStringLiteral("Creator"),       QStringLiteral("AdminProfile"),
    QStringLiteral("Title"),         QStringLiteral("Level"),         QStringLiteral("RealName"),
    QStringLiteral("PasswordHash"),  QStringLiteral("Gender"),        QStringLiteral("Location"),
    QStringLiteral("Balance"),       QStringLiteral("Balance2"),      QStringLiteral("LastReset"),
    QStringLiteral("LastReset2"),    QStringLiteral("Permissions"),   QStringLiteral("Tickets"),
    QStringLiteral("ChipsTransfer"), QStringLiteral("ChipsTransfer2"), QStringLiteral("ChipsAccept"),
    QStringLiteral("ChipsAccept2"),  QStringLiteral("Suspend"),       QStringLiteral("Chat"),
    QStringLiteral("ChatColor1"),    QStringLiteral("ChatColor2"),    QStringLiteral("FirstLogin"),
    QStringLiteral("LastLogin"),     QStringLiteral("Logins"),        QStringLiteral("Email"),
    QStringLiteral("ValCode"),       QStringLiteral("Avatar"),        QStringLiteral("AvatarFile"),
    QStringLiteral("Custom1"),       QStringLiteral("Custom2"),       QStringLiteral("Custom3"),
    QStringLiteral("Custom4"),       QStringLiteral("Custom5"),       QStringLiteral("Note"),
    QStringLiteral("ERake"),         QStringLiteral("ERake2"),        QStringLiteral("PRake"),
    QStringLiteral("PRake2"),        QStringLiteral("TFees"),         QStringLiteral("TFees2"),
};

struct TFixedValue
{
    QString Column;
    QByteArray Value;
};

// Columns that every imported player receives with the same value, whatever the
// version-6 row held; bound after the copied columns, in this order.
const std::array<TFixedValue, 6> PlayerFixedValues{{
    {QStringLiteral("Creator"), QByteArray("")},
    {QStringLiteral("Custom2"), QByteArray("")},
    {QStringLiteral("Custom3"), QByteArray("")},
    {QStringLiteral("Custom4"), QByteArray("")},
    {QStringLiteral("Custom5"), QByteArray("")},
    {QStringLiteral("Suspend"), QByteArray("0000-00-00 00:00")},
}};

QString PlayersCreateStatement()
{
    QString sql = QStringLiteral("CREATE TABLE Players (") + PlayerColumns[0] + QStringLiteral(" TEXT PRIMARY KEY");
    for (std::size_t i = 1; i < PlayerColumns.size(); ++i)
        sql += QStringLiteral(", ") + PlayerColumns[i] + QStringLiteral(" TEXT");
    return sql + u')';
}

QString PlayersInsertStatement()
{
    QStringList names(PlayerColumns.begin(), PlayerColumns.end());
    QStringList parameters;
    for (std::size_t i = 0; i < PlayerColumns.size(); ++i)
        parameters << QStringLiteral("?");
    return QStringLiteral("INSERT INTO Players (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
           + parameters.join(QStringLiteral(", ")) + u')';
}

const TImportFrame AccountsFrame{
    QStringLiteral("Accounts.db"),
    QStringLiteral("Cannot find version 6 accounts database file:\r"),
    QStringLiteral("Accounts.db"),
    QStringLiteral("WARNING: Accounts.db database file already exists in destination folder. "
                   "Do you want to overwrite it?"),
    {QStringLiteral("CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT)"), PlayersCreateStatement(),
     QStringLiteral("CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT)")},
    QStringLiteral("Accounts"),
};

// Copies a table of name/value pairs in a transaction of its own.
void CopyPairs(TSQLite3Database &source, TSQLite3Database &dest, const QString &table, TImportCounts &counts)
{
    CopyTable(source, dest, QStringLiteral("SELECT Name, Value FROM ") + table,
              QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (Name, Value) VALUES (?, ?)"), counts,
              [](TSQLite3Statement &query, TSQLite3Statement &insert) {
                  insert.BindUtf8Unowned(1, query.ColumnUtf8(0));
                  insert.BindUtf8Unowned(2, query.ColumnUtf8(1));
                  return true;
              });
}

// The insert parameter of a version-6 Players column: the position of its
// version-7 column, or 0 for a column that version 7 does not have, which
// SQLite refuses as out of range at the first row.
int PlayerParameter(QString name)
{
    if (name == QLatin1String("Custom"))
        name = QStringLiteral("Custom1");
    return IndexOfName(PlayerColumns, name) + 1;
}

void CopyPlayers(TSQLite3Database &source, TSQLite3Database &dest, TImportCounts &counts)
{
    auto query = source.Prepare(QStringLiteral("SELECT * FROM Players"));
    auto insert = dest.Prepare(PlayersInsertStatement());
    std::vector<int> parameters;
    for (int column = 0; column < query->ColumnCount(); ++column)
        parameters.push_back(PlayerParameter(query->ColumnName(column)));
    std::vector<int> fixedParameters;
    for (const TFixedValue &fixed : PlayerFixedValues)
        fixedParameters.push_back(IndexOfName(PlayerColumns, fixed.Column) + 1);

    UseLargePageCache(dest);
    dest.BeginTransaction();
    // Bindings stay from row to row: every row binds the same parameters, and a
    // column that no version-6 column fills stays NULL.
    while (NextRow(*query, counts)) {
        for (int column = 0; column < int(parameters.size()); ++column)
            insert->BindUtf8Unowned(parameters[column], query->ColumnUtf8(column));
        for (size_t i = 0; i < PlayerFixedValues.size(); ++i)
            insert->BindUtf8Unowned(fixedParameters[i], PlayerFixedValues[i].Value);
        StoreRow(*insert, counts);
    }
    dest.Commit();
}

void CopyAccounts(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)
{
    TSQLite3Database source;
    source.OpenReadOnly(sourcePath);
    CopyPairs(source, dest, QStringLiteral("House"), counts);
    CopyPairs(source, dest, QStringLiteral("Admin"), counts);
    CopyPlayers(source, dest, counts);
    source.Close();
}
}

bool ImportAccounts(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, AccountsFrame, host, CopyAccounts);
}
