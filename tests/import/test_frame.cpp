// The frame that every import shares, driven through the language settings
// import and through frames of the test's own.
#include "Imports.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

namespace {
struct TOutcome
{
    bool Result = false;
    QString Error; // the message of an error that escaped, or empty
};

TOutcome Capture(const std::function<bool()> &import)
{
    TOutcome outcome;
    try {
        outcome.Result = import();
    } catch (const EError &error) {
        outcome.Error = error.Message();
    }
    return outcome;
}

const QString LanguageSchema = QStringLiteral(
    "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);");
}

class TestFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<TImportFixture> FFixture;

    QString Source(const QString &name) const { return FFixture->Folders.Source + u'/' + name; }
    QString Dest(const QString &name) const { return FFixture->Folders.Dest + u'/' + name; }
    TOutcome ImportLanguage()
    {
        return Capture([this] { return ImportLanguageSettings(FFixture->Folders, FFixture->Host); });
    }
    void WriteLanguageSource(const QString &rows)
    {
        ExecSql(Source(QStringLiteral("Language.db")), LanguageSchema + rows);
    }

private slots:
    void init()
    {
        FFixture = std::make_unique<TImportFixture>();
    }

    void missingSourceShowsItsMessageAndChangesNothing()
    {
        const TOutcome outcome = ImportLanguage();
        QVERIFY(!outcome.Result);
        QCOMPARE(FFixture->Host.BoxLines(), QStringList{QStringLiteral("Error: Cannot find version 6 language database file:\r")
                                               + Source(QStringLiteral("Language.db"))});
        QVERIFY(QDir(FFixture->Folders.Dest).isEmpty());
    }

    void folderInPlaceOfTheSourceCountsAsMissing()
    {
        QVERIFY(QDir(FFixture->Folders.Source).mkdir(QStringLiteral("Language.db")));
        QVERIFY(!ImportLanguage().Result);
        QCOMPARE(FFixture->Host.Boxes.size(), 1);
        QVERIFY(FFixture->Host.Boxes[0].Text.startsWith(QStringLiteral("Cannot find version 6 language database file:\r")));
    }

    void declinedOverwriteLeavesTheFileUntouched_data()
    {
        QTest::addColumn<TAnswer>("answer");
        QTest::newRow("No") << TAnswer::No;
        QTest::newRow("closed without a button") << TAnswer::Cancel;
    }
    void declinedOverwriteLeavesTheFileUntouched()
    {
        QFETCH(TAnswer, answer);
        WriteLanguageSource(QStringLiteral("INSERT INTO Language VALUES ('New', '', '', '', '', '');"));
        const QByteArray old("an old version-7 file");
        WriteAll(Dest(QStringLiteral("Language.db")), old);
        FFixture->Host.Answers = {answer};
        QVERIFY(!ImportLanguage().Result);
        QCOMPARE(FFixture->Host.BoxLines(),
                 QStringList{QStringLiteral("Warning: WARNING: Language.db database file already exists in destination "
                                            "folder. Do you want to overwrite it?")});
        QCOMPARE(ReadAll(Dest(QStringLiteral("Language.db"))), old);
    }

    void yesRebuildsTheDestination()
    {
        WriteLanguageSource(QStringLiteral("INSERT INTO Language VALUES ('New', 'a', 'b', 'c', 'd', 'e');"));
        const QString dest = Dest(QStringLiteral("Language.db"));
        ExecSql(dest, QStringLiteral("CREATE TABLE Old (X); INSERT INTO Old VALUES (1);"));
        // A journal left beside the old file must not be played back into the new one.
        WriteAll(dest + QStringLiteral("-journal"), QByteArray(4096, '\xd9'));
        FFixture->Host.Answers = {TAnswer::Yes};
        QVERIFY(ImportLanguage().Result);
        QCOMPARE(FFixture->Host.Boxes.size(), 1);
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")),
                 QStringList({QStringLiteral("Language"), QStringLiteral("Meta"),
                              QStringLiteral("sqlite_autoindex_Language_1"), QStringLiteral("sqlite_autoindex_Meta_1")}));
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT * FROM Meta")), QStringList{QStringLiteral("Version|7.00")});
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT * FROM Language")), QStringList{QStringLiteral("New|a|b|c|d|e")});
        QVERIFY(!QFile::exists(dest + QStringLiteral("-journal")));
    }

    void folderInPlaceOfTheDestinationGivesTheCreationError()
    {
        WriteLanguageSource(QString());
        QVERIFY(QDir(FFixture->Folders.Dest).mkdir(QStringLiteral("Language.db")));
        QVERIFY(!ImportLanguage().Result);
        QCOMPARE(FFixture->Host.BoxLines(), QStringList{QStringLiteral("Error: Error creating database file:\r")
                                               + Dest(QStringLiteral("Language.db"))});
    }

    void sourceWithoutTheTableEndsTheRunWithEmptyTables_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("error");
        QTest::newRow("no Language table") << QByteArray("CREATE TABLE Other (X);")
                                           << QStringLiteral("SQLite3 error: no such table: Language");
        QTest::newRow("a column missing")
            << QByteArray("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4);")
            << QStringLiteral("SQLite3 error: no such column: Lang5");
        QTest::newRow("not a database") << QByteArray() << QStringLiteral("SQLite3 error: file is not a database");
    }
    void sourceWithoutTheTableEndsTheRunWithEmptyTables()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, error);
        if (source.isEmpty())
            WriteAll(Source(QStringLiteral("Language.db")), QByteArray("plain text, not SQLite\n").repeated(40));
        else
            ExecSql(Source(QStringLiteral("Language.db")), QString::fromUtf8(source));
        const TOutcome outcome = ImportLanguage();
        QCOMPARE(outcome.Error, error);
        QVERIFY(FFixture->Host.Boxes.isEmpty());
        const QString dest = Dest(QStringLiteral("Language.db"));
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT * FROM Meta")), QStringList{QStringLiteral("Version|7.00")});
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT count(*) FROM Language")), QStringList{QStringLiteral("0")});
    }

    void readErrorInTheMiddleOfTheTableIsNotTakenForItsEnd()
    {
        // 2,000 rows over many pages; one leaf page in the middle is overwritten.
        QString rows;
        for (int i = 0; i < 2000; ++i)
            rows += QStringLiteral("INSERT INTO Language VALUES ('P%1', '%2', '', '', '', '');")
                        .arg(i)
                        .arg(QString(150, u'x'));
        WriteLanguageSource(QStringLiteral("PRAGMA page_size = 4096;") + rows);
        QFile file(Source(QStringLiteral("Language.db")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 60 * 4096);
        QVERIFY(file.seek(40 * 4096));
        file.write(QByteArray(4096, '\xff'));
        file.close();

        const TOutcome outcome = ImportLanguage();
        QCOMPARE(outcome.Error, QStringLiteral("SQLite3 error: database disk image is malformed"));
        // The failed transaction left no rows behind.
        QCOMPARE(QueryRows(Dest(QStringLiteral("Language.db")), QStringLiteral("SELECT count(*) FROM Language")),
                 QStringList{QStringLiteral("0")});
    }

    void refusedInsertsAreSkippedOnlyForConstraints()
    {
        // Each value is inserted in turn; "overflow" makes the insert fail for a
        // reason that is not a constraint.
        WriteAll(Source(QStringLiteral("values.txt")), QByteArray());
        auto frameWith = [](const QStringList &values) {
            return [values](TSQLite3Database &dest, const QString &, TImportCounts &counts) {
                auto insert = dest.Prepare(QStringLiteral("INSERT INTO T (K) VALUES (?)"));
                dest.BeginTransaction();
                for (const QString &value : values) {
                    insert->BindText(1, value);
                    StoreRecord(*insert, counts);
                }
                dest.Commit();
            };
        };
        const TImportFrame frame{
            QStringLiteral("values.txt"), QString(), QStringLiteral("T.db"), QStringLiteral("overwrite?"),
            {QStringLiteral("CREATE TABLE T (K TEXT PRIMARY KEY CHECK (K <> 'checked'))"),
             QStringLiteral("CREATE TRIGGER Overflow BEFORE INSERT ON T WHEN NEW.K = 'overflow' "
                            "BEGIN SELECT abs(-9223372036854775808); END")},
            QStringLiteral("Values")};

        TOutcome outcome = Capture([&] {
            return RunImportFrame(FFixture->Folders, frame, FFixture->Host,
                                  frameWith({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                                             QStringLiteral("checked"), QStringLiteral("c")}));
        });
        QVERIFY(outcome.Result);
        QCOMPARE(QueryRows(Dest(QStringLiteral("T.db")), QStringLiteral("SELECT K FROM T ORDER BY rowid")),
                 QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(FFixture->Host.Counts, QStringList{QStringLiteral("Values: 5 read, 3 stored, 2 skipped")});

        FFixture->Host.Answers = {TAnswer::Yes};
        outcome = Capture([&] {
            return RunImportFrame(FFixture->Folders, frame, FFixture->Host,
                                  frameWith({QStringLiteral("a"), QStringLiteral("overflow"), QStringLiteral("c")}));
        });
        QCOMPARE(outcome.Error, QStringLiteral("SQLite3 error: integer overflow"));
        QCOMPARE(FFixture->Host.Counts.size(), 1); // nothing reported for the import that failed
        QCOMPARE(QueryRows(Dest(QStringLiteral("T.db")), QStringLiteral("SELECT count(*) FROM T")),
                 QStringList{QStringLiteral("0")});
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "test_frame.moc"
