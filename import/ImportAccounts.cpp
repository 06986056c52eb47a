// Accounts: Accounts.db to Accounts.db. House and Admin are copied row for row;
// players go into the 42 columns of version 7, matched by name.
#include "import/Imports.h"
#include "text/TextUtil.h"

#include <array>
#include <vector>

namespace {
// The columns of the version-7 Players table, in order; a column's position,
// counted from 1, is the number of the insert parameter that fills it.
constexpr std::array<std::u16string_view, 42> PlayerColumns{
    u"Player",        u"Creator",        u"AdminProfile", u"Title",        u"Level",     u"RealName",
    u"PasswordHash",  u"Gender",         u"Location",     u"Balance",      u"Balance2",  u"LastReset",
    u"LastReset2",    u"Permissions",    u"Tickets",      u"ChipsTransfer", u"ChipsTransfer2", u"ChipsAccept",
    u"ChipsAccept2",  u"Suspend",        u"Chat",         u"ChatColor1",   u"ChatColor2", u"FirstLogin",
    u"LastLogin",     u"Logins",         u"Email",        u"ValCode",      u"Avatar",    u"AvatarFile",
    u"Custom1",       u"Custom2",        u"Custom3",      u"Custom4",      u"Custom5",   u"Note",
    u"ERake",         u"ERake2",         u"PRake",        u"PRake2",       u"TFees",     u"TFees2",
};

struct TFixedValue
{
    std::u16string_view Column;
    std::string_view Value;
};

// Columns that every imported player receives with the same value, whatever the
// version-6 row held; bound after the copied columns, in this order.
constexpr std::array<TFixedValue, 6> PlayerFixedValues{{
    {u"Creator", ""},
    {u"Custom2", ""},
    {u"Custom3", ""},
    {u"Custom4", ""},
    {u"Custom5", ""},
    {u"Suspend", "0000-00-00 00:00"},
}};

std::u16string PlayersCreateStatement()
{
    std::u16string sql = u"CREATE TABLE Players (" + std::u16string(PlayerColumns[0]) + u" TEXT PRIMARY KEY";
    for (std::size_t i = 1; i < PlayerColumns.size(); ++i)
        sql += u", " + std::u16string(PlayerColumns[i]) + u" TEXT";
    return sql + u')';
}

std::u16string PlayersInsertStatement()
{
    std::u16string names, parameters;
    for (std::size_t i = 0; i < PlayerColumns.size(); ++i) {
        names += (i ? u", " : u"") + std::u16string(PlayerColumns[i]);
        parameters += i ? u", ?" : u"?";
    }
    return u"INSERT INTO Players (" + names + u") VALUES (" + parameters + u')';
}

// Copies a table of name/value pairs in a transaction of its own.
void CopyPairs(TSQLite3Database &source, TSQLite3Database &dest, const std::u16string &table, TImportCounts &counts)
{
    CopyTable(source, dest, u"SELECT Name, Value FROM " + table,
              u"INSERT INTO " + table + u" (Name, Value) VALUES (?, ?)", counts,
              [](TSQLite3Statement &query, TSQLite3Statement &insert) {
                  insert.BindUtf8Unowned(1, query.ColumnUtf8(0));
                  insert.BindUtf8Unowned(2, query.ColumnUtf8(1));
                  return true;
              });
}

// The insert parameter of a version-6 Players column: the position of its
// version-7 column, or 0 for a column that version 7 does not have, which
// SQLite refuses as out of range at the first row.
int PlayerParameter(std::u16string name)
{
    if (name == u"Custom")
        name = u"Custom1";
    return IndexOfName(PlayerColumns, std::u16string_view(name)) + 1;
}

void CopyPlayers(TSQLite3Database &source, TSQLite3Database &dest, TImportCounts &counts)
{
    auto query = source.Prepare(u"SELECT * FROM Players");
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
            insert->BindUtf8Unowned(parameters[std::size_t(column)], query->ColumnUtf8(column));
        for (std::size_t i = 0; i < PlayerFixedValues.size(); ++i)
            insert->BindUtf8Unowned(fixedParameters[i], PlayerFixedValues[i].Value);
        StoreRow(*insert, counts);
    }
    dest.Commit();
}

void CopyAccounts(TSQLite3Database &dest, const std::u16string &sourcePath, TImportCounts &counts)
{
    TSQLite3Database source;
    source.OpenReadOnly(sourcePath);
    CopyPairs(source, dest, u"House", counts);
    CopyPairs(source, dest, u"Admin", counts);
    CopyPlayers(source, dest, counts);
    source.Close();
}
}

const TImportFrame AccountsFrame{
    u"Accounts.db",
    u"Cannot find version 6 accounts database file:\r",
    u"Accounts.db",
    u"WARNING: Accounts.db database file already exists in destination folder. Do you want to overwrite it?",
    {u"CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT)", PlayersCreateStatement(),
     u"CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT)"},
    u"Accounts",
};

bool ImportAccounts(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, AccountsFrame, host, CopyAccounts);
}
