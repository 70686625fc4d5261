// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record file: its schema and migration, the queries of the record window, and what happens
// to a file that is broken, too new, read-only, locked, full, or written by two programs at once.

#include "records/record_store.h"
#include "tests/support/scoped_environment.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using records::DrillResult;
using records::Fact;
using records::RecordStore;
using records::StoreError;

Q_DECLARE_METATYPE(StoreError::Kind)

namespace {

QDateTime day(int d, int hour = 16) { return QDateTime(QDate(2026, 11, d), QTime(hour, 0), Qt::OffsetFromUTC, 9 * 3600); }

DrillResult drillOn(QDateTime when, int operation, int level, qint64 ms, int score = 100, QList<Fact> missed = {})
{
    return {std::move(when), operation, level, ms, score, std::move(missed)};
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A plain connection of our own, for building files by hand and looking inside them.
class RawDatabase {
public:
    explicit RawDatabase(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~RawDatabase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    bool exec(const QString &sql)
    {
        QSqlQuery query(m_db);
        const bool ok = query.exec(sql);
        if (!ok)
            qWarning() << sql << query.lastError().text();
        return ok;
    }
    QVariant value(const QString &sql)
    {
        QSqlQuery query(m_db);
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    QSqlDatabase m_db;
};

// Permission bits bind this thread even when it runs as root: the capabilities that override
// them are dropped from its effective set while this lives.
class WithoutFileOverride {
public:
    WithoutFileOverride()
    {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &m_header, reduced);
    }
    ~WithoutFileOverride() { syscall(SYS_capset, &m_header, m_saved); }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;
    QString path() const { return m_folder.filePath(QStringLiteral("records.sqlite")); }
    QString writer() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/support/records_writer"); }

    // Opening must fail with this kind, naming the file, and leave the file's bytes as they were.
    void expectRefused(StoreError::Kind kind, const QByteArray &before)
    {
        try {
            RecordStore store(path(), 100);
            QFAIL("the file was taken");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), kind);
            QVERIFY2(error.message().contains(path()), qPrintable(error.message()));
        }
        QCOMPARE(bytesOf(path()), before);
    }

private slots:
    void init() { QFile::remove(path()); }

    void newFileHasSchemaWalAndIndexes()
    {
        { RecordStore store(path()); }
        RawDatabase raw(path());
        QCOMPARE(raw.value("PRAGMA user_version").toInt(), RecordStore::SchemaVersion);
        QCOMPARE(raw.value("PRAGMA journal_mode").toString(), QString("wal"));
        QCOMPARE(raw.value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'").toInt(), 3);
        // The record window's queries are answered from the indexes, not by reading every drill.
        QSqlQuery detail(QSqlDatabase::database("raw"));
        detail.exec("EXPLAIN QUERY PLAN SELECT left_number, top_number, result, count(*) FROM missed_facts"
                    " WHERE child_id = 1 AND operation = 2 GROUP BY left_number, top_number, result");
        QStringList steps;
        while (detail.next())
            steps << detail.value(3).toString();
        QVERIFY2(steps.join(' ').contains("COVERING INDEX missed_by_child_operation"), qPrintable(steps.join(' ')));
    }

    void firstVersionIsMigratedKeepingItsRows()
    {
        {
            // A file as the first version of the records wrote it: the tables without the indexes.
            RawDatabase raw(path());
            QVERIFY(raw.exec("CREATE TABLE children (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
                             " last_used INTEGER NOT NULL DEFAULT 0)"));
            QVERIFY(raw.exec("CREATE TABLE drills (id INTEGER PRIMARY KEY, child_id INTEGER NOT NULL REFERENCES children(id),"
                             " finished_at_ms INTEGER NOT NULL, utc_offset_s INTEGER NOT NULL, operation INTEGER NOT NULL,"
                             " level INTEGER NOT NULL, duration_ms INTEGER NOT NULL, score INTEGER NOT NULL)"));
            QVERIFY(raw.exec("CREATE TABLE missed_facts (drill_id INTEGER NOT NULL REFERENCES drills(id),"
                             " child_id INTEGER NOT NULL, operation INTEGER NOT NULL, left_number INTEGER NOT NULL,"
                             " top_number INTEGER NOT NULL, result INTEGER NOT NULL)"));
            QVERIFY(raw.exec("INSERT INTO children VALUES (1, 'はなこ', 1)"));
            QVERIFY(raw.exec("INSERT INTO drills VALUES (1, 1, 1764572400000, 32400, 2, 0, 95000, 98)"));
            QVERIFY(raw.exec("INSERT INTO missed_facts VALUES (1, 1, 2, 7, 8, 56)"));
            QVERIFY(raw.exec("PRAGMA user_version = 1"));
        }
        RecordStore store(path());
        QCOMPARE(store.children(), QList<records::Child>({{1, "はなこ"}}));
        const records::ModeSummary summary = store.summary(1, 2, 0);
        QCOMPARE(summary.count, 1);
        QCOMPARE(summary.bestMs, std::optional<qint64>(95000));
        QCOMPARE(summary.last->result.missed, QList<Fact>({{7, 8, 56}}));
        QCOMPARE(summary.last->result.finishedAt.offsetFromUtc(), 9 * 3600);
        RawDatabase raw(path());
        QCOMPARE(raw.value("PRAGMA user_version").toInt(), RecordStore::SchemaVersion);
        QCOMPARE(raw.value("SELECT count(*) FROM sqlite_master WHERE name = 'drills_by_child_mode'").toInt(), 1);
    }

    // Files that are not ours to write: refused, named, and left byte for byte as they were.
    void unusableFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<StoreError::Kind>("kind");
        QTest::newRow("text file") << "text" << StoreError::Kind::Corrupt;
        QTest::newRow("another program's database") << "foreign" << StoreError::Kind::Corrupt;
        QTest::newRow("newer schema") << "newer" << StoreError::Kind::NewerSchema;
    }
    void unusableFilesAreLeftAlone()
    {
        QFETCH(QString, setup);
        QFETCH(StoreError::Kind, kind);
        if (setup == "text") {
            QByteArray text;
            for (int i = 0; i < 300; ++i)
                text += "Hanako 1:23.4 (not a database)\n";
            QVERIFY(writeBytes(path(), text));
        } else {
            RawDatabase raw(path());
            QVERIFY(raw.exec("CREATE TABLE notes (text TEXT)"));
            QVERIFY(raw.exec("INSERT INTO notes VALUES ('keep me')"));
            if (setup == "newer")
                QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(RecordStore::SchemaVersion + 1)));
        }
        expectRefused(kind, bytesOf(path()));
    }

    void damagedPagesAreReportedAsCorrupt()
    {
        {
            RecordStore store(path());
            const qint64 child = store.addChild("Ken");
            for (int i = 0; i < 400; ++i)
                store.addDrill(child, drillOn(day(1).addSecs(i), 0, 0, 60000 + i, 100, {{1, 2, 3}}));
        }
        QByteArray bytes = bytesOf(path());
        QVERIFY(bytes.size() > 8 * 4096);
        for (qsizetype i = 2 * 4096; i < bytes.size() - 4096; ++i)
            bytes[i] = char(0xA5 ^ (i * 31));
        QVERIFY(writeBytes(path(), bytes));
        try {
            RecordStore store(path());
            store.history(1);
            store.summary(1, 0, 0);
            QFAIL("the damage went unnoticed");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::Corrupt);
            QVERIFY(error.message().contains(path()));
        }
        QCOMPARE(bytesOf(path()), bytes);
    }

    // A folder that cannot be written is said to be the folder's fault, a read-only file the file's.
    void readOnlyFolderOrFile_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<StoreError::Kind>("kind");
        QTest::newRow("new file, read-only folder") << false << true << StoreError::Kind::ReadOnlyFolder;
        QTest::newRow("record file, read-only folder") << true << true << StoreError::Kind::ReadOnlyFolder;
        QTest::newRow("read-only record file") << true << false << StoreError::Kind::ReadOnly;
    }
    void readOnlyFolderOrFile()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, folderReadOnly);
        QFETCH(StoreError::Kind, kind);
        QTemporaryDir folder;
        const QString file = folder.filePath("records.sqlite");
        if (fileExists) {
            RecordStore store(file);
            store.addChild("Ken");
        }
        const QByteArray before = bytesOf(file);
        const QString readOnly = folderReadOnly ? folder.path() : file;
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        {
            WithoutFileOverride asUser;
            try {
                RecordStore store(file, 100);
                store.addDrill(store.addChild("Ken"), drillOn(day(2), 0, 0, 1000));
                QFAIL("wrote into a read-only folder or file");
            } catch (const StoreError &error) {
                QVERIFY2(error.kind() == kind, qPrintable(error.message()));
                QVERIFY(error.message().contains(file));
                QVERIFY(error.message().contains(folderReadOnly ? "フォルダが よみとりせんよう" : "ファイルが よみとりせんよう"));
            }
        }
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(bytesOf(file), before);
    }

    // What is not a regular file under the record file's name, or under the names SQLite keeps
    // beside it, is refused before SQLite opens anything: no journal appears beside a device (a
    // link to /dev/zero once left zero-journal in /dev), nothing is read from a FIFO. The device
    // is made in the test's folder, as root only.
    void recordPathMustBeAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("FIFO") << "FIFO" << "records.sqlite";
        QTest::newRow("folder") << "folder" << "records.sqlite";
        QTest::newRow("link to a character device") << "device" << "records.sqlite";
        QTest::newRow("link to nothing") << "dangling" << "records.sqlite";
        QTest::newRow("FIFO as the WAL file") << "FIFO" << "records.sqlite-wal";
    }
    void recordPathMustBeAFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString file = folder.filePath("records.sqlite");
        const QByteArray node = QFile::encodeName(folder.filePath(name));
        QVERIFY(QDir(folder.path()).mkdir("dev"));
        if (kind == "FIFO") {
            QVERIFY(::mkfifo(node.constData(), 0644) == 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(QFile::decodeName(node)));
        } else {
            const QString zero = folder.filePath("dev/zero");
            if (kind == "device" && ::mknod(QFile::encodeName(zero).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
                QSKIP("only root can make a device node");
            QVERIFY(QFile::link(zero, file));
        }
        const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList devEntries = QDir(folder.filePath("dev")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        try {
            RecordStore store(file, 100);
            QFAIL("the record file was opened");
        } catch (const StoreError &error) {
            QVERIFY2(error.kind() == StoreError::Kind::NotAFile, qPrintable(error.message()));
            QVERIFY(error.message().contains(file));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
        QCOMPARE(QDir(folder.filePath("dev")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), devEntries);
    }

    // XDG_DATA_HOME is taken only when absolute: a relative one put the file in the current
    // folder (the media folder).
    void defaultPathFollowsAbsoluteDataHomeOnly_data()
    {
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("folder");
        QTest::newRow("absolute") << "/srv/data" << "/srv/data";
        QTest::newRow("relative") << "data" << "HOME/.local/share";
        QTest::newRow("relative with ./") << "./data" << "HOME/.local/share";
        QTest::newRow("empty") << "" << "HOME/.local/share";
    }
    void defaultPathFollowsAbsoluteDataHomeOnly()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, folder);
        QTemporaryDir home;
        ScopedEnvironment environment({"HOME=" + home.path(), "XDG_DATA_HOME=" + dataHome});
        QCOMPARE(RecordStore::defaultPath(), QString(folder).replace("HOME", home.path()) + "/pelmora/records.sqlite");
    }

    void lockedFileGivesBusyAndWorksAgainLater()
    {
        RecordStore store(path(), 100);
        const qint64 child = store.addChild("Ken");
        {
            RawDatabase other(path());
            QVERIFY(other.exec("BEGIN IMMEDIATE"));
            try {
                store.addDrill(child, drillOn(day(1), 0, 0, 1000));
                QFAIL("wrote through another writer's lock");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::Busy);
            }
            QVERIFY(other.exec("ROLLBACK"));
        }
        store.addDrill(child, drillOn(day(1), 0, 0, 1000));
        QCOMPARE(store.summary(child, 0, 0).count, 1);
    }

    // A full disk, in a private mount namespace with a tiny tmpfs: only where the machine allows
    // it. Filled by the drills themselves, SQLite says so; already full, it says "disk I/O error"
    // and the program must still say that the disk is full.
    void fullDiskGivesDiskFull_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("written");
        QTest::newRow("filled by the drills") << "" << true;
        QTest::newRow("already full, record file there") << "\"$2\" \"$1/records.sqlite\" Ken 3 >/dev/null &&" << false;
        QTest::newRow("already full, no record file") << "" << false;
    }
    void fullDiskGivesDiskFull()
    {
        QFETCH(QString, before);
        QFETCH(bool, written);
        const QString fill =
            written ? QString() : QStringLiteral("{ dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null; true; } &&");
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=512k tmpfs \"$1\" && %1 %2 exec \"$2\" \"$1/records.sqlite\" Ken 0")
                .arg(before, fill);
        QTemporaryDir mountPoint;
        QProcess process;
        process.start("unshare", {"-m", "--propagation", "private", "sh", "-c", script, "sh", mountPoint.path(), writer()});
        QVERIFY(process.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        if (errors.contains("mount") || errors.contains("unshare") || process.error() == QProcess::FailedToStart)
            QSKIP("no private tmpfs can be mounted here");
        const QStringList ids = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(ids.size() > 10, written);
        QVERIFY2(errors.contains(StoreError(StoreError::Kind::DiskFull, "", "").message().section(':', 0, 0)),
                 qPrintable(errors));
    }

    void queries()
    {
        RecordStore store(path());
        const qint64 hanako = store.addChild("はなこ");
        const qint64 ken = store.addChild("Ken 健");
        QCOMPARE(store.addChild("はなこ"), hanako);
        // Filed out of date order, as after a change of the computer's clock.
        store.addDrill(hanako, drillOn(day(3), 2, 0, 90000, 97, {{7, 8, 56}, {6, 9, 54}, {8, 7, 56}}));
        store.addDrill(hanako, drillOn(day(1), 2, 0, 120000, 90, {{7, 8, 56}}));
        store.addDrill(hanako, drillOn(day(2), 2, 0, 80000, 99, {{6, 9, 54}, {7, 8, 56}}));
        store.addDrill(hanako, drillOn(day(4), 2, 1, 70000, 100));     // the other level
        store.addDrill(hanako, drillOn(day(5), 0, 0, 50000, 98, {{1, 2, 3}})); // another operation
        store.addDrill(ken, drillOn(day(5), 2, 0, 40000, 100, {{7, 8, 56}}));

        const records::ModeSummary summary = store.summary(hanako, 2, 0);
        QCOMPARE(summary.count, 3);
        QCOMPARE(summary.bestMs, std::optional<qint64>(80000));
        QCOMPARE(summary.last->result.finishedAt, day(3));
        QCOMPARE(summary.last->result.durationMs, 90000);
        QCOMPARE(summary.last->result.missed, QList<Fact>({{7, 8, 56}, {6, 9, 54}, {8, 7, 56}}));

        const QList<records::TimePoint> times = store.times(hanako, 2, 0);
        QCOMPARE(times.size(), 3);
        QCOMPARE(times[0].durationMs, 120000);
        QCOMPARE(times[1].durationMs, 80000);
        QCOMPARE(times[2].score, 97);

        const QList<records::FactCount> often = store.mostMissed(hanako, 2, 2);
        QCOMPARE(often.size(), 2);
        QCOMPARE(often[0].fact, Fact({7, 8, 56}));
        QCOMPARE(often[0].times, 3);
        QCOMPARE(often[1].fact, Fact({6, 9, 54}));
        QCOMPARE(often[1].times, 2);

        QCOMPARE(store.summary(ken, 2, 1).count, 0);
        QVERIFY(!store.summary(ken, 2, 1).bestMs);
        QVERIFY(!store.summary(ken, 2, 1).last);

        QCOMPARE(store.lastUsedChild(), std::optional<qint64>(ken)); // the last drill was Ken's
        store.setLastUsedChild(hanako);
        QCOMPARE(store.lastUsedChild(), std::optional<qint64>(hanako));

        store.deleteChild(hanako);
        QCOMPARE(store.children(), QList<records::Child>({{ken, "Ken 健"}}));
        QCOMPARE(store.history(hanako).size(), 0);
        QCOMPARE(store.mostMissed(hanako, 2, 5).size(), 0);
        QCOMPARE(store.mostMissed(ken, 2, 5).size(), 1);
        QCOMPARE(store.lastUsedChild(), std::optional<qint64>(ken));
    }

    // For a teacher's file: every child's drills, children by name, each child's oldest first,
    // each drill with its own missed facts; a deleted child is not in it.
    void everyonesHistory()
    {
        RecordStore store(path());
        QCOMPARE(store.everyonesHistory().size(), 0);
        const qint64 taro = store.addChild("たろう");
        const qint64 gone = store.addChild("いなくなる");
        const qint64 hanako = store.addChild("はなこ");
        store.addDrill(hanako, drillOn(day(3), 2, 0, 90000, 98, {{7, 8, 56}, {6, 9, 54}}));
        store.addDrill(taro, drillOn(day(2), 0, 1, 70000, 99, {{12, 5, 17}}));
        store.addDrill(gone, drillOn(day(1), 1, 0, 60000));
        store.addDrill(hanako, drillOn(day(1), 2, 0, 95000));
        store.addDrill(taro, drillOn(day(1), 0, 0, 80000));
        store.deleteChild(gone);

        const QList<records::NamedDrill> drills = store.everyonesHistory();
        QStringList seen;
        for (const records::NamedDrill &named : drills)
            seen << QStringLiteral("%1 %2 %3").arg(named.childName).arg(named.drill.result.finishedAt.date().day())
                        .arg(named.drill.result.durationMs);
        QCOMPARE(seen, QStringList({"たろう 1 80000", "たろう 2 70000", "はなこ 1 95000", "はなこ 3 90000"}));
        QCOMPARE(drills[1].drill.result.missed, QList<Fact>({{12, 5, 17}}));
        QCOMPARE(drills[3].drill.result.missed, QList<Fact>({{7, 8, 56}, {6, 9, 54}}));
        QVERIFY(drills[2].drill.result.missed.isEmpty());
        QCOMPARE(drills[3].drill.result.finishedAt, day(3));
        QCOMPARE(drills[3].drill.result.operation, 2);
        QCOMPARE(drills[1].drill.result.level, 1);
    }

    void twoWritersBothKeepTheirRows()
    {
        { RecordStore store(path()); }
        constexpr int Drills = 150;
        QProcess first, second;
        first.start(writer(), {path(), "はなこ", QString::number(Drills)});
        second.start(writer(), {path(), "Ken", QString::number(Drills)});
        for (QProcess *process : {&first, &second}) {
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        RecordStore store(path());
        const QList<records::Child> children = store.children();
        QCOMPARE(children.size(), 2);
        for (const records::Child &child : children)
            QCOMPARE(store.history(child.id).size(), Drills);
    }

    void killedWriterLeavesEveryCommittedRow()
    {
        QProcess process;
        process.start(writer(), {path(), "Ken", "0"});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        while (output.count('\n') < 80 && process.waitForReadyRead(30000))
            output += process.readAllStandardOutput();
        ::kill(pid_t(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(30000));
        output += process.readAllStandardOutput();
        QList<QByteArray> lines = output.split('\n');
        lines.removeAll(QByteArray());
        QVERIFY(lines.size() >= 80);
        {
            RawDatabase raw(path());
            QCOMPARE(raw.value("PRAGMA integrity_check").toString(), QString("ok"));
        }
        RecordStore store(path());
        QSet<qint64> kept;
        for (const records::StoredDrill &stored : store.history(1)) {
            kept.insert(stored.id);
            QCOMPARE(stored.result.missed.size(), 2); // a drill and its facts went in together
        }
        for (const QByteArray &line : lines)
            QVERIFY2(kept.contains(line.toLongLong()), line.constData());
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "test_record_store.moc"
