// A run of root's on a machine that other accounts share: the version-7 folder
// belongs to the version-7 server's account, and /tmp is everybody's. Nothing
// another local user can do there (a link planted, a name made ready, a file
// opened early) turns the run against a file it should not touch, or shows
// them data they could not read before. Each case plays that user (65534)
// against the command line run by root; without root the cases are skipped.
#include "CliCase.h"
#include "QtTestSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr uid_t OtherUser = 65534;

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

struct stat LinkStat(const QString &path)
{
    struct stat info {};
    ::lstat(Native(path).constData(), &info);
    return info;
}

// Runs a command as user 65534; true when it succeeded.
bool AsOther(const QStringList &command)
{
    return CanRun(QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")}
                  + command);
}

// Plants a link as user 65534 would, in a folder that user may write.
bool PlantLink(const QString &target, const QString &link)
{
    return AsOther({QStringLiteral("ln"), QStringLiteral("-s"), target, link});
}

// The names of a folder that the program made with that prefix (a random end).
QStringList MadeNames(const QString &folder, const QString &prefix)
{
    return FolderEntries(folder).filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)
                                                           + QStringLiteral("[a-z0-9]{12}$")));
}

QString AclText(const QString &path)
{
    acl_t acl = ::acl_get_file(Native(path).constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return {};
    char *text = ::acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
    const QString result = QString::fromUtf8(text);
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

const QString Rows = QStringLiteral("INSERT INTO Language VALUES ('New', 'a', '', '', '', '');");
}

class TestSharedMachine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("these cases play another user against a run of root's");
        if (!AsOther({QStringLiteral("true")}))
            QSKIP("cannot run a command as user 65534 here (setpriv)");
    }

    // A report is written aside under a name nobody can make ready, and a link
    // planted at its path by another user is refused, not written through.
    void reportWhereOthersMayWrite_data()
    {
        QTest::addColumn<bool>("shared");   // a folder like /tmp, or the version-7 folder of user 65534
        QTest::addColumn<QString>("planted"); // the name of the planted link, beside the report
        QTest::newRow("/tmp, the old name written aside") << true << QStringLiteral("r.json.writing");
        QTest::newRow("/tmp, the report's own name") << true << QStringLiteral("r.json");
        QTest::newRow("version-7 folder, the old name written aside") << false << QStringLiteral("r.json.writing");
        QTest::newRow("version-7 folder, the report's own name") << false << QStringLiteral("r.json");
    }
    void reportWhereOthersMayWrite()
    {
        QFETCH(bool, shared);
        QFETCH(QString, planted);
        TFaultCase fault;
        fault.WriteLanguage(3);
        const QString folder = shared ? fault.Path(QStringLiteral("tmp")) : fault.Path(QStringLiteral("v7"));
        QDir().mkpath(folder);
        ::chmod(Native(folder).constData(), shared ? 01777 : 0755);
        if (!shared)
            QVERIFY(::chown(Native(folder).constData(), OtherUser, OtherUser) == 0);
        const QString victim = fault.Source(QStringLiteral("Language.db"));
        QVERIFY(PlantLink(victim, folder + u'/' + planted));
        const auto before = fault.SnapshotSource();
        const QString report = folder + QStringLiteral("/r.json");

        QProcess process;
        fault.Start(process, fault.Cli(QStringLiteral("language")) + QStringList{QStringLiteral("--report"), report});
        const TResult result = TFaultCase::Finish(process);

        QCOMPARE(fault.SnapshotSource(), before);
        QVERIFY(QFileInfo(folder + u'/' + planted).isSymLink());
        if (planted == QLatin1String("r.json")) {
            // Another user's link to root's file: refused before the run.
            QCOMPARE(result.ExitCode, 4);
            QCOMPARE(result.Out, QByteArray());
            QVERIFY2(result.Err.contains(("Cannot write the report file \"" + report + "\": It is a link to \""
                                          + victim + "\", which belongs to root, while the link belongs to nobody")
                                             .toUtf8()),
                     result.Err.constData());
            QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))).filter(QStringLiteral(".db")), QStringList());
        } else {
            QCOMPARE(result.ExitCode, 0);
            QCOMPARE(ReportSchemaMismatch(ReadAll(report)), QString());
            QCOMPARE(LinkStat(report).st_mode & 07777, mode_t(0600));
            QCOMPARE(LinkStat(report).st_uid, uid_t(0));
        }
        QCOMPARE(MadeNames(folder, QStringLiteral("r.json.writing-")), QStringList());
    }

    // What a run makes is root's alone from its first instant, under a name
    // nobody can predict: the file being built, and the private copy of a
    // version-6 database that must be settled to be read (beside the file it
    // replaces, or in the temporary folder for a dry run). A run killed there
    // leaves it; the next run clears it, and never another user's.
    void madeFilesArePrivateAndCleared_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QString>("prefix"); // of the name made
        QTest::newRow("the file being built") << QStringLiteral("created") << false << QStringLiteral("Language.db.importing-");
        QTest::newRow("the private copy") << QStringLiteral("copied") << false << QStringLiteral("Language.db.v6-copy-");
        QTest::newRow("the private copy of a dry run") << QStringLiteral("copied") << true << QStringLiteral("velmora7-import-");
    }
    void madeFilesArePrivateAndCleared()
    {
        QFETCH(QString, stopAt);
        QFETCH(bool, dryRun);
        QFETCH(QString, prefix);
        TFaultCase fault;
        fault.WriteLanguage(2000);
        const QString source = fault.Source(QStringLiteral("Language.db"));
        QVERIFY(LeaveUnfinishedTransaction(source, QStringLiteral("UPDATE Language SET Lang2 = 'x'")));
        const QString temporary = fault.Path(QStringLiteral("tmp"));
        QDir().mkpath(temporary);
        ::chmod(Native(temporary).constData(), 01777);
        const QString folder = dryRun ? temporary : fault.Path(QStringLiteral("v7"));
        // The version-7 folder belongs to the version-7 server's account.
        QVERIFY(::chown(Native(fault.Path(QStringLiteral("v7"))).constData(), OtherUser, OtherUser) == 0);
        // A leftover of another user's run, named as the program names them: kept.
        const QString others = folder + u'/' + prefix + QStringLiteral("0123456789ab");
        QVERIFY(AsOther({stopAt == QLatin1String("created") ? QStringLiteral("touch") : QStringLiteral("mkdir"), others}));
        const QStringList command = fault.Cli(QStringLiteral("language"))
                                    + (dryRun ? QStringList{QStringLiteral("-n")} : QStringList{});
        QMap<QString, QString> environment{{QStringLiteral("TMPDIR"), temporary}};

        QProcess killed;
        environment.insert(QStringLiteral("VELMORA_TEST_STOP_AT"), stopAt);
        fault.Start(killed, command, environment);
        QVERIFY(killed.waitForFinished(-1));
        QCOMPARE(killed.exitCode(), 99);
        QStringList made = MadeNames(folder, prefix);
        made.removeOne(QFileInfo(others).fileName());
        QCOMPARE(made.size(), 1);
        const struct stat info = LinkStat(folder + u'/' + made.first());
        QCOMPARE(info.st_uid, uid_t(0));
        QCOMPARE(info.st_mode & 07777, mode_t(S_ISDIR(info.st_mode) ? 0700 : 0600));

        QProcess next;
        environment.remove(QStringLiteral("VELMORA_TEST_STOP_AT"));
        fault.Start(next, command, environment);
        // Imported, with the warning that a private copy was read.
        QCOMPARE(TFaultCase::Finish(next).ExitCode, 5);
        QCOMPARE(MadeNames(folder, prefix), QStringList{QFileInfo(others).fileName()});
    }

    // A first import (no old version-7 file) as root: the new file belongs to
    // the version-7 folder's owner, so that its server can open it, and nobody
    // else may read what the version-6 file kept from them.
    void firstImportBelongsToTheFolderOwner()
    {
        TFaultCase fault;
        fault.WriteLanguage(3);
        ::chmod(Native(fault.Source(QStringLiteral("Language.db"))).constData(), 0600);
        ::chmod(Native(fault.Path(QStringLiteral("v6"))).constData(), 0700);
        QVERIFY(::chown(Native(fault.Path(QStringLiteral("v7"))).constData(), OtherUser, OtherUser) == 0);
        QCOMPARE(fault.Run(QStringLiteral("language")).ExitCode, 0);
        const struct stat info = LinkStat(fault.Dest(QStringLiteral("Language.db")));
        QCOMPARE(info.st_uid, OtherUser);
        QCOMPARE(info.st_gid, gid_t(OtherUser));
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
    }

    // The file replaced keeps its access control list and extended attributes:
    // the reader it named still reads, and the group gains nothing.
    void replacedFileKeepsAclAndAttributes()
    {
        TFaultCase fault;
        fault.WriteLanguage(3);
        const QString dest = fault.Dest(QStringLiteral("Language.db"));
        ExecSql(dest, LanguageSchema);
        ::chmod(Native(dest).constData(), 0600);
        acl_t acl = ::acl_from_text("u::rw-,u:nobody:r--,g::---,m::r--,o::---");
        QVERIFY(acl && ::acl_set_file(Native(dest).constData(), ACL_TYPE_ACCESS, acl) == 0);
        ::acl_free(acl);
        QVERIFY(::setxattr(Native(dest).constData(), "user.velmora", "kept", 4, 0) == 0);
        const QString aclBefore = AclText(dest);
        const mode_t modeBefore = LinkStat(dest).st_mode & 07777;

        QCOMPARE(fault.Run(QStringLiteral("language")).ExitCode, 0);
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT count(*) FROM Language")), QStringList{QStringLiteral("3")});
        QCOMPARE(AclText(dest), aclBefore);
        QCOMPARE(LinkStat(dest).st_mode & 07777, modeBefore);
        char value[16] = {};
        QCOMPARE(::getxattr(Native(dest).constData(), "user.velmora", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
        // The reader the list names reads the new file.
        QVERIFY(AsOther({QStringLiteral("head"), QStringLiteral("-c"), QStringLiteral("16"), dest}));
    }

    // A destination link is followed only where its owner could have replaced
    // the file it leads to; a link to nothing, to a device, or another user's
    // link to root's file is refused with the link's target named, and both
    // are kept.
    void destinationLinks_data()
    {
        QTest::addColumn<QString>("target"); // what the link leads to, in the case's folder
        QTest::addColumn<QString>("why");
        QTest::newRow("another user's link to root's file")
            << QStringLiteral("secret") << QStringLiteral("\", which belongs to root, while the link belongs to nobody, "
                                                          "who could not replace that file. The link and \"%1\" were "
                                                          "left as they are.");
        QTest::newRow("a link to a device") << QStringLiteral("device")
                                            << QStringLiteral("\", which is not a regular file. The link and \"%1\" "
                                                              "were left as they are.");
        QTest::newRow("a dangling link") << QStringLiteral("missing")
                                         << QStringLiteral("\", which does not exist. The link was left as it is.");
    }
    void destinationLinks()
    {
        QFETCH(QString, target);
        QFETCH(QString, why);
        TFaultCase fault;
        fault.WriteLanguage(3);
        const QString targetPath = fault.Path(target);
        if (target == QLatin1String("secret")) {
            WriteAll(targetPath, "root's own data\n");
            ::chmod(Native(targetPath).constData(), 0600);
        } else if (target == QLatin1String("device")) {
            if (::mknod(Native(targetPath).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("cannot make a device node here");
        }
        QVERIFY(::chown(Native(fault.Path(QStringLiteral("v7"))).constData(), OtherUser, OtherUser) == 0);
        const QString link = fault.Dest(QStringLiteral("Language.db"));
        QVERIFY(PlantLink(targetPath, link));
        const struct stat before = LinkStat(targetPath);

        const TResult result = fault.Run(QStringLiteral("language"));
        QCOMPARE(result.ExitCode, 1);
        QCOMPARE(result.Out, QByteArray("Language settings NOT imported\n"));
        QCOMPARE(QString::fromUtf8(result.Err),
                 QStringLiteral("Error creating database file:\n%1\nIt is a link to \"%2").arg(link, targetPath)
                     + (why.contains(QLatin1String("%1")) ? why.arg(targetPath) : why) + u'\n');
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), targetPath);
        const struct stat after = LinkStat(targetPath);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        if (target == QLatin1String("secret"))
            QCOMPARE(ReadAll(targetPath), QByteArray("root's own data\n"));
        QCOMPARE(FolderEntries(fault.Path(QStringLiteral("v7"))), QStringList{QStringLiteral("Language.db")});
    }

    // A report named by a device or a pipe is written there, and the device
    // stays a device.
    void reportToADevice_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("a device node") << QStringLiteral("<dir>/device");
        // The program's own standard output, a pipe here, named by the link
        // /dev/stdout leads to (a run that replaced it could not, in /proc).
        QTest::newRow("/proc/self/fd/1, a pipe") << QStringLiteral("/proc/self/fd/1");
    }
    void reportToADevice()
    {
        QFETCH(QString, report);
        TFaultCase fault;
        fault.WriteLanguage(3);
        report.replace(QStringLiteral("<dir>"), fault.Path(QString()));
        if (report.endsWith(QLatin1String("/device"))
            && ::mknod(Native(report).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("cannot make a device node here");
        QProcess process;
        fault.Start(process, fault.Cli(QStringLiteral("language"))
                                 + QStringList{QStringLiteral("-q"), QStringLiteral("--report"), report});
        const TResult result = TFaultCase::Finish(process);
        QCOMPARE(result.ExitCode, 0);
        if (report.startsWith(QLatin1String("/proc/"))) {
            // After the summary line, in the order written.
            QVERIFY(result.Out.startsWith("Language settings imported\n{"));
            QCOMPARE(ReportSchemaMismatch(result.Out.mid(result.Out.indexOf('{'))), QString());
        } else {
            QVERIFY(S_ISCHR(LinkStat(report).st_mode));
        }
        QCOMPARE(FolderEntries(fault.Path(QString())).filter(QStringLiteral("writing")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSharedMachine)
#include "test_sharedmachine.moc"
