#include "Imports.h"
#include "SHA256.h"
#include "TextUtil.h"

#include <array>

namespace {
const TImportFrame SystemFrame{
    QStringLiteral("System.db"),
    QStringLiteral("Cannot find version 6 system database file:\r"),
    QStringLiteral("System.db"),
    QStringLiteral("WARNING: System.db database file already exists in destination folder. "
                   "Do you want to overwrite it?"),
    {QStringLiteral("CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT)")},
    QStringLiteral("System settings"),
};

// Version-6 properties that version 7 does not have.
const std::array<QString, 8> SkippedProperties{
    QStringLiteral("AdminHash"),        QStringLiteral("AdminPath"),         QStringLiteral("AdminTimeout"),
    QStringLiteral("AdminWhitelist"),   QStringLiteral("AllowRemoteAdmin"),  QStringLiteral("CustomDescription"),
    QStringLiteral("CustomMouseOver"),  QStringLiteral("LoginChime"),
};

struct TPropertyRename
{
    QString Version6;
    QString Version7;
};

// Version-6 properties that version 7 stores under another name, in lookup order.
const std::array<TPropertyRename, 7> PropertyRenames{{
    {QStringLiteral("CustomCaption"), QStringLiteral("CustomField1")},
    {QStringLiteral("InternetIP"), QStringLiteral("InternetURL")},
    {QStringLiteral("LogRemote"), QStringLiteral("LogAdmin")},
    {QStringLiteral("MaxFPConnections"), QStringLiteral("MaxHTTPConnections")},
    {QStringLiteral("MaxFPConnectionsIP"), QStringLiteral("MaxHTTPConnectionsIP")},
    {QStringLiteral("TableTextColorBack"), QStringLiteral("TableTextColorOff")},
    {QStringLiteral("TableTextColorTop"), QStringLiteral("TableTextColorOn")},
}};

// Of the "APIHash" value, the text after the first "-" is replaced by its digest.
// At most this many UTF-16 code units of it are hashed.
constexpr int HashedUnits = 64;

// The length of the well-formed UTF-8 sequence that begins at data[i], or 0 when
// the byte there does not begin one.
int Utf8SequenceLength(QByteArrayView data, qsizetype i)
{
    const auto byte = [&](qsizetype k) { return k < data.size() ? std::uint8_t(data[k]) : std::uint8_t(0); };
    const auto continuation = [&](qsizetype k) { return (byte(k) & 0xc0) == 0x80; };
    const std::uint8_t b0 = byte(i);
    const std::uint8_t b1 = byte(i + 1);
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xc2 && b0 <= 0xdf)
        return continuation(i + 1) ? 2 : 0;
    if (b0 >= 0xe0 && b0 <= 0xef) {
        const bool second = b0 == 0xe0 ? (b1 >= 0xa0 && b1 <= 0xbf)
                            : b0 == 0xed ? (b1 >= 0x80 && b1 <= 0x9f)
                                         : continuation(i + 1);
        return second && continuation(i + 2) ? 3 : 0;
    }
    if (b0 >= 0xf0 && b0 <= 0xf4) {
        const bool second = b0 == 0xf0 ? (b1 >= 0x90 && b1 <= 0xbf)
                            : b0 == 0xf4 ? (b1 >= 0x80 && b1 <= 0x8f)
                                         : continuation(i + 1);
        return second && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

// The UTF-8 bytes of the first HashedUnits code units of a text given as UTF-8.
// A character beyond U+FFFF counts two units; when the cut falls between them,
// the lone half is taken as U+FFFD. A byte that is not part of well-formed UTF-8
// counts one unit, as its replacement character would, and is kept as it is.
QByteArray FirstHashedUnits(QByteArrayView text)
{
    QByteArray kept;
    int units = 0;
    qsizetype i = 0;
    while (i < text.size() && units < HashedUnits) {
        const int length = Utf8SequenceLength(text, i);
        if (length == 4 && units == HashedUnits - 1) {
            kept += "\xEF\xBF\xBD";
            break;
        }
        const int size = length == 0 ? 1 : length;
        kept += text.sliced(i, size);
        units += length == 4 ? 2 : 1;
        i += size;
    }
    return kept;
}

struct TDashSplit
{
    bool Found;
    QByteArray Prefix;
    QByteArray Rest;
};

// Splits a text given as UTF-8 at its first "-": the text before it and at most
// HashedUnits code units after it. Without a "-", both parts are empty.
TDashSplit SplitAtDash(QByteArrayView text)
{
    const qsizetype dash = text.indexOf('-');
    if (dash < 0)
        return {false, {}, {}};
    return {true, text.first(dash).toByteArray(), FirstHashedUnits(text.sliced(dash + 1))};
}

// The version-7 value of "APIHash": the text up to the first "-" stays, the rest
// is replaced by its digest. A value without "-" is hashed as a whole behind an
// empty prefix, so that the secret never reaches version 7 in the clear; the empty
// value stays empty, since a digest would turn "no password" into a valid one.
QByteArray HashApiValue(QByteArrayView value)
{
    if (value.isEmpty())
        return {};
    TDashSplit split = SplitAtDash(value);
    if (!split.Found)
        split.Rest = FirstHashedUnits(value);
    return split.Prefix + '-' + Sha256HexUtf8(split.Rest).toLatin1();
}

void CopySettings(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)
{
    TSQLite3Database source;
    source.OpenReadOnly(sourcePath);
    CopyTable(source, dest, QStringLiteral("SELECT Property, Value FROM Settings"),
              QStringLiteral("INSERT INTO Settings (Property, Value) VALUES (?, ?)"), counts,
              [](TSQLite3Statement &query, TSQLite3Statement &insert) {
                  // Names and values go across as the bytes SQLite holds; only a
                  // renamed property and the "APIHash" value are written anew.
                  QByteArray name = query.ColumnUtf8(0).toByteArray();
                  const QString decodedName = QString::fromUtf8(name);
                  if (IndexOfName(SkippedProperties, decodedName) >= 0)
                      return false;
                  for (const TPropertyRename &rename : PropertyRenames) {
                      if (SameTextIgnoringCase(rename.Version6, decodedName)) {
                          name = rename.Version7.toUtf8();
                          break;
                      }
                  }
                  insert.BindUtf8(1, name);
                  if (name == "APIHash")
                      insert.BindUtf8(2, HashApiValue(query.ColumnUtf8(1)));
                  else
                      insert.BindUtf8Unowned(2, query.ColumnUtf8(1));
                  return true;
              });
    source.Close();
}
}

bool ImportSystemSettings(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, SystemFrame, host, CopySettings);
}
