// Accounts: Accounts.db to Accounts.db. House and Admin are copied row for row;
// players go into the 42 columns of version 7, matched by name.
#include "import/Imports.h"
#include "import/TableCopy.h"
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
void CopyPairs(TSQLite3Database &source, TSQLite3Database &dest, const TAttachedSource &attached,
               const std::u16string &table, TImportContext &context)
{
    CopyTableEitherWay(source, dest, attached, table, u"SELECT Name, Value FROM " + table,
                       u"INSERT INTO " + table + u" (Name, Value) VALUES (?, ?)",
                       {table, u"INSERT OR IGNORE INTO " + table + u" (Name, Value)",
                        StoredText(u"Name") + u", " + StoredText(u"Value"), StoredText(u"Name")},
                       context, [](TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &) {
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

// The players inside SQLite: each version-7 column takes the last version-6
// column of its name (as the last binding of a parameter wins row by row), a
// fixed value, or NULL.
void CopyPlayersInside(TSQLite3Database &dest, const std::vector<std::u16string> &names, TImportContext &context)
{
    std::vector<std::u16string> values(PlayerColumns.size(), u"NULL");
    for (const std::u16string &name : names)
        if (const int parameter = PlayerParameter(name); parameter > 0) // else the table has no rows
            values[std::size_t(parameter - 1)] = StoredText(name);
    for (const TFixedValue &fixed : PlayerFixedValues)
        values[std::size_t(IndexOfName(PlayerColumns, fixed.Column))] =
            u"'" + std::u16string(fixed.Value.begin(), fixed.Value.end()) + u"'";
    std::u16string columns, list;
    for (std::size_t i = 0; i < PlayerColumns.size(); ++i) {
        columns += (i ? u", " : u"") + std::u16string(PlayerColumns[i]);
        list += (i ? u", " : u"") + values[i];
    }
    CopyTableInside(dest, {u"Players", u"INSERT OR IGNORE INTO Players (" + columns + u")", list, values[0]}, context);
}

void CopyPlayers(TSQLite3Database &source, TSQLite3Database &dest, const TAttachedSource &attached,
                 TImportContext &context)
{
    auto query = source.Prepare(u"SELECT * FROM Players");
    std::vector<std::u16string> names;
    bool unknown = false;
    for (int column = 0; column < query->ColumnCount(); ++column) {
        names.push_back(query->ColumnName(column));
        unknown = unknown || PlayerParameter(names.back()) == 0;
    }
    const bool anyRow = query->NextRow();
    query.reset();
    if (attached.Attached() && HasRowids(dest, u"Players")) {
        // A column that version 7 does not have fails at the first row, as the
        // binding of its value does row by row.
        if (unknown && anyRow)
            throw ESQLite3Error(u"SQLite3 error: column index out of range");
        CopyPlayersInside(dest, names, context);
        return;
    }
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
    TSourceDatabase sourceFile(sourcePath, context);
    TSQLite3Database &source = sourceFile.Database();
    context.SetTotal(CountRows(source, {u"House", u"Admin", u"Players"}));
    const TAttachedSource attached(dest, sourceFile);
    CopyPairs(source, dest, attached, u"House", context);
    CopyPairs(source, dest, attached, u"Admin", context);
    CopyPlayers(source, dest, attached, context);
    source.Close();
}
}

const TImportFrame AccountsFrame{
    u"accounts",
    u"Accounts.db",
    u"Cannot find version 6 accounts database file:\r",
    u"Accounts.db",
    {u"CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT)", PlayersCreateStatement(),
     u"CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT)"},
    u"Accounts",
    {65536, 65536},
};

bool ImportAccounts(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, AccountsFrame, host, CopyAccounts);
}

constinit const TImportKind AccountsKind{
    &AccountsFrame, ImportAccounts, u"Accounts imported", u"Accounts NOT imported",
    {u"AccountsCB", u"Player && house accounts, admin profiles (Accounts.db)", 330},
};
