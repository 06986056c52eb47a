#include "Imports.h"
#include "XmlRecords.h"

namespace {
const TImportFrame BuddyListsFrame{
    QStringLiteral("BuddyLists.xml"),
    QString(),
    QStringLiteral("EMailLists.db"),
    QStringLiteral("WARNING: EMailLists.db database file already exists in destination folder. "
                   "Do you want to overwrite it?"),
    {QStringLiteral("CREATE TABLE Emails (Name TEXT PRIMARY KEY, List TEXT)")},
    QStringLiteral("Buddy lists"),
};

// Each buddy list becomes one row: its name and a JSON array of its buddies.
void CopyBuddyLists(TSQLite3Database &dest, const QString &sourcePath, TImportCounts &counts)
{
    TTextLines lines = ReadTextLines(sourcePath);
    auto insert = dest.Prepare(QStringLiteral("INSERT INTO Emails (Name, List) VALUES (?, ?)"));
    dest.BeginTransaction();
    // The list text is opened at the start and after every list, so that buddy
    // and end lines met before any name line still form a well-formed array. The
    // row is built in UTF-8, as it is stored; the buffers are reused.
    QByteArray name;
    QByteArray list("[");
    QString decoded;
    int buddies = 0;
    for (const QStringView line : lines) {
        ThrowIfStopRequested();
        if (const qsizetype at = IndexOfTag(line, u"<Name>"); at >= 0) {
            name.truncate(0);
            AppendUtf8(name, XmlDecodeEntities(TextBetweenTags(line, at, u"<Name>", u"</Name>"), decoded));
            list.truncate(0);
            list.append('[');
            buddies = 0;
        } else if (const qsizetype at = IndexOfTag(line, u"<Buddy>"); at >= 0) {
            if (buddies > 0)
                list.append(',');
            AppendJsonQuotedUtf8(list, XmlDecodeEntities(TextBetweenTags(line, at, u"<Buddy>", u"</Buddy>"), decoded));
            ++buddies;
        } else if (IndexOfTag(line, u"</List>") >= 0) {
            list.append(']');
            insert->BindUtf8Unowned(1, name);
            insert->BindUtf8Unowned(2, list);
            StoreRecord(*insert, counts);
            name.truncate(0);
            list.truncate(0);
            list.append('[');
            buddies = 0;
        }
    }
    lines = TTextLines();
    dest.Commit();
}
}

bool ImportBuddyLists(const ImportFolders &folders, THost &host)
{
    return RunImportFrame(folders, BuddyListsFrame, host, CopyBuddyLists);
}
