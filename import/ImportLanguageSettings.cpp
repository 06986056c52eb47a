// Language settings: Language.db to Language.db, every row unchanged.
#include "import/Imports.h"
#include "import/TableCopy.h"

// Carries the Language table across through the shared import frame. The record here names the
// files and the table to create; RunImportFrame creates that table, then calls CopyLanguage to
// fill it. The kind record at the end ties both to the summary and the window.
const TImportFrame LanguageSettingsFrame{
    u"language",
    u"Language.db",
    u"Cannot find version 6 language database file:\r",
    u"Language.db",
    {u"CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT)"},
    u"Language settings",
    {16384, 65536},
};

namespace {
void CopyLanguage(TSQLite3Database &dest, const std::u16string &sourcePath, TImportContext &context)
{
    TSourceDatabase sourceFile(sourcePath, context);
    TSQLite3Database &source = sourceFile.Database();
    context.SetTotal(CountRows(source, {u"Language"}));
    const TAttachedSource attached(dest, sourceFile);
    std::u16string values;
    // The separator goes before each expression but the first, and the order must match the column
    // list of the INSERT OR IGNORE below.
    for (const char16_t *column : {u"Property", u"Lang1", u"Lang2", u"Lang3", u"Lang4", u"Lang5"})
        values += (values.empty() ? u"" : u", ") + StoredText(column);
    // The row-by-row route binds by position: result columns count from 0 and parameters from 1,
    // so Lang5 is column 5 and parameter 6.
    CopyTableEitherWay(
        source, dest, attached, u"Language", u"SELECT Property, Lang1, Lang2, Lang3, Lang4, Lang5 FROM Language",
        u"INSERT INTO Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5) VALUES (?, ?, ?, ?, ?, ?)",
        {u"Language", u"INSERT OR IGNORE INTO Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5)", values,
         StoredText(u"Property")},
        context, [](TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &) {
            // Every value goes across as the bytes SQLite holds, so that nothing
            // is altered by a round trip through decoding.
            for (int column = 0; column < 6; ++column)
                insert.BindUtf8Unowned(column + 1, query.ColumnUtf8(column));
            return true;
        });
    source.Close();
}
}

bool ImportLanguageSettings(const ImportFolders &folders, const THostParts &host)
{
    return RunImportFrame(folders, LanguageSettingsFrame, host, CopyLanguage);
}

// SummaryName cuts the last nine characters, " imported", from the first line, leaving "Language
// settings"; that line must keep this ending.
constinit const TImportKind LanguageSettingsKind{
    &LanguageSettingsFrame, ImportLanguageSettings, u"Language settings imported", u"Language settings NOT imported",
    {u"LanguageCB", u"Language settings (Language.db)", 330},
};
