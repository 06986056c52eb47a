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
void CopyPairs(TSQLite3Database &source, TSQLite3Database &dest, const std::u16string &table, TImportContext &context)
{
    CopyTable(source, dest, table, u"SELECT Name, Value FROM " + table,
              u"INSERT INTO " + table + u" (Name, Value) VALUES (?, ?)", context,
              [](TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &) {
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

void CopyPlayers(TSQLite3Database &source, TSQLite3Database &dest, TImportContext &context)
{
    std::vector<int> parameters; // of each version-6 column, found at the first row
    std::vector<int> fixedParameters;
    for (const TFixedValue &fixed : PlayerFixedValues)
        fixedParameters.push_back(IndexOfName(PlayerColumns, fixed.Column) + 1);
    // Bindings stay from row to row: every row binds the same parameters, and a
    // column that no version-6 column fills stays NULL.
    CopyTable(source, dest, u"Players", u"SELECT * FROM Players", PlayersInsertStatement(), context,
              [&](TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &row) {
                  if (parameters.empty()) {
                      for (int column = 0; column < row.Columns; ++column)
                          parameters.push_back(PlayerParameter(query.ColumnName(column)));
                  }
                  for (int column = 0; column < row.Columns; ++column) {
                      const int parameter = parameters[std::size_t(column)];
                      insert.BindUtf8Unowned(parameter, query.ColumnUtf8(column));
                      if (parameter == 1)
                          row.Key = query.ColumnUtf8(column); // the player's name
                  }
                  for (std::size_t i = 0; i < PlayerFixedValues.size(); ++i)
                      insert.BindUtf8Unowned(fixedParameters[i], PlayerFixedValues[i].Value);
                  return true;
              });
}

void CopyAccounts(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    TSQLite3Database source;
    source.OpenReadOnly(sourcePath);
    context.SetTotal(CountRows(source, {u"House", u"Admin", u"Players"}));
    CopyPairs(source, dest, u"House", context);
    CopyPairs(source, dest, u"Admin", context);
    CopyPlayers(source, dest, context);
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
