// Faults an operator may meet, each through the command line as a real process on
// real files: whatever goes wrong, every version-6 file stays byte for byte as it
// was, a failed import leaves no rows of its failed transaction, and the operator
// is told what happened.
#include "CliCase.h"
#include "QtTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Drives the command-line program as a separate process and checks what it leaves behind. Each
// test builds its own TFaultCase with version-6 and version-7 folders, sets up one fault in them,
// runs the program and compares its exit status, its output and the destination folder with what
// is expected. Where a test snapshots the version-6 folder, it does so after the fault is in place
// and before the run, because a later snapshot would hide a change made by the program. Qt Test
// calls each private slot, feeding it the rows of the slot with the same name and the ending
// _data. No state passes from one test to the next.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    // A dry run finds what the real run would find before it writes, case for
    // case: each case is run both ways, on two copies of the same folders, and
    // the dry run's exit status, outcome and kinds it would import are the real
    // run's status, outcome and kinds imported.
    void dryRunPredictsTheRealRun_data()
    {
        // The columns must be added before any row, and each row gives its values in this order
        // and with these exact types.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("otherUser"); // run as user 65534, whom the permissions bind
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // a line of the dry run's findings or standard error
        // For locked-dest no branch of the test changes the folder: v7 stays as root made it, and
        // user 65534 may not write there. The mark <v7> stands for the destination path, which is
        // known only once the temporary folder exists.
        QTest::newRow("a version-7 folder this user may not write") << "locked-dest" << true << 1
            << "Error creating database file:\n<v7>/Language.db\nPermission denied.";
        // Status 3 stands for a run that stops before its first import, while the row above gives
        // 1 because there the imports are tried and each fails to create its file.
        QTest::newRow("a version-7 folder whose parent this user may not write") << "locked-parent" << true << 3
            << "The real run would stop before any import: Error creating folder path:";
        QTest::newRow("a version-7 folder that is a file") << "file-dest" << false << 3
            << "it could NOT be created, and the run would stop before any import";
        QTest::newRow("the version-7 server running") << "server" << false << 3
            << "The real run would stop before any import: Version 7 is currently running.";
        QTest::newRow("a ring games file cut off inside a record") << "cut" << false << 5
            << "  warning: The file RingGames.xml ends inside a record (line 4), which was dropped.";
        // In this row and the one above, only one of the three sources is damaged, and the whole
        // run ends with 5, the status of a run that finished with warnings.
        QTest::newRow("a tournaments file that holds no XML") << "no-xml" << false << 5
            << "  warning: The file Tournaments.xml is not empty, but holds no record.";
        QTest::newRow("a disk too small for the new file") << "small-disk" << false << 4
            << "There is not enough free space for the new Language.db";
    }
    void dryRunPredictsTheRealRun()
    {
        QFETCH(QString, setup);
        QFETCH(bool, otherUser);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QStringList wrapper;
        // AsOtherUser fills the wrapper, the command put in front of the program to change its
        // user. The conditions are tested from left to right, so for rows that need no other user
        // the wrapper stays empty and the program runs as the test's own user.
        if (otherUser && ::geteuid() == 0 && !AsOtherUser(wrapper))
            QSKIP("cannot run the program as user 65534 here (setpriv, or the build folder not readable)");
        // Run by an ordinary user, the test would own the folders it makes and could write them,
        // so the two locked cases would not be locked at all.
        if (otherUser && ::geteuid() != 0)
            QSKIP("needs root, to make folders another user may not write");
        // Mounting needs root, and the private mount namespace keeps the small file system out of
        // the rest of the system: it goes away with the process that made it.
        if (setup == u"small-disk") {
            if (::geteuid() != 0 || !CanRun({QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("true")}))
                QSKIP("a small file system needs root and a private mount namespace (unshare -m)");
        }
        // Index 0 is the dry run and index 1 the real run, in all three arrays.
        QJsonObject reports[2];
        QByteArray outputs[2];
        QString roots[2]; // each case's folder, which the messages name
        // Each pass builds a fresh TFaultCase, so the real run cannot be influenced by anything
        // the dry run left behind, and both start from the same files.
        for (const bool dry : {true, false}) {
            TFaultCase fault;
            // 5000 rows with the second argument at 200 make a database of about 1.2 MB, far over
            // the 200 KB of the small file system. The other cases need only a few rows.
            fault.WriteLanguage(setup == u"small-disk" ? 5000 : 3, setup == u"small-disk" ? 200 : 10);
            WriteAll(fault.Source(QStringLiteral("RingGames.xml")),
                     setup == u"cut" ? "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n<RingGame>\n<GameID>2"
                                     : "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n");
            WriteAll(fault.Source(QStringLiteral("Tournaments.xml")),
                     setup == u"no-xml" ? "This is no XML at all.\n"
                                        : "<Tournament>\n<GameID>T</GameID>\n</Tournament>\n");
            // Two of the three destination files exist beforehand and RingGames.db does not, so
            // the prediction has to hold both for replacing a file and for creating one.
            ExecSql(fault.Dest(QStringLiteral("Tournaments.db")), QStringLiteral("CREATE TABLE Old (x);"));
            ExecSql(fault.Dest(QStringLiteral("Language.db")), QStringLiteral("CREATE TABLE Old (x);"));
            // The locked-parent case names a folder v7 that does not exist yet, below a folder
            // root owns, so the program has to create it and cannot. The file-dest case puts a
            // plain file where the folder should be.
            QString dest = fault.Path(QStringLiteral("v7"));
            if (setup == u"locked-parent") {
                dest = fault.Path(QStringLiteral("locked/v7"));
                QDir().mkpath(fault.Path(QStringLiteral("locked")));
            } else if (setup == u"file-dest") {
                dest = fault.Path(QStringLiteral("file"));
                WriteAll(dest, "a file where the folder would be");
            }
            // The command is built from the outside in: first the change of user, if there is one,
            // then the shell that mounts the small disk, then the program with its arguments.
            QStringList command = wrapper;
            // In the shell script $0 is the destination and "$@" is the program with its
            // arguments. The old databases are copied aside before the mount hides them and copied
            // back afterwards, so the program meets them on the small disk too. The final exec
            // replaces the shell, so the exit status is the program's own.
            if (setup == u"small-disk")
                command << QStringLiteral("unshare") << QStringLiteral("-m") << QStringLiteral("sh")
                        << QStringLiteral("-c")
                        << QStringLiteral("cp -a \"$0\" \"$0.old\" && mount -t tmpfs -o size=200k tmpfs \"$0\" && "
                                          "cp -a \"$0.old/.\" \"$0\" && exec \"$@\"")
                        << dest;
            // The report goes to the home folder, which is opened to everyone below, because the
            // program may run as user 65534 and could not write a file in a folder that belongs to
            // root.
            const QString report = fault.Path(QStringLiteral("home/report.json"));
            command << QStringLiteral(CLI_PATH) << QStringLiteral("-y") << QStringLiteral("-s")
                    << fault.Path(QStringLiteral("v6")) << QStringLiteral("-d") << dest << QStringLiteral("-o")
                    << QStringLiteral("language,ring,tournaments") << QStringLiteral("--report") << report;
            // The option -n is the one difference between the two command lines, apart from the
            // temporary folder's name.
            if (dry)
                command << QStringLiteral("-n");
            ::chmod(QFile::encodeName(fault.Path(QStringLiteral("home"))).constData(), 0777);
            // The lock object exists in every case, but only the server case takes the lock. It is
            // declared outside the branch so that it lives until the program has finished.
            TServerLock server(fault.Path(QStringLiteral("run/Dravenholt - Velmora 7.lock")));
            if (setup == u"server")
                QVERIFY(server.Lock());
            QProcess process;
            fault.Start(process, command);
            const TResult result = TFaultCase::Finish(process);
            QCOMPARE(result.ExitCode, exitCode);
            // The report is read before the pass ends, since the TFaultCase that owns the folder
            // is local to the pass.
            reports[dry ? 0 : 1] = QJsonDocument::fromJson(ReadAll(report)).object();
            // The two passes use different temporary folders. Their paths are kept so that both
            // can be replaced by <root> before the messages are compared.
            roots[dry ? 0 : 1] = fault.Path(QString());
            outputs[dry ? 0 : 1] = result.Out + result.Err;
            // Only the dry run is held to the expected text, searched for in standard output and
            // standard error joined together, so the row need not say which of the two carries it.
            if (dry) {
                const QByteArray expected = said.replace(QStringLiteral("<v7>"), dest).toUtf8();
                QVERIFY2(outputs[0].contains(expected), outputs[0].constData());
            }
        }
        const QJsonObject &predicted = reports[0], &real = reports[1];
        QCOMPARE(predicted.value(QStringLiteral("exitStatus")), real.value(QStringLiteral("exitStatus")));
        QCOMPARE(predicted.value(QStringLiteral("outcome")), real.value(QStringLiteral("outcome")));
        const QJsonArray predictedImports = predicted.value(QStringLiteral("imports")).toArray();
        const QJsonArray realImports = real.value(QStringLiteral("imports")).toArray();
        // The real run's list leads and the dry run's entry at the same position is compared with
        // it, so both reports must list the kinds in the same order. If the run stopped before any
        // import and lists none, the status and outcome above carry the comparison.
        for (qsizetype i = 0; i < realImports.size(); ++i) {
            const QJsonObject realImport = realImports.at(i).toObject();
            const QJsonObject predictedImport = predictedImports.at(i).toObject();
            const QString kind = realImport.value(QStringLiteral("kind")).toString();
            // The dry run answers with a true or false value and the real run with a word, so the
            // word is first reduced to whether it is "imported". On a mismatch the kind and both
            // outputs are printed.
            QVERIFY2((realImport.value(QStringLiteral("result")).toString() == u"imported")
                         == predictedImport.value(QStringLiteral("wouldImport")).toBool(),
                     qPrintable(kind + u'\n' + QString::fromUtf8(outputs[0]) + QString::fromUtf8(outputs[1])));
            // A kind not imported for the same reason, told in the same words.
            if (realImport.value(QStringLiteral("result")).toString() == u"not imported")
                QCOMPARE(predictedImport.value(QStringLiteral("message")).toString().replace(roots[0], QStringLiteral("<root>")),
                         realImport.value(QStringLiteral("message")).toString().replace(roots[1], QStringLiteral("<root>")));
        }
    }

    // Makes the destination unwritable in one of two ways: root runs the program as user 65534,
    // who has no write right to root's folder, and an ordinary user takes the write right away
    // from the folder itself.
    void readOnlyDestination()
    {
        TFaultCase fault;
        fault.WriteLanguage(3);
        WriteAll(fault.Source(QStringLiteral("RingGames.xml")), "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n");
        // The sources are made readable to everyone, so that user 65534 gets past reading them and
        // fails where the test wants it to, at creating the new files.
        QFile::setPermissions(fault.Source(QStringLiteral("RingGames.xml")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        QFile::setPermissions(fault.Source(QStringLiteral("Language.db")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        QStringList wrapper;
        if (::geteuid() == 0) {
            // Root ignores permission bits: run as an unprivileged user.
            if (!AsOtherUser(wrapper))
                QSKIP("cannot run the program as user 65534 here (setpriv, or the build folder not readable)");
        } else {
            QFile::setPermissions(fault.Path(QStringLiteral("v7")), QFile::ReadOwner | QFile::ExeOwner);
        }
        // Taken after the permission changes above, so that these do not count as changes made by
        // the program.
        const auto before = fault.SnapshotSource();
        const TResult result = fault.Run(QStringLiteral("language,ring"), wrapper);
        // The write right is given back before the checks, because a failing QCOMPARE leaves the
        // method at once and would leave behind a folder whose contents cannot be removed.
        QFile::setPermissions(fault.Path(QStringLiteral("v7")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Each import says it could not create its file, and the run goes on.
        QCOMPARE(result.Err, (QStringLiteral("Error creating database file:\n%1\nPermission denied.\n"
                                             "Error creating database file:\n%2\nPermission denied.\n")
                                  .arg(fault.Dest(QStringLiteral("Language.db")), fault.Dest(QStringLiteral("RingGames.db"))))
                                 .toUtf8());
        QCOMPARE(result.Out, QByteArray("Language settings NOT imported\nRing game settings NOT found/imported\n"));
        // Status 1 means that the run reached its end although files could not be created; the dry
        // run test expects the same for its locked-dest row.
        QCOMPARE(result.ExitCode, 1);
        QCOMPARE(fault.SnapshotSource(), before);
    }

    // A version-6 database that can be read only by changing it, in a folder
    // that cannot be written (a read-only mount, a disc, a snapshot): a log
    // whose index cannot be made there, or a transaction never finished. It is
    // imported from a private copy beside the destination, with a warning; the
    // version-6 files stay as they were and the copy goes.
    void unsettledSourceInReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("log");
        QTest::newRow("log to recover") << true;
        QTest::newRow("transaction never finished") << false;
    }
    void unsettledSourceInReadOnlyFolder()
    {
        QFETCH(bool, log);
        TFaultCase fault;
        // The database is built outside the version-6 folder and copied in, so that the folder
        // receives just the database and the one side file the case is about, without the index
        // file SQLite keeps next to a log.
        const QString live = fault.Path(QStringLiteral("live.db"));
        const QString source = fault.Source(QStringLiteral("Language.db"));
        // 2000 rows whose Lang1 is the number in their Property.
        const char *const Rows = "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                                 "INSERT INTO Language SELECT 'P' || i, i, '', '', '', '' FROM c;";
        QString warning;
        if (log) {
            // Every row is in the log.
            ExecSql(live, QStringLiteral("PRAGMA journal_mode = WAL;") + LanguageSchema);
            // SQLite normally moves the log into the database and deletes it when the last
            // connection closes. The setting no_ckpt_on_close turns that off, so the 2000 rows
            // stay in the -wal file after this process ends.
            QProcess writer;
            writer.start(QStringLiteral("sqlite3"), {live, QStringLiteral(".dbconfig no_ckpt_on_close on"),
                                                     QString::fromLatin1(Rows)});
            QVERIFY(writer.waitForFinished() && writer.exitCode() == 0);
            warning = QStringLiteral("Language.db keeps data in its log (Language.db-wal), which could not be read "
                                     "where it lies; it was imported with that data from a private copy.");
        } else {
            // A transaction that changed every row, never finished: a process
            // killed in the middle of it leaves its journal behind.
            ExecSql(live, LanguageSchema + QString::fromLatin1(Rows));
            // The update sets Lang1 to a word in every row, so a copy read without undoing the
            // transaction would fail the row check at the end.
            QVERIFY(LeaveUnfinishedTransaction(live, QStringLiteral("UPDATE Language SET Lang1 = 'changed'")));
            QFile::copy(live, source);
            // SQLite finds a journal by its name, the database's name followed by -journal, so the
            // copy has to be renamed along with the database. Without it the half-done change
            // would look like settled data.
            QFile::copy(live + QStringLiteral("-journal"), source + QStringLiteral("-journal"));
            warning = QStringLiteral("Language.db held a transaction that was never finished; it was imported as it "
                                     "stood before that transaction.");
        }
        if (log) {
            // The database file alone has the table but none of the 2000 rows, so an import that
            // overlooked the log would finish with an empty table.
            QFile::copy(live, source);
            QFile::copy(live + QStringLiteral("-wal"), source + QStringLiteral("-wal"));
        }
        // The files are made read-only first and the folder after them. With the folder closed as
        // well, SQLite can create neither the index of the log nor roll the journal back, which
        // forces the import to work from a copy. The destination is opened to everyone, since the
        // copy and the new file are made there.
        for (const QString &name : FolderEntries(fault.Path(QStringLiteral("v6"))))
            ::chmod(QFile::encodeName(fault.Source(name)).constData(), 0444);
        ::chmod(QFile::encodeName(fault.Path(QStringLiteral("v6"))).constData(), 0555);
        ::chmod(QFile::encodeName(fault.Path(QStringLiteral("v7"))).constData(), 0777);
        QStringList wrapper;
        // Root may write a folder whatever its rights: run as another user.
        if (::geteuid() == 0 && !AsOtherUser(wrapper))
            QSKIP("cannot run the program as user 65534 here (setpriv, or the build folder not readable)");
        // The snapshot includes the -wal or -journal file, so using up or deleting that file would
        // count as a change too.
        const auto before = fault.SnapshotSource();
        const TResult result = fault.Run(QStringLiteral("language"), wrapper);
        ::chmod(QFile::encodeName(fault.Path(QStringLiteral("v6"))).constData(), 0755);

        QCOMPARE(result.ExitCode, 5); // imported, with the warning below
        QCOMPARE(result.Out, QByteArray("Language settings imported\n"));
        // The expected text is searched for rather than compared as a whole, so other lines on
        // standard error do not matter here.
        QVERIFY2(result.Err.contains((QStringLiteral("Warning: Language settings: ") + warning
                                      + QStringLiteral(" The version-6 files were not changed.\n"))
                                         .toUtf8()),
                 result.Err.constData());
        // The sum counts the rows whose Lang1 is still the number in their Property, such as 17
        // for P17. It must reach all 2000: missing log rows would lower the count, and changed
        // rows would lower the sum.
        QCOMPARE(QueryRows(fault.Dest(QStringLiteral("Language.db")),
                           QStringLiteral("SELECT count(*), sum(Lang1 = substr(Property, 2)) FROM Language")),
                 QStringList{QStringLiteral("2000|2000")});
        // With one entry in the folder, the private copy is gone, and so are any side files of the
        // copy and of the new database.
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList{QStringLiteral("Language.db")});
        QCOMPARE(fault.SnapshotSource(), before);
    }

    // Killed while it reads a private copy of its source, a run leaves the copy
    // behind; the next run clears it and imports.
    void killedWhileReadingACopy()
    {
        TFaultCase fault;
        // With 400000 rows the run lasts long enough to be caught while it is still at work.
        fault.WriteLanguage(400000);
        const QString source = fault.Source(QStringLiteral("Language.db"));
        // A transaction never finished, of a few thousand rows.
        QVERIFY(LeaveUnfinishedTransaction(source, QStringLiteral("UPDATE Language SET Lang2 = 'x' WHERE rowid <= 5000")));
        const auto before = fault.SnapshotSource();
        QProcess process;
        fault.Start(process, fault.Cli(QStringLiteral("language")));
        // Only the beginning of the copy's name is fixed, so the test waits for a file that starts
        // with it.
        const QString copy = QStringLiteral("Language.db.v6-copy-");
        fault.WaitForMade(copy, process);
        // On Unix this sends SIGKILL, which a process cannot catch, so the program gets no chance
        // to remove its copy.
        process.kill();
        QVERIFY(process.waitForFinished());
        // Makes sure the kill left exactly one copy behind. Without it, the check further down
        // that the next run clears it would prove nothing.
        QCOMPARE(fault.Made(copy).size(), 1);

        const TResult result = fault.Run(QStringLiteral("language"));
        QCOMPARE(result.ExitCode, 5); // read from a private copy, which it says
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList{QStringLiteral("Language.db")});
        // The unfinished update had set Lang2 to x in the first 5000 rows. If it had been taken as
        // data, the sum would be 395000 instead of 400000.
        QCOMPARE(QueryRows(fault.Dest(QStringLiteral("Language.db")),
                           QStringLiteral("SELECT count(*), sum(Lang2 = '') FROM Language")),
                 QStringList{QStringLiteral("400000|400000")});
        QCOMPARE(fault.SnapshotSource(), before);
    }

    // A version-7 file whose newest rows are only in its log (its server
    // stopped abruptly), replaced by a run that is stopped dead at each step of
    // the replacement: the name holds, at every stop, the whole old database
    // (every row, wherever SQLite keeps it) or the whole new one. The next run
    // finishes the job; a next run that keeps the file keeps every row of it,
    // including one its server wrote after the stop.
    void replacementStoppedDead_data()
    {
        // The step is the name handed to the program as its stopping point, and the second column
        // says whether the destination's name already holds the new database at that point.
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("replaced");
        // The rows follow the order of the replacement. The first three stops come before the new
        // file takes the name, so the old rows must still be found; only at the last one is the
        // new database in place.
        QTest::newRow("old file settled") << QStringLiteral("settled") << false;
        QTest::newRow("old journals moved aside") << QStringLiteral("moved-aside") << false;
        QTest::newRow("new file synced") << QStringLiteral("synced") << false;
        QTest::newRow("new file in place") << QStringLiteral("replaced") << true;
    }
    void replacementStoppedDead()
    {
        QFETCH(QString, step);
        QFETCH(bool, replaced);
        TFaultCase fault;
        fault.WriteLanguage(3);
        const QString dest = fault.Dest(QStringLiteral("Language.db"));
        // Row 1 is written by a connection that closes normally and ends up in the database file.
        // Row 2 is then added by a process that leaves the log as it is, so it exists in the log
        // alone.
        ExecSql(dest, QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE Old (X); INSERT INTO Old VALUES (1);"));
        QProcess server;
        server.start(QStringLiteral("sqlite3"), {dest, QStringLiteral(".dbconfig no_ckpt_on_close on"),
                                                 QStringLiteral("INSERT INTO Old VALUES (2);")});
        QVERIFY(server.waitForFinished() && server.exitCode() == 0);
        // Guards the setup: with an empty log, row 2 would already be in the database file and the
        // test would not cover what it is meant to.
        QVERIFY(QFileInfo(dest + QStringLiteral("-wal")).size() > 0);
        const QString oldRows = QStringLiteral("SELECT group_concat(X) FROM Old");
        QCOMPARE(QueryRows(dest, oldRows), QStringList{QStringLiteral("1,2")});
        const QString newRows = QStringLiteral("SELECT count(*) FROM Language");

        QProcess stopped;
        // The variable is set just before the start and removed just after it, so that this one
        // process inherits it. If it stayed set, the later runs of this test would stop as well.
        qputenv("VELMORA_TEST_STOP_AT", step.toUtf8());
        fault.Start(stopped, fault.Cli(QStringLiteral("language")));
        qunsetenv("VELMORA_TEST_STOP_AT");
        QVERIFY(stopped.waitForFinished());
        // Status 99 shows that the program really halted at the named step, and neither ran to its
        // end nor failed for another reason.
        QCOMPARE(stopped.exitCode(), 99);
        if (replaced) {
            QCOMPARE(QueryRows(dest, newRows), QStringList{QStringLiteral("3")});
        } else {
            // Reading both rows here proves that row 2 survived the stop, whether it had been
            // moved into the database by then or still depended on a log that had to be found.
            QCOMPARE(QueryRows(dest, oldRows), QStringList{QStringLiteral("1,2")});
            // Its server writes to it again, then a run keeps it.
            ExecSql(dest, QStringLiteral("INSERT INTO Old VALUES (3);"));
            // This command is written out in full to leave out -y. Without that option the run
            // does not replace the file that exists, which the unchanged old rows below confirm.
            QProcess kept;
            fault.Start(kept, {QStringLiteral(CLI_PATH), QStringLiteral("-s"), fault.Path(QStringLiteral("v6")),
                               QStringLiteral("-d"), fault.Path(QStringLiteral("v7")), QStringLiteral("-o"),
                               QStringLiteral("language")});
            QVERIFY(kept.waitForFinished());
            QCOMPARE(QueryRows(dest, oldRows), QStringList{QStringLiteral("1,2,3")});
            // The rows alone could look right in a damaged file, for instance if a log left over
            // from before the stop were applied to a database that had since changed.
            QCOMPARE(QueryRows(dest, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        }
        // The final run has no stopping point and must replace the old database in full, whatever
        // the stopped run left in the folder.
        const TResult result = fault.Run(QStringLiteral("language"));
        QCOMPARE(result.ExitCode, 0);
        QCOMPARE(QueryRows(dest, newRows), QStringList{QStringLiteral("3")});
        // Rules out leftovers from any step: the half-built new file, journals moved aside, and
        // side files that SQLite could later take for those of the new database.
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList{QStringLiteral("Language.db")});
    }

    // A replaced file keeps its owner and rights: a file of passwords that only
    // its server's user may read stays so. A run that may not give the file
    // back to that user still keeps its rights, and says whose it was.
    void replacedFileKeepsOwnerAndRights_data()
    {
        QTest::addColumn<bool>("asRoot");
        QTest::newRow("by root") << true;
        QTest::newRow("by another user") << false;
    }
    void replacedFileKeepsOwnerAndRights()
    {
        QFETCH(bool, asRoot);
        // Giving a file to another user is reserved for root, and one of the two rows also needs
        // root in order to become user 65534.
        if (::geteuid() != 0)
            QSKIP("needs root, to give files to another user");
        TFaultCase fault;
        // The source needs all of these tables even when they are empty; brokenDatabaseSources
        // shows an import of accounts failing when House is missing.
        ExecSql(fault.Source(QStringLiteral("Accounts.db")),
                QStringLiteral("CREATE TABLE House (Name, Value); CREATE TABLE Admin (Name, Value);"
                               "CREATE TABLE Players (Player, PasswordHash); INSERT INTO Players VALUES ('a', 'h');"));
        const QString dest = fault.Dest(QStringLiteral("Accounts.db"));
        ExecSql(dest, QStringLiteral("CREATE TABLE Old (X);"));
        // The old file is the other user's (65534) when root runs the import, and
        // root's when that user does.
        const uid_t owner = asRoot ? 65534 : 0;
        // User and group get the same number, so one value serves both checks below. The call is
        // tested for success because the whole case rests on it.
        QVERIFY(::chown(QFile::encodeName(dest).constData(), owner, owner) == 0);
        // With 0600 the file is closed to everyone but its owner. A new file made with ordinary
        // default rights would differ from this, so the check below can tell whether the rights
        // were carried over.
        QVERIFY(::chmod(QFile::encodeName(dest).constData(), 0600) == 0);
        ::chmod(QFile::encodeName(fault.Path(QStringLiteral("v7"))).constData(), 0777);
        // Opening v7 to everyone lets user 65534 put a new file in the place of root's: replacing
        // a name needs rights to the folder, not to the old file.
        QStringList wrapper;
        if (!asRoot && !AsOtherUser(wrapper))
            QSKIP("cannot run the program as user 65534 here (setpriv, or the build folder not readable)");
        const TResult result = fault.Run(QStringLiteral("accounts"), wrapper);
        // Run by another user, the import warns that the file is no longer root's.
        QCOMPARE(result.ExitCode, asRoot ? 0 : 5);
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(dest).constData(), &info) == 0);
        // The mask 07777 removes the file type, which st_mode also carries, and keeps the
        // permission bits.
        QCOMPARE(int(info.st_mode & 07777), 0600);
        // The owner is 65534 in both cases, for different reasons: root gives the file back to the
        // user who had it, while user 65534 cannot give it to root and keeps it as its own.
        QCOMPARE(int(info.st_uid), asRoot ? 65534 : 65534);
        if (asRoot) {
            QCOMPARE(int(info.st_gid), 65534);
            QVERIFY2(!result.Err.contains("Warning: Accounts:"), result.Err.constData());
        } else {
            // The warning gives user names rather than numbers, so this expects user 0 to be
            // called root and user 65534 to be called nobody on the machine.
            QVERIFY2(result.Err.contains("Warning: Accounts: The version 7 file Accounts.db belonged to root; its new "
                                         "file belongs to nobody, who ran the import, with the same rights. Give it "
                                         "back to root if the version 7 server runs as that user.\n"),
                     result.Err.constData());
        }
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList{QStringLiteral("Accounts.db")});
    }

    // A version-7 file kept elsewhere through a link: the file the link names
    // is replaced, and the link stays. A link to a file of the version-6 folder
    // is refused before anything is written.
    void destinationThatIsALink_data()
    {
        QTest::addColumn<bool>("intoSource");
        QTest::newRow("a file elsewhere") << false;
        QTest::newRow("a version-6 file") << true;
    }
    void destinationThatIsALink()
    {
        QFETCH(bool, intoSource);
        TFaultCase fault;
        fault.WriteLanguage(3);
        QDir().mkpath(fault.Path(QStringLiteral("elsewhere")));
        // The link leads either to the very file the import reads or to a file in a third folder
        // that belongs to neither version.
        const QString target = intoSource ? fault.Source(QStringLiteral("Language.db"))
                                          : fault.Path(QStringLiteral("elsewhere/Language.db"));
        // Only the outside file needs an old database to replace. In the other case the target is
        // the source written above, which must not be touched.
        if (!intoSource)
            ExecSql(target, QStringLiteral("CREATE TABLE Old (X);"));
        const QString link = fault.Dest(QStringLiteral("Language.db"));
        QVERIFY(QFile::link(target, link));
        const auto before = fault.SnapshotSource();
        const TResult result = fault.Run(QStringLiteral("language"));
        // Renaming a new file onto the link's own name would replace the link with a plain file.
        // The target being unchanged shows that the program followed the link first.
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList{QStringLiteral("Language.db")});
        QCOMPARE(fault.SnapshotSource(), before);
        if (intoSource) {
            // The refusal counts as a file that could not be created, which gives status 1 and not
            // the 3 of a run that stops before it begins.
            QCOMPARE(result.ExitCode, 1);
            QCOMPARE(result.Err, QStringLiteral("Error creating database file:\n%1\nIt is a link to a file of "
                                                "the version 6 data folder, which is only ever read.\n")
                                     .arg(link)
                                     .toUtf8());
            // The remaining checks expect a successful import, which the refused case does not
            // have.
            return;
        }
        QCOMPARE(result.ExitCode, 0);
        // The new rows are read through the link, so this covers both the link and the file it
        // leads to.
        QCOMPARE(QueryRows(link, QStringLiteral("SELECT count(*) FROM Language")), QStringList{QStringLiteral("3")});
        // The new database has to be finished without leaving any working file beside the target.
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("elsewhere"))), QStringList{QStringLiteral("Language.db")});
    }

    // Stopped by a signal in the middle of an import: the imports before it
    // stand, the one under way is dropped, and its old file stays as it was. The
    // report is written all the same, and says so.
    void signalsStopTheRun_data()
    {
        QTest::addColumn<int>("signal");
        // The signal constants are turned into int because the column was declared with that type.
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsStopTheRun()
    {
        QFETCH(int, signal);
        TFaultCase fault;
        // Language is the large import, so that the signal arrives while it is being built. System
        // has a single row and is done before it.
        fault.WriteLanguage(400000);
        ExecSql(fault.Source(QStringLiteral("System.db")),
                QStringLiteral("CREATE TABLE Settings (Property, Value); INSERT INTO Settings VALUES ('A', 'B');"));
        ExecSql(fault.Dest(QStringLiteral("Language.db")), QStringLiteral("CREATE TABLE Old (X);"));
        // The old file is kept as raw bytes, since a check of its rows would miss a change that
        // leaves the rows equal.
        const QByteArray old = ReadAll(fault.Dest(QStringLiteral("Language.db")));
        const auto before = fault.SnapshotSource();

        QProcess process;
        const QString report = fault.Path(QStringLiteral("report.json"));
        fault.Start(process, fault.Cli(QStringLiteral("system,language")) << QStringLiteral("--report") << report);
        // Returns once the new Language.db is being built. Sent earlier, the signal could arrive
        // during the system import and the report would look different.
        QVERIFY(fault.WaitForBuilding(QStringLiteral("Language.db"), process));
        ::kill(pid_t(process.processId()), signal);
        const TResult result = TFaultCase::Finish(process);
        const QJsonObject json = QJsonDocument::fromJson(ReadAll(report)).object();
        // An empty string means that the report matches its schema, so an interrupted run has to
        // write a complete report too.
        QCOMPARE(ReportSchemaMismatch(ReadAll(report)), QString());
        QCOMPARE(json.value(QStringLiteral("outcome")).toString(), QStringLiteral("interrupted"));
        const QJsonArray imports = json.value(QStringLiteral("imports")).toArray();
        // The imports stand in the order they ran, system first, so the finished one is at
        // position 0 and the stopped one at position 1.
        QCOMPARE(imports.at(0).toObject().value(QStringLiteral("result")).toString(), QStringLiteral("imported"));
        QCOMPARE(imports.at(1).toObject().value(QStringLiteral("result")).toString(), QStringLiteral("stopped"));
        // A stopped import has no final number of records read, so the report has to leave the
        // field out instead of giving a partial count.
        QVERIFY(!imports.at(1).toObject().contains(QStringLiteral("read")));

        // Follows the shell's convention for a process ended by a signal: 130 for SIGINT (2), 143
        // for SIGTERM (15) and 129 for SIGHUP (1).
        QCOMPARE(result.ExitCode, 128 + signal);
        QCOMPARE(result.Out, QByteArray("System settings imported\n"
                                        "Language settings stopped: its version 7 file Language.db was left as it was\n"
                                        "The import was stopped by the operator.\n"));
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))),
                 QStringList({QStringLiteral("Language.db"), QStringLiteral("System.db")}));
        QCOMPARE(ReadAll(fault.Dest(QStringLiteral("Language.db"))), old);
        QCOMPARE(fault.SnapshotSource(), before);
    }

    // Killed outright in the middle of an import, the run leaves the old file as
    // it was; the next run clears what was left and finishes the job.
    void killedRunIsFinishedByTheNextOne()
    {
        TFaultCase fault;
        fault.WriteLanguage(400000);
        ExecSql(fault.Dest(QStringLiteral("Language.db")), QStringLiteral("CREATE TABLE Old (X);"));
        const QByteArray old = ReadAll(fault.Dest(QStringLiteral("Language.db")));

        // The report of the killed run would have replaced an earlier one only
        // once complete.
        const QString report = fault.Path(QStringLiteral("report.json"));
        // The text is deliberately not JSON, so that it cannot be confused with anything the
        // program writes.
        WriteAll(report, "an earlier report");
        QProcess process;
        fault.Start(process, fault.Cli(QStringLiteral("language")) << QStringLiteral("--report") << report);
        QVERIFY(fault.WaitForBuilding(QStringLiteral("Language.db"), process));
        ::usleep(100000);
        // The short wait before this lets the run get further into building the new file, so the
        // kill falls in the middle of its work and not right at its start.
        process.kill();
        QVERIFY(process.waitForFinished());
        QCOMPARE(ReadAll(fault.Dest(QStringLiteral("Language.db"))), old);
        // Had the program opened the report for writing at its start, the earlier text would be
        // gone by now.
        QCOMPARE(ReadAll(report), QByteArray("an earlier report"));

        const TResult result = fault.Run(QStringLiteral("language"));
        QCOMPARE(result.ExitCode, 0);
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList{QStringLiteral("Language.db")});
        // All 400000 rows must be there, which shows that the second run started afresh and did
        // not take the killed run's partial file as finished.
        QCOMPARE(QueryRows(fault.Dest(QStringLiteral("Language.db")), QStringLiteral("SELECT count(*) FROM Language")),
                 QStringList{QStringLiteral("400000")});
    }

    // Two runs into one destination, from the window or the command line, started
    // together: one of them may be refused, but whatever the timing, every file
    // in the destination is whole and nothing else is left there.
    void concurrentRunsIntoOneDestination()
    {
        TFaultCase fault;
        fault.WriteLanguage(100000);
        WriteAll(fault.Source(QStringLiteral("RingGames.xml")), "<RingGame>\n<GameID>1</GameID>\n</RingGame>\n");
        // The whole message is compared, so a run turned away must have failed for this one reason
        // and not through a database error.
        const QByteArray refused = QStringLiteral("Error: Another import into this version 7 data folder is running:\n"
                                                  "%1\n").arg(fault.Path(QStringLiteral("v7"))).toUtf8();
        // The folder is kept between rounds: the first round creates the files and the later ones
        // replace them, so both ways are tried with two runs at once.
        for (int round = 0; round < 4; ++round) {
            QProcess first, second;
            fault.Start(first, fault.Cli(QStringLiteral("language,ring")));
            fault.Start(second, fault.Cli(QStringLiteral("language,ring")));
            // Both processes are already running when the first one is waited for, so waiting for
            // them in turn does not keep them apart.
            const TResult results[] = {TFaultCase::Finish(first), TFaultCase::Finish(second)};
            int imported = 0;
            for (const TResult &result : results) {
                // Two results are allowed: a full import, or a refusal with status 3. Any other
                // status fails in the branch below.
                if (result.ExitCode == 0) {
                    ++imported;
                    QCOMPARE(result.Out, QByteArray("Language settings imported\nRing game settings imported\n"));
                } else {
                    QCOMPARE(result.ExitCode, 3);
                    QCOMPARE(result.Err, refused);
                }
            }
            // Both runs may succeed when one has finished before the other looks for it, so the
            // count may be 1 or 2. Two refusals would mean that nobody did the work.
            QVERIFY(imported >= 1);
            QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))),
                     QStringList({QStringLiteral("Language.db"), QStringLiteral("RingGames.db")}));
            QCOMPARE(QueryRows(fault.Dest(QStringLiteral("Language.db")), QStringLiteral("SELECT count(*) FROM Language")),
                     QStringList{QStringLiteral("100000")});
            // The single record appears as its number and its fields as JSON, so a partly written
            // or doubled record would show here.
            QCOMPARE(GamesRows(fault.Dest(QStringLiteral("RingGames.db"))), QStringList{"1|{\"GameID\":\"1\"}"});
        }
    }

    // A folder argument holding bytes that are not UTF-8 is a usage error; nothing
    // is created under any name.
    void folderArgumentThatIsNotUtf8()
    {
        TFaultCase fault;
        fault.WriteLanguage(3);
        QProcess process;
        // The shell is used because a QString holds characters, not loose bytes, and could not
        // carry this name unchanged. Its printf turns octal 351 into the one byte E9, which opens
        // a UTF-8 sequence that nothing continues. $0 is the program, $1 the version-6 folder and
        // $2 the version-7 folder.
        fault.Start(process, {QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("exec \"$0\" -y -s \"$1\" -d \"$(printf '%s/new-\\351' \"$2\")\" -o language"),
                              QStringLiteral(CLI_PATH), fault.Path(QStringLiteral("v6")), fault.Path(QStringLiteral("v7"))});
        const TResult result = TFaultCase::Finish(process);
        QCOMPARE(result.ExitCode, 2);
        // The program has to show the bad byte as the four characters \xE9, so that the message
        // itself is valid text.
        QCOMPARE(result.Err, QStringLiteral("Error: Data folder path is not valid UTF-8 text:\n%1/new-\\xE9\n")
                                 .arg(fault.Path(QStringLiteral("v7")))
                                 .toUtf8());
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList());
    }

    // Puts a file system that is too small over the destination, so that writing the new database
    // fails partway through.
    void diskFullDuringTheCopy()
    {
        if (::geteuid() != 0 || !CanRun({QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("true")}))
            QSKIP("a small file system needs root and a private mount namespace (unshare -m); not available here");
        TFaultCase fault;
        fault.WriteLanguage(5000, 200); // about 1.2 MB, on a file system of 200 KB
        const auto before = fault.SnapshotSource();
        const QString dest = fault.Path(QStringLiteral("v7"));
        // The small file system can be seen only inside the private mount namespace and is gone
        // once that ends. The last argument therefore lists the destination from within and sends
        // the list to standard error, where a leftover file would break the exact comparison
        // below.
        const TResult result = fault.Run(
            QStringLiteral("language"),
            {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs -o size=200k tmpfs \"$0\" && exec \"$@\""), dest},
            QStringLiteral("ls -A '%1' >&2").arg(dest));
        // The run ends with the database's message; no summary claims the import, and
        // nothing of the new file is left behind.
        QCOMPARE(result.Out, QByteArray("Language settings failed: its version 7 file Language.db was not created\n"));
        QCOMPARE(result.Err, QStringLiteral("Error: SQLite3 error: database or disk is full.\n"
                                            "While importing Language settings from:\n%1\n")
                                 .arg(fault.Source(QStringLiteral("Language.db")))
                                 .toUtf8());
        // Status 4 marks an import that failed with an error, as for the locked and damaged
        // sources in the tests that follow.
        QCOMPARE(result.ExitCode, 4);
        QCOMPARE(fault.SnapshotSource(), before);
    }

    // A second SQLite process holds an exclusive lock on the source for the whole run, so the
    // program can open the file but cannot read it.
    void sourceLockedByAnotherProcess()
    {
        TFaultCase fault;
        fault.WriteLanguage(10);
        const auto before = fault.SnapshotSource();
        QProcess holder;
        holder.start(QStringLiteral("sqlite3"), {fault.Source(QStringLiteral("Language.db"))});
        QVERIFY(holder.waitForStarted());
        // The word is printed only after BEGIN EXCLUSIVE has been carried out, so reading it back
        // proves that the lock is held before the program starts. Waiting for a fixed time would
        // leave that to chance.
        holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));

        const TResult result = fault.Run(QStringLiteral("language"));
        QCOMPARE(result.Err, QStringLiteral("Error: SQLite3 error: database is locked.\n"
                                            "While importing Language settings from:\n%1\n")
                                 .arg(fault.Source(QStringLiteral("Language.db")))
                                 .toUtf8());
        QCOMPARE(result.Out, QByteArray("Language settings failed: its version 7 file Language.db was not created\n"));
        QCOMPARE(result.ExitCode, 4);
        // The lock must be met without leaving even an empty or half-made database in the
        // destination.
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList());

        // The holder gives up its transaction without a change, so the source can be compared once
        // the holder has gone.
        holder.write("ROLLBACK;\n.quit\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(fault.SnapshotSource(), before);
    }

    void brokenDatabaseSources_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // for Language.db: a page of it overwritten instead
        QTest::addColumn<QByteArray>("error"); // followed by the import and its source
        // The content is left empty because the test builds a real database for this row and
        // damages it afterwards.
        QTest::newRow("corrupt page in the middle of the table")
            << "language" << "Language.db" << QByteArray()
            << QByteArray("Error: SQLite3 error: database disk image is malformed.\n"
                          "While importing Language settings from:\n");
        // The 19 bytes repeated 100 times give 1900, well past the 100 bytes of an SQLite header,
        // so the file is refused for what it holds and not for being too short.
        QTest::newRow("not a database") << "system" << "System.db" << QByteArray("<System>\n</System>\n").repeated(100)
                                        << QByteArray("Error: SQLite3 error: file is not a database.\n"
                                                      "While importing System settings from:\n");
        // SQLite opens a file of no length without complaint, so the error comes later, when the
        // import asks for the first table it needs.
        QTest::newRow("empty file, which SQLite takes as an empty database")
            << "accounts" << "Accounts.db" << QByteArray()
            << QByteArray("Error: SQLite3 error: no such table: House.\nWhile importing Accounts from:\n");
    }
    void brokenDatabaseSources()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, error);
        TFaultCase fault;
        if (file == u"Language.db") {
            fault.WriteLanguage(3000, 150);
            QFile database(fault.Source(file));
            // The size is checked first: more than 60 pages of 4096 bytes is over 245760 bytes, so
            // the page overwritten at offset 163840 lies inside the existing file. Writing beyond
            // the end would lengthen the file and not damage it.
            QVERIFY(database.open(QIODevice::ReadWrite) && database.size() > 60 * 4096);
            QVERIFY(database.seek(40 * 4096));
            // A table page begins with a byte that names its kind, and EE is none of the values
            // SQLite knows. The header and the early pages stay intact, so the file opens normally
            // and the error appears only when reading gets this far.
            database.write(QByteArray(4096, '\xee'));
        } else {
            WriteAll(fault.Source(file), content);
        }
        // The database file object has gone out of scope by now, which closes it and writes out
        // its buffer, so the snapshot sees the damage on disk.
        const auto before = fault.SnapshotSource();
        const TResult result = fault.Run(kinds);
        QCOMPARE(result.Err, error + QFile::encodeName(fault.Source(file)) + '\n');
        // The notes are the one kind whose new file has another name, PlayerData.db for
        // PlayerNotes.db. The other names pass through the replacement unchanged.
        QVERIFY2(result.Out.endsWith(" failed: its version 7 file " + QFile::encodeName(file).replace("PlayerNotes", "PlayerData")
                                     + " was not created\n"),
                 result.Out.constData());
        QCOMPARE(result.ExitCode, 4);
        QCOMPARE(fault.SnapshotSource(), before);
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList());
    }

    void damagedXmlFiles_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QStringList>("rows");
        const QByteArray records("<RingGames>\r\n<RingGame>\r\n<GameID>1</GameID>\r\n</RingGame>\r\n<RingGame>\r\n"
                                 "<GameID>2</GameID>\r\n<Name>cut h");
        // The record cut off is read, left out, and told of twice: as a warning
        // and among the skips.
        QTest::newRow("cut in the middle of a record")
            << records << 5
            << QByteArray("Warning: Ring games: The file RingGames.xml ends inside a record (line 5), which was "
                          "dropped.\n"
                          "Ring games: 2 read, 1 stored, 1 skipped (cut off by the end of the file) (use --report "
                          "FILE to list them)\n")
            << QStringList{"1|{\"GameID\":\"1\"}"};
        // C3 announces a character of two bytes and the file ends before the second. With the
        // UTF-8 mark in front the file is held to that encoding, so the import fails as a whole,
        // although the first record is complete.
        QTest::newRow("UTF-8 cut in the middle of a character")
            << QByteArray("\xEF\xBB\xBF") + records + "\xC3" << 4
            << QByteArray("Error: Cannot read file \"<v6>/RingGames.xml\". It is not valid UTF-8 text.\n"
                          "While importing Ring games from:\n<v6>/RingGames.xml\n")
            << QStringList();
        // E9 is a letter in Latin-1, but in UTF-8 it opens a character of three bytes, and the <
        // that follows cannot continue it.
        QTest::newRow("UTF-8 mark, then bytes of another encoding")
            << QByteArray("\xEF\xBB\xBF<RingGame>\n<N>caf\xE9</N>\n</RingGame>\n") << 4
            << QByteArray("Error: Cannot read file \"<v6>/RingGames.xml\". It is not valid UTF-8 text.\n"
                          "While importing Ring games from:\n<v6>/RingGames.xml\n")
            << QStringList();
        // Spreads plain ASCII text over two bytes a character, with the zero byte after the letter
        // for little endian and before it for big endian: A becomes 41 00 or 00 41.
        const auto utf16 = [](const char *text, bool littleEndian) {
            QByteArray bytes;
            for (const char *c = text; *c; ++c)
                bytes += littleEndian ? QByteArray(1, *c) + '\0' : QByteArray(1, '\0') + *c;
            return bytes;
        };
        // The lone newline byte at the end is half a character and is ignored. The record has no
        // fields, which is allowed: it is stored with an empty number and an empty JSON object.
        QTest::newRow("UTF-16 LE mark, then an odd number of bytes")
            << QByteArray("\xFF\xFE") + utf16("<RingGame>\n</RingGame>", true) + "\n" << 0
            << QByteArray("Ring games: 1 read, 1 stored, 0 skipped\n") << QStringList{"|{}"};
        // D801 is the first half of a surrogate pair, but the next unit is 003C, the < of the
        // closing tag. The half is read as the replacement character U+FFFD, and the record is
        // kept.
        QTest::newRow("UTF-16 BE mark, then a lone surrogate")
            << QByteArray("\xFE\xFF") + utf16("<RingGame>\n<N>", false) + "\xD8\x01" + utf16("</N>\n</RingGame>", false)
            << 0 << QByteArray("Ring games: 1 read, 1 stored, 0 skipped\n")
            << QStringList{QString::fromUtf16(u"|{\"N\":\"\uFFFD\"}")};
        // The length 8 is given because the text contains zero bytes, and the array would
        // otherwise end at the first one. The four opening bytes are also the UTF-32 little-endian
        // mark; read either way, the rest makes no record, only a warning.
        QTest::newRow("FF FE 00 00") << QByteArray("\xFF\xFE\0\0<\0R\0", 8) << 5
                                     << QByteArray("Warning: Ring games: The file RingGames.xml is not empty, but "
                                                   "holds no record.\n"
                                                   "Ring games: 0 read, 0 stored, 0 skipped\n")
                                     << QStringList();
    }
    void damagedXmlFiles()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QFETCH(QStringList, rows);
        TFaultCase fault;
        WriteAll(fault.Source(QStringLiteral("RingGames.xml")), xml);
        const TResult result = fault.Run(QStringLiteral("ring"));
        // The rows are built before any folder exists, so the messages carry the mark <v6>, which
        // is replaced by the real path here.
        QCOMPARE(result.Err, err.replace("<v6>", QFile::encodeName(fault.Path(QStringLiteral("v6")))));
        QCOMPARE(result.ExitCode, exitCode);
        // Only status 4 means that no file was made. Status 5 still counts as imported, with a
        // warning on standard error.
        QCOMPARE(result.Out, exitCode == 4
                                 ? QByteArray("Ring games failed: its version 7 file RingGames.db was not created\n")
                                 : QByteArray("Ring game settings imported\n"));
        if (exitCode != 4)
            QCOMPARE(GamesRows(fault.Dest(QStringLiteral("RingGames.db"))), rows);
        else
            QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList());
        QCOMPARE(ReadAll(fault.Source(QStringLiteral("RingGames.xml"))), xml);
    }

    // Writes a single value of 100 MB on one line, to show that neither reading a line nor storing
    // a field has a smaller limit.
    void xmlFileOfOneHundredMegabyteLine()
    {
        TFaultCase fault;
        const QString path = fault.Source(QStringLiteral("BuddyLists.xml"));
        {
            // The inner block closes the file at its end, so that everything is on disk before the
            // program starts.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<Name>big</Name>\n<Buddy>");
            // One block is 1048576 bytes, and writing it 100 times gives 104857600 letters without
            // holding them all in memory here.
            const QByteArray block(1 << 20, 'b');
            for (int i = 0; i < 100; ++i)
                file.write(block);
            file.write("</Buddy>\n</List>\n");
        }
        const TResult result = fault.Run(QStringLiteral("buddies"));
        QCOMPARE(result.Err, QByteArray("Buddy lists: 1 read, 1 stored, 0 skipped\n"));
        QCOMPARE(result.ExitCode, 0);
        // The list is stored as a JSON array with one text, so the length is the 104857600 letters
        // plus 4 for the two brackets and two quotation marks. SQLite returns only the length and
        // both ends, which keeps the large value out of the comparison.
        QCOMPARE(QueryRows(fault.Dest(QStringLiteral("EMailLists.db")),
                           QStringLiteral("SELECT Name, length(List), substr(List, 1, 4), substr(List, -3) FROM Emails")),
                 QStringList{QStringLiteral("big|%1|[\"bb|b\"]").arg(100 * (1 << 20) + 4)});
    }

    // Text values that are not valid UTF-8 (SQLite keeps whatever bytes it is
    // given) reach version 7 unchanged wherever an import copies them.
    void invalidUtf8TextArrivesByteForByte()
    {
        TFaultCase fault;
        // In these four bytes 41 is an A, C3 opens a two-byte character that 28 does not continue,
        // and FF occurs nowhere in UTF-8. The cast marks the bytes as text without checking or
        // changing them.
        const QString bad = QStringLiteral("CAST(x'41C328FF' AS TEXT)");
        ExecSql(fault.Source(QStringLiteral("Language.db")),
                LanguageSchema + QStringLiteral("INSERT INTO Language VALUES (%1, %1, '', '', '', '');").arg(bad));
        // The bad bytes appear once as a value and once as a key, because the two may take
        // different paths through the import.
        ExecSql(fault.Source(QStringLiteral("System.db")),
                QStringLiteral("CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT);"
                               "INSERT INTO Settings VALUES ('ServerName', %1), (%1, 'x');")
                    .arg(bad));
        ExecSql(fault.Source(QStringLiteral("Accounts.db")),
                QStringLiteral("CREATE TABLE House (Name TEXT, Value TEXT); CREATE TABLE Admin (Name TEXT, Value TEXT);"
                               "CREATE TABLE Players (Player TEXT PRIMARY KEY, RealName TEXT);"
                               "INSERT INTO House VALUES (%1, %1); INSERT INTO Players VALUES (%1, %1);")
                    .arg(bad));
        // The note is the one value that does not arrive as it was. Combined by exclusive or with
        // 0, 1, 2 and 3, the bytes 41 C3 28 FF become 41 C2 2A FC, which reads QcIq/A== in Base64.
        ExecSql(fault.Source(QStringLiteral("PlayerNotes.db")),
                QStringLiteral("CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT);"
                               "INSERT INTO Notes VALUES (%1, 'S', '', '', %1);")
                    .arg(bad));
        const auto before = fault.SnapshotSource();
        const TResult result = fault.Run(QStringLiteral("system,language,accounts,notes"));
        QCOMPARE(result.ExitCode, 0);
        QCOMPARE(fault.SnapshotSource(), before);

        // SQLite turns the values into hexadecimal before they reach a QString, which could not
        // hold the invalid bytes and would make different damage look the same.
        const auto hex = [&](const char *file, const char *sql) {
            return QueryRows(fault.Dest(QLatin1String(file)), QLatin1String(sql));
        };
        QCOMPARE(hex("Language.db", "SELECT hex(Property), hex(Lang1) FROM Language"),
                 QStringList{QStringLiteral("41C328FF|41C328FF")});
        // The long value is the hexadecimal form of ServerName, and 78 is the letter x. Sorting by
        // rowid relies on the import writing the rows in their old order.
        QCOMPARE(hex("System.db", "SELECT hex(Property), hex(Value) FROM Settings ORDER BY rowid"),
                 QStringList({QStringLiteral("5365727665724E616D65|41C328FF"), QStringLiteral("41C328FF|78")}));
        QCOMPARE(hex("Accounts.db", "SELECT hex(Name), hex(Value) FROM House"), QStringList{QStringLiteral("41C328FF|41C328FF")});
        QCOMPARE(hex("Accounts.db", "SELECT hex(Player), hex(RealName) FROM Players"),
                 QStringList{QStringLiteral("41C328FF|41C328FF")});
        // The note is scrambled from its own four bytes: 41 C3 28 FF combined with 0, 1, 2, 3.
        QCOMPARE(hex("PlayerData.db", "SELECT hex(Author), Note FROM Notes"),
                 QStringList{QStringLiteral("41C328FF|%1").arg(QString::fromLatin1(
                     QByteArray::fromHex("41C22AFC").toBase64()))});
    }
};

// Runs the tests with a core application only, so no display is needed. The class is defined in a
// source file, so the meta-object code generated for it has to be included at the end.
QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"
