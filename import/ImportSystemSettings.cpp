// System settings: System.db to System.db, with eight properties left out, seven
// renamed, and the part of "APIHash" after its first "-" replaced by its digest.
#include "import/Imports.h"
#include "import/TableCopy.h"
#include "text/SHA256.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <array>

const TImportFrame SystemSettingsFrame{
    u"system",
    u"System.db",
    u"Cannot find version 6 system database file:\r",
    u"System.db",
    {u"CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT)"},
    u"System settings",
    {16384, DefaultCacheKiB},
};

namespace {
// Version-6 properties that version 7 does not have. The names are ASCII, and
// are looked up in a property's UTF-8 bytes: letter case aside, a text is one
// of them exactly when its bytes are.
constexpr std::array<std::string_view, 8> SkippedProperties{
    "AdminHash",      "AdminPath",         "AdminTimeout",    "AdminWhitelist",
    "AllowRemoteAdmin", "CustomDescription", "CustomMouseOver", "LoginChime",
};

struct TPropertyRename
{
    std::string_view Version6;
    std::string_view Version7;
};

// Version-6 properties that version 7 stores under another name, in lookup order.
constexpr std::array<TPropertyRename, 7> PropertyRenames{{
    {"CustomCaption", "CustomField1"},
    {"InternetIP", "InternetURL"},
    {"LogRemote", "LogAdmin"},
    {"MaxFPConnections", "MaxHTTPConnections"},
    {"MaxFPConnectionsIP", "MaxHTTPConnectionsIP"},
    {"TableTextColorBack", "TableTextColorOff"},
    {"TableTextColorTop", "TableTextColorOn"},
}};

// Of the "APIHash" value, the text after the first "-" is replaced by its digest.
// At most this many UTF-16 code units of it are hashed.
constexpr int HashedUnits = 64;

// The UTF-8 bytes of the first HashedUnits code units of a text given as UTF-8.
// A character beyond U+FFFF counts two units; when the cut falls between them,
// the lone half is taken as U+FFFD. A byte that is not part of well-formed UTF-8
// counts one unit, as its replacement character would, and is kept as it is.
std::string FirstHashedUnits(std::string_view text)
{
    std::string kept;
    int units = 0;
    std::size_t i = 0;
    while (i < text.size() && units < HashedUnits) {
        const int length = Utf8SequenceLength(text, i);
        if (length == 4 && units == HashedUnits - 1) {
            kept += "\xEF\xBF\xBD";
            break;
        }
        const std::size_t size = length == 0 ? 1 : std::size_t(length);
        kept += text.substr(i, size);
        units += length == 4 ? 2 : 1;
        i += size;
    }
    return kept;
}

struct TDashSplit
{
    bool Found;
    std::string Prefix;
    std::string Rest;
};

// Splits a text given as UTF-8 at its first "-": the text before it and at most
// HashedUnits code units after it. Without a "-", both parts are empty.
TDashSplit SplitAtDash(std::string_view text)
{
    const std::size_t dash = text.find('-');
    if (dash == text.npos)
        return {false, {}, {}};
    return {true, std::string(text.substr(0, dash)), FirstHashedUnits(text.substr(dash + 1))};
}

// The version-7 value of "APIHash": the text up to the first "-" stays, the rest
// is replaced by its digest. A value without "-" is hashed as a whole behind an
// empty prefix, so that the secret never reaches version 7 in the clear; the empty
// value stays empty, since a digest would turn "no password" into a valid one.
std::string HashApiValue(std::string_view value)
{
    if (value.empty())
        return {};
    TDashSplit split = SplitAtDash(value);
    if (!split.Found)
        split.Rest = FirstHashedUnits(value);
    return split.Prefix + '-' + Utf16ToUtf8(Sha256HexUtf8(split.Rest));
}

void CopySettings(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    TSourceDatabase sourceFile(sourcePath, context);
    TSQLite3Database &source = sourceFile.Database();
    context.SetTotal(CountRows(source, {u"Settings"}));
    std::string hashed;
    CopyTable(source, dest, u"Settings", u"SELECT Property, Value FROM Settings",
              u"INSERT INTO Settings (Property, Value) VALUES (?, ?)", context,
              [&hashed](TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &row) {
                  // Names and values go across as the bytes SQLite holds; only a
                  // renamed property and the "APIHash" value are written anew.
                  std::string_view name = query.ColumnUtf8(0);
                  if (IndexOfName(SkippedProperties, name) >= 0) {
                      row.SkipReason = u"property not used by version 7";
                      row.SkipDetail = name;
                      return false;
                  }
                  for (const TPropertyRename &rename : PropertyRenames) {
                      if (SameTextIgnoringCase(rename.Version6, name)) {
                          name = rename.Version7;
                          break;
                      }
                  }
                  insert.BindUtf8(1, name);
                  row.Key = name; // the name version 7 has
                  if (name == "APIHash") {
                      hashed = HashApiValue(query.ColumnUtf8(1));
                      insert.BindUtf8Unowned(2, hashed);
                  } else {
                      insert.BindUtf8Unowned(2, query.ColumnUtf8(1));
                  }
                  return true;
              });
    source.Close();
}
}

bool ImportSystemSettings(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, SystemSettingsFrame, host, CopySettings);
}

constinit const TImportKind SystemSettingsKind{
    &SystemSettingsFrame, ImportSystemSettings, u"System settings imported", u"System settings NOT imported",
    {u"SystemCB", u"System settings (System.db)", 330},
};
