// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record file: its schema and migration, the queries of the record window, and what happens
// to a file that is broken, too new, read-only, locked, full, or written by two programs at once.

#include "records/chart_data.h"
#include "family_store/record_store.h"
#include "tests/support/scoped_environment.h"
#include "store_texts/store_error_texts.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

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
Q_DECLARE_METATYPE(QList<DrillResult>)
Q_DECLARE_METATYPE(QList<records::DayBest>)

namespace {

QDateTime day(int d, int hour = 16) { return QDateTime(QDate(2026, 11, d), QTime(hour, 0), Qt::OffsetFromUTC, 9 * 3600); }

DrillResult drillOn(QDateTime when, int operation, int level, qint64 ms, int score = 100, QList<Fact> missed = {})
{
    return {std::move(when), operation, level, ms, score, std::move(missed), std::nullopt, false};
}

DrillResult onPaper(DrillResult drill)
{
    drill.paper = true;
    return drill;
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
    // Every row of the query, its columns joined by " ", for comparing tables whole.
    QStringList rows(const QString &sql)
    {
        QSqlQuery query(m_db);
        QStringList rows;
        if (!query.exec(sql))
            qWarning() << sql << query.lastError().text();
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            rows << columns.join(' ');
        }
        return rows;
    }
    // The file's count of drills per child and mode, and the count worked out from the drills.
    QStringList keptCounts() { return rows("SELECT * FROM drill_counts ORDER BY 1, 2, 3"); }
    QStringList countedDrills()
    {
        return rows("SELECT child_id, operation, level, count(*) FROM drills GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
    }

private:
    QSqlDatabase m_db;
};

// The tables as the first version of the records made them, before the indexes and the mark.
bool createFirstVersionTables(RawDatabase &raw)
{
    return raw.exec("CREATE TABLE children (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
                    " last_used INTEGER NOT NULL DEFAULT 0)")
        && raw.exec("CREATE TABLE drills (id INTEGER PRIMARY KEY, child_id INTEGER NOT NULL REFERENCES children(id),"
                    " finished_at_ms INTEGER NOT NULL, utc_offset_s INTEGER NOT NULL, operation INTEGER NOT NULL,"
                    " level INTEGER NOT NULL, duration_ms INTEGER NOT NULL, score INTEGER NOT NULL)")
        && raw.exec("CREATE TABLE missed_facts (drill_id INTEGER NOT NULL REFERENCES drills(id),"
                    " child_id INTEGER NOT NULL, operation INTEGER NOT NULL, left_number INTEGER NOT NULL,"
                    " top_number INTEGER NOT NULL, result INTEGER NOT NULL)");
}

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

    // Opening must fail with this kind, naming the file, and leave the file's bytes as they were,
    // with nothing written beside it (a reader of a file in WAL mode may leave an empty WAL).
    void expectRefused(StoreError::Kind kind, const QByteArray &before)
    {
        try {
            RecordStore store(path(), 100);
            QFAIL("the file was taken");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), kind);
            QVERIFY2(store_texts::message(error).contains(path()), qPrintable(store_texts::message(error)));
        }
        const QByteArray after = bytesOf(path());
        // The header bytes a switch to WAL or a schema change would alter, first, for a plain report.
        for (int offset : {18, 19, 20, 24, 28, 40, 60, 68, 96})
            QCOMPARE(after.mid(offset, 4).toHex(), before.mid(offset, 4).toHex());
        QCOMPARE(after, before);
        QVERIFY(!QFile::exists(path() + "-journal"));
        QCOMPARE(QFileInfo(path() + "-wal").size(), 0);
    }

private slots:
    void init()
    {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path() + suffix);
    }

    void newFileHasSchemaWalAndIndexes()
    {
        { RecordStore store(path()); }
        RawDatabase raw(path());
        QCOMPARE(raw.value("PRAGMA user_version").toInt(), RecordStore::SchemaVersion);
        QCOMPARE(raw.value("PRAGMA application_id").toInt(), RecordStore::ApplicationId);
        QCOMPARE(raw.value("PRAGMA journal_mode").toString(), QString("wal"));
        QCOMPARE(raw.value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'").toInt(), 4);
        QCOMPARE(raw.value("SELECT sql FROM sqlite_master WHERE name = 'drills_by_child_mode_day'").toString(),
                 RecordStore::dailyBestIndexSql());
        QCOMPARE(raw.rows("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"),
                 QStringList({"drill_counted", "drill_recounted", "drill_uncounted"}));
        // The record window's queries are answered from the indexes, not by reading every drill.
        QSqlQuery detail(QSqlDatabase::database("raw"));
        detail.exec("EXPLAIN QUERY PLAN SELECT left_number, top_number, result, count(*) FROM missed_facts"
                    " WHERE child_id = 1 AND operation = 2 GROUP BY left_number, top_number, result");
        QStringList steps;
        while (detail.next())
            steps << detail.value(3).toString();
        QVERIFY2(steps.join(' ').contains("COVERING INDEX missed_by_child_operation"), qPrintable(steps.join(' ')));
    }

    // Files an earlier Pelmora made, without the mark, are marked and brought up to date on opening,
    // every row kept, the drills of a child deleted before (left by an old fault) included; the
    // file's count of drills is filled from them, and the settings start at their defaults.
    void olderFilesAreUpgradedKeepingTheirRows_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("first version") << 1;
        QTest::newRow("with the indexes") << 2;
        QTest::newRow("marked, child ids never reused") << 3;
    }
    void olderFilesAreUpgradedKeepingTheirRows()
    {
        QFETCH(int, version);
        {
            RawDatabase raw(path());
            QVERIFY(raw.exec("PRAGMA journal_mode=WAL"));
            QVERIFY(createFirstVersionTables(raw));
            if (version >= 3) // children made anew with AUTOINCREMENT, as the step to 3 does
                QVERIFY(raw.exec("DROP TABLE children")
                        && raw.exec("CREATE TABLE children (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                    " name TEXT NOT NULL UNIQUE, last_used INTEGER NOT NULL DEFAULT 0)"));
            if (version >= 2)
                QVERIFY(raw.exec("CREATE INDEX drills_by_child_mode ON drills (child_id, operation, level, finished_at_ms)")
                        && raw.exec("CREATE INDEX missed_by_child_operation"
                                    " ON missed_facts (child_id, operation, left_number, top_number, result)")
                        && raw.exec("CREATE INDEX missed_by_drill ON missed_facts (drill_id)"));
            QVERIFY(raw.exec("INSERT INTO children VALUES (1, 'はなこ', 1), (2, 'Ken', 2)"));
            QVERIFY(raw.exec("INSERT INTO drills VALUES (1, 1, 1764572400000, 32400, 2, 0, 95000, 98)"));
            QVERIFY(raw.exec("INSERT INTO missed_facts VALUES (1, 1, 2, 7, 8, 56)"));
            QVERIFY(raw.exec("INSERT INTO drills VALUES (2, 3, 1764572500000, 32400, 2, 0, 70000, 100)")); // child 3 is gone
            QVERIFY(raw.exec("INSERT INTO drills VALUES (3, 1, 1764486000000, 32400, 2, 0, 90000, 97)")); // the day before
            QVERIFY(raw.exec("INSERT INTO drills VALUES (4, 1, 1764572300000, 32400, 0, 1, 61000, 99)"));
            if (version >= 3)
                QVERIFY(raw.exec("UPDATE sqlite_sequence SET seq = 3 WHERE name = 'children'")
                        && raw.exec(QStringLiteral("PRAGMA application_id = %1").arg(RecordStore::ApplicationId)));
            QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        }
        RecordStore store(path());
        QCOMPARE(store.children(), QList<records::Child>({{1, "はなこ", {}}, {2, "Ken", {}}}));
        QCOMPARE(store.lastUsedChild(), std::optional<qint64>(2));
        const records::ModeSummary summary = store.summary(1, 2, 0);
        QCOMPARE(summary.count, 2);
        QCOMPARE(summary.bestMs, std::optional<qint64>(90000));
        QCOMPARE(summary.last->result.missed, QList<Fact>({{7, 8, 56}}));
        QCOMPARE(summary.last->result.finishedAt.offsetFromUtc(), 9 * 3600);
        QVERIFY(!summary.last->result.seed); // drills before sheet numbers were kept
        QVERIFY(!summary.last->result.paper);
        QCOMPARE(store.dailyBests(1, 2, 0), QList<records::DayBest>({{QDate(2025, 11, 30), 90000, 97},
                                                                   {QDate(2025, 12, 1), 95000, 98}}));
        QCOMPARE(store.modeSummaries(1), QList<records::ModeTotals>({{0, 1, 1, 61000, 61000}, {2, 0, 2, 95000, 90000}}));
        QCOMPARE(store.drillCount(1), 3);
        QCOMPARE(store.drillCount(std::nullopt), 4);
        QCOMPARE(store.modeSetting(1, 2, 0), records::ModeSetting());
        QVERIFY(!store.childSettings(1).hideTime);
        const records::ModeSetting setting{80000, 12u};
        store.setModeSetting(1, 2, 0, setting);
        store.setChildSettings(1, {true});
        QCOMPARE(store.modeSetting(1, 2, 0), setting);
        QVERIFY(store.childSettings(1).hideTime);
        // A child added now gets none of the ids the file has used, so the left-over drill stays apart.
        const qint64 added = store.addChild("たろう");
        QCOMPARE(added, 4);
        QCOMPARE(store.history(added).size(), 0);
        RawDatabase raw(path());
        QCOMPARE(raw.value("SELECT count(*) FROM drills").toInt(), 4);
        QCOMPARE(raw.keptCounts(), QStringList({"1 0 1 1", "1 2 0 2", "3 2 0 1"}));
        QCOMPARE(raw.value("SELECT sql FROM sqlite_master WHERE name = 'drills_by_child_mode_day'").toString(),
                 RecordStore::dailyBestIndexSql());
        QCOMPARE(raw.value("PRAGMA user_version").toInt(), RecordStore::SchemaVersion);
        QCOMPARE(raw.value("PRAGMA application_id").toInt(), RecordStore::ApplicationId);
        QCOMPARE(raw.value("SELECT count(*) FROM sqlite_master WHERE name = 'drills_by_child_mode'").toInt(), 1);
        QCOMPARE(raw.value("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // Files that are not ours to write: refused, named, and left byte for byte as they were.
    // A database is taken as ours by its mark, or (made before the mark) by having exactly our
    // tables at a version we made; its user_version alone proves nothing.
    void unusableFilesAreLeftAlone_data()
    {
        QTest::addColumn<bool>("database");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<StoreError::Kind>("kind");
        const QString mark = QStringLiteral("PRAGMA application_id = %1").arg(RecordStore::ApplicationId);
        const QStringList notes{"CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('keep me')"};
        const QStringList ours{"first version tables", "INSERT INTO children VALUES (1, 'はなこ', 1)"};
        QTest::newRow("text file") << false << QStringList() << StoreError::Kind::Corrupt;
        QTest::newRow("another program's database") << true << notes << StoreError::Kind::Foreign;
        for (int version : {1, 2, RecordStore::SchemaVersion})
            QTest::addRow("another program's database at version %d", version)
                << true << notes + QStringList{QStringLiteral("PRAGMA user_version = %1").arg(version)}
                << StoreError::Kind::Foreign;
        QTest::newRow("our tables and one more")
            << true << ours + notes + QStringList{"PRAGMA user_version = 2"} << StoreError::Kind::Foreign;
        QTest::newRow("our tables at a version we never made without the mark")
            << true << ours + QStringList{"PRAGMA user_version = 3"} << StoreError::Kind::Foreign;
        QTest::newRow("our tables under another program's mark")
            << true << ours + QStringList{"PRAGMA user_version = 2", "PRAGMA application_id = 1179402567"}
            << StoreError::Kind::Foreign;
        QTest::newRow("another program's database in WAL mode")
            << true << QStringList{"PRAGMA journal_mode=WAL"} + notes + QStringList{"PRAGMA user_version = 2"}
            << StoreError::Kind::Foreign;
        QTest::newRow("ours at a version we never made")
            << true << ours + QStringList{mark, "PRAGMA user_version = -1"} << StoreError::Kind::Corrupt;
        QTest::newRow("another program's empty database")
            << true << QStringList{"PRAGMA application_id = -1"} << StoreError::Kind::Foreign;
        QTest::newRow("a newer Pelmora's")
            << true << ours + QStringList{mark, QStringLiteral("PRAGMA user_version = %1").arg(RecordStore::SchemaVersion + 1)}
            << StoreError::Kind::NewerSchema;
    }
    void unusableFilesAreLeftAlone()
    {
        QFETCH(bool, database);
        QFETCH(QStringList, statements);
        QFETCH(StoreError::Kind, kind);
        if (!database) {
            QByteArray text;
            for (int i = 0; i < 300; ++i)
                text += "Hanako 1:23.4 (not a database)\n";
            QVERIFY(writeBytes(path(), text));
        } else {
            RawDatabase raw(path());
            for (const QString &statement : statements)
                QVERIFY(statement == "first version tables" ? createFirstVersionTables(raw) : raw.exec(statement));
        }
        expectRefused(kind, bytesOf(path()));
    }

    // The file is looked at twice, first read-only: both times the same file, whatever its name.
    void pathWithUriCharactersIsReopened()
    {
        const QString folder = m_folder.filePath("はな ?a=1#b%41;c");
        const QString file = folder + "/records.sqlite";
        { RecordStore(file).addChild("Ken"); }
        { QCOMPARE(RecordStore(file).children().size(), 1); }
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"records.sqlite"}));
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"はな ?a=1#b%41;c"})); // nothing made beside the folder
    }

    void damagedFilesAreReportedAsCorrupt_data()
    {
        QTest::addColumn<bool>("cutShort"); // or pages overwritten
        QTest::newRow("pages overwritten") << false;
        QTest::newRow("cut short") << true;
    }
    void damagedFilesAreReportedAsCorrupt()
    {
        QFETCH(bool, cutShort);
        {
            RecordStore store(path());
            const qint64 child = store.addChild("Ken");
            for (int i = 0; i < 400; ++i)
                store.addDrill(child, drillOn(day(1).addSecs(i), 0, 0, 60000 + i, 100, {{1, 2, 3}}));
        }
        QByteArray bytes = bytesOf(path());
        QVERIFY(bytes.size() > 8 * 4096);
        if (cutShort)
            bytes.truncate(3 * 4096);
        else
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
            QVERIFY(store_texts::message(error).contains(path()));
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
                QVERIFY2(error.kind() == kind, qPrintable(store_texts::message(error)));
                QVERIFY(store_texts::message(error).contains(file));
                QVERIFY(store_texts::message(error).contains(folderReadOnly ? "フォルダが よみとりせんよう" : "ファイルが よみとりせんよう"));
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
            QVERIFY2(error.kind() == StoreError::Kind::NotAFile, qPrintable(store_texts::message(error)));
            QVERIFY(store_texts::message(error).contains(file));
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
        QVERIFY2(errors.contains(store_texts::message(StoreError(StoreError::Kind::DiskFull, "", "")).section(':', 0, 0)),
                 qPrintable(errors));
    }

    // A name is one child however its characters were composed, and is kept composed.
    void namesAreComparedComposed()
    {
        RecordStore store(path());
        const qint64 gaku = store.addChild(QStringLiteral("か\u3099く"));
        QCOMPARE(store.addChild(QStringLiteral("がく")), gaku);
        QCOMPARE(store.children(), QList<records::Child>({{gaku, QStringLiteral("がく"), {}}}));
    }

    // Whatever a file's name or a server's words hold, the message spells out what would steer
    // a terminal or a label instead of being read; its own line breaks stay.
    void messagesShowControlCharactersEscaped()
    {
        const QString message = store_texts::message(
            StoreError(StoreError::Kind::Unavailable, QStringLiteral("/tmp/a\x1b]0;PWNED\x07"), QStringLiteral("x\u0000y\u202e")));
        QVERIFY2(message.contains(QStringLiteral("/tmp/a\\x1b]0;PWNED\\x07")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("(x\\x00y\\u202e)")), qPrintable(message));
        QCOMPARE(message.count(u'\n'), 1);
        for (const QChar c : message)
            QVERIFY2(c == u'\n' || (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format),
                     qPrintable(message));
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

        QCOMPARE(store.dailyBests(hanako, 2, 0),
                 QList<records::DayBest>({{QDate(2026, 11, 1), 120000, 90}, {QDate(2026, 11, 2), 80000, 99},
                                          {QDate(2026, 11, 3), 90000, 97}}));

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
        QCOMPARE(store.children(), QList<records::Child>({{ken, "Ken 健", {}}}));
        QCOMPARE(store.history(hanako).size(), 0);
        QCOMPARE(store.mostMissed(hanako, 2, 5).size(), 0);
        QCOMPARE(store.mostMissed(ken, 2, 5).size(), 1);
        QCOMPARE(store.lastUsedChild(), std::optional<qint64>(ken));
    }

    // Each local day's best drill and its score, the day as the drill's own clock showed it; the
    // same with the index that finds it by seeks and without it (a file the index is not yet in).
    void dailyBestsByLocalDay_data()
    {
        QTest::addColumn<bool>("withIndex");
        QTest::addColumn<QList<DrillResult>>("drills");
        QTest::addColumn<QList<records::DayBest>>("days");
        const auto at = [](QDate date, QTime time, int offsetHours) {
            return QDateTime(date, time, Qt::OffsetFromUTC, offsetHours * 3600);
        };
        const QDate first(2026, 11, 1), second(2026, 11, 2);
        struct Row {
            const char *name;
            QList<DrillResult> drills;
            QList<records::DayBest> days;
        };
        const QList<Row> rows{
            {"none", {}, {}},
            {"one drill", {drillOn(at(first, QTime(16, 0), 9), 2, 0, 90'000, 95)}, {{first, 90'000, 95}}},
            {"the day's fastest, the better score of equal times",
             {drillOn(at(first, QTime(16, 0), 9), 2, 0, 90'000, 99), drillOn(at(first, QTime(18, 0), 9), 2, 0, 80'000, 90),
              drillOn(at(first, QTime(19, 0), 9), 2, 0, 80'000, 97), drillOn(at(first, QTime(20, 0), 9), 2, 0, 80'000, 93),
              drillOn(at(second, QTime(7, 0), 9), 2, 0, 85'000, 99)},
             {{first, 80'000, 97}, {second, 85'000, 99}}},
            {"other modes left out",
             {drillOn(at(first, QTime(16, 0), 9), 2, 1, 50'000, 100), drillOn(at(first, QTime(17, 0), 9), 1, 0, 40'000),
              drillOn(at(second, QTime(16, 0), 9), 2, 0, 70'000, 98)},
             {{second, 70'000, 98}}},
            // 23:30 and 0:30 in Tokyo are the same day in UTC, two days on the child's clock.
            {"around midnight east of UTC",
             {drillOn(at(first, QTime(23, 30), 9), 2, 0, 90'000, 91), drillOn(at(second, QTime(0, 30), 9), 2, 0, 95'000, 92)},
             {{first, 90'000, 91}, {second, 95'000, 92}}},
            {"late in the evening west of UTC",
             {drillOn(at(QDate(2026, 12, 31), QTime(23, 30), -5), 2, 0, 90'000, 91)}, {{QDate(2026, 12, 31), 90'000, 91}}},
            // A trip: the later drill, in London, is on the earlier local day.
            {"each drill its own offset",
             {drillOn(at(QDate(2026, 11, 3), QTime(8, 0), 9), 2, 0, 90'000, 91),
              drillOn(at(second, QTime(23, 30), 0), 2, 0, 95'000, 92)},
             {{second, 95'000, 92}, {QDate(2026, 11, 3), 90'000, 91}}},
            // Paper drills count for the best time; the day is marked when its best was on paper.
            {"the day's best on paper",
             {drillOn(at(first, QTime(16, 0), 9), 2, 0, 90'000, 99), onPaper(drillOn(at(first, QTime(17, 0), 9), 2, 0, 80'000, 96)),
              onPaper(drillOn(at(second, QTime(16, 0), 9), 2, 0, 85'000, 99)), drillOn(at(second, QTime(17, 0), 9), 2, 0, 84'000, 95)},
             {{first, 80'000, 96, true}, {second, 84'000, 95, false}}},
            {"a paper drill ties a screen drill with a better score",
             {drillOn(at(first, QTime(16, 0), 9), 2, 0, 80'000, 94), onPaper(drillOn(at(first, QTime(17, 0), 9), 2, 0, 80'000, 98))},
             {{first, 80'000, 98, true}}},
            {"before 1970",
             {drillOn(at(QDate(1969, 12, 31), QTime(23, 0), 0), 2, 0, 90'000, 91),
              drillOn(at(QDate(1970, 1, 1), QTime(1, 0), 0), 2, 0, 95'000, 92)},
             {{QDate(1969, 12, 31), 90'000, 91}, {QDate(1970, 1, 1), 95'000, 92}}},
        };
        for (bool withIndex : {true, false})
            for (const Row &row : rows)
                QTest::addRow("%s, %s", row.name, withIndex ? "index" : "no index") << withIndex << row.drills << row.days;
    }
    void dailyBestsByLocalDay()
    {
        QFETCH(bool, withIndex);
        QFETCH(QList<DrillResult>, drills);
        QFETCH(QList<records::DayBest>, days);
        { RecordStore(path()).addChild("はなこ"); }
        if (!withIndex) {
            RawDatabase raw(path());
            QVERIFY(raw.exec("DROP INDEX drills_by_child_mode_day"));
        }
        RecordStore store(path());
        const qint64 child = store.children().first().id;
        for (const DrillResult &drill : drills)
            store.addDrill(child, drill);
        RecordStore reader(path()); // nothing remembered from the filing
        QCOMPARE(reader.dailyBests(child, 2, 0), days);
        std::optional<qint64> best;
        for (const records::DayBest &day : days)
            best = std::min(day.bestMs, best.value_or(day.bestMs));
        QCOMPARE(reader.summary(child, 2, 0).bestMs, best);
        const records::ChartData chart = records::chartData(reader.dailyBests(child, 2, 0));
        if (best)
            QCOMPARE(chart.points[chart.bestIndex].bestMs, *best); // the star on the best time
    }

    // The count and the days are remembered between refreshes; a drill filed here or by another
    // connection, or a child deleted by another, is seen at the next read all the same.
    void figuresFollowEveryWriter_data()
    {
        QTest::addColumn<QString>("writer"); // "here", "another" or "another deletes"
        QTest::newRow("filed here") << "here";
        QTest::newRow("filed by another connection") << "another";
        QTest::newRow("deleted by another connection") << "another deletes";
    }
    void figuresFollowEveryWriter()
    {
        QFETCH(QString, writer);
        RecordStore here(path()), other(path());
        const qint64 child = here.addChild("はなこ");
        here.addDrill(child, drillOn(day(1), 2, 0, 90'000, 95));
        QCOMPARE(here.summary(child, 2, 0).count, 1);
        QCOMPARE(here.dailyBests(child, 2, 0).size(), 1);

        if (writer == "another deletes") {
            other.deleteChild(child);
            QCOMPARE(here.summary(child, 2, 0).count, 0);
            QVERIFY(!here.summary(child, 2, 0).bestMs);
            QVERIFY(here.dailyBests(child, 2, 0).isEmpty());
            return;
        }
        RecordStore &filer = writer == "here" ? here : other;
        filer.addDrill(child, drillOn(day(1, 18), 2, 0, 70'000, 99)); // a new best of the same day
        filer.addDrill(child, drillOn(day(2), 2, 0, 80'000, 98));
        filer.addDrill(child, drillOn(day(2), 2, 1, 10'000, 98)); // another level
        const records::ModeSummary summary = here.summary(child, 2, 0);
        QCOMPARE(summary.count, 3);
        QCOMPARE(summary.bestMs, std::optional<qint64>(70'000));
        QCOMPARE(summary.last->result.durationMs, 80'000);
        QCOMPARE(here.dailyBests(child, 2, 0),
                 QList<records::DayBest>({{QDate(2026, 11, 1), 70'000, 99}, {QDate(2026, 11, 2), 80'000, 98}}));
        QCOMPARE(here.summary(child, 2, 1).count, 1);
    }

    // The file's count of drills follows every write, ours and another program's: a drill filed,
    // one moved to another mode or child, one deleted, a child deleted; a mode whose last drill
    // goes leaves no row behind.
    void drillCountsFollowEveryWrite()
    {
        RecordStore store(path());
        const qint64 hanako = store.addChild("はなこ");
        const qint64 taro = store.addChild("たろう");
        store.addDrill(hanako, drillOn(day(1), 2, 0, 90'000));
        store.addDrill(hanako, drillOn(day(2), 2, 0, 80'000));
        store.addDrill(taro, drillOn(day(2), 1, 1, 70'000));
        RawDatabase raw(path());
        QCOMPARE(raw.keptCounts(), QStringList({"1 2 0 2", "2 1 1 1"}));
        QVERIFY(raw.exec("INSERT INTO drills (child_id, finished_at_ms, utc_offset_s, operation, level, duration_ms,"
                         " score) VALUES (2, 1764572400000, 32400, 1, 1, 60000, 100)"));
        QCOMPARE(raw.keptCounts(), QStringList({"1 2 0 2", "2 1 1 2"}));
        QVERIFY(raw.exec("UPDATE drills SET operation = 0 WHERE id = 1"));
        QVERIFY(raw.exec("UPDATE drills SET child_id = 1 WHERE id = 4"));
        QVERIFY(raw.exec("UPDATE drills SET duration_ms = 1 WHERE id = 2")); // no mode changed
        QCOMPARE(raw.keptCounts(), QStringList({"1 0 0 1", "1 1 1 1", "1 2 0 1", "2 1 1 1"}));
        QVERIFY(raw.exec("DELETE FROM drills WHERE id = 1"));
        QCOMPARE(raw.keptCounts(), QStringList({"1 1 1 1", "1 2 0 1", "2 1 1 1"}));
        QCOMPARE(store.summary(hanako, 2, 0).count, 1);
        QCOMPARE(store.summary(hanako, 0, 0).count, 0);
        store.deleteChild(hanako);
        QCOMPARE(raw.keptCounts(), QStringList({"2 1 1 1"}));
        QCOMPARE(raw.keptCounts(), raw.countedDrills());
        QCOMPARE(store.modeSummaries(taro), QList<records::ModeTotals>({{1, 1, 1, 70'000, 70'000}}));
    }

    // The most missed facts are those of the child's latest drills in the operation, either level.
    void mostMissedOfTheLatestDrills()
    {
        RecordStore store(path());
        const qint64 child = store.addChild("はなこ");
        store.addDrill(child, drillOn(day(1), 2, 0, 90'000, 97, {{7, 8, 56}, {6, 9, 54}, {8, 7, 56}}));
        store.addDrill(child, drillOn(day(3), 2, 1, 90'000, 98, {{6, 9, 54}, {3, 4, 12}}));
        store.addDrill(child, drillOn(day(2), 2, 0, 90'000, 98, {{3, 4, 12}}));
        store.addDrill(child, drillOn(day(4), 0, 0, 90'000, 98, {{3, 4, 7}})); // another operation
        const auto shown = [&](int recent) {
            QStringList texts;
            for (const records::FactCount &count : store.mostMissed(child, 2, 5, recent))
                texts << records::factText(2, count.fact) + QStringLiteral(" %1").arg(count.times);
            return texts;
        };
        QCOMPARE(shown(2), QStringList({"3 × 4 = 12 2", "6 × 9 = 54 1"})); // day 3 and day 2
        QCOMPARE(shown(3), QStringList({"3 × 4 = 12 2", "6 × 9 = 54 2", "7 × 8 = 56 1", "8 × 7 = 56 1"}));
        QCOMPARE(store.mostMissed(child, 2, 1, 100).size(), 1);
    }

    // What a refresh reads is found through the indexes: no statement scans the drills or the
    // missed facts, and each day's best is sought in drills_by_child_mode_day.
    void refreshReadsThroughIndexes()
    {
        { RecordStore store(path()); }
        RawDatabase raw(path());
        QStringList plans;
        for (const QString &statement : RecordStore::refreshStatements(true)) {
            QSqlQuery detail(QSqlDatabase::database("raw"));
            QVERIFY(detail.prepare("EXPLAIN QUERY PLAN " + statement));
            for (qsizetype i = statement.count('?'); i > 0; --i)
                detail.addBindValue(1);
            QVERIFY2(detail.exec(), qPrintable(detail.lastError().text()));
            QStringList steps;
            while (detail.next())
                steps << detail.value(3).toString();
            const QString plan = steps.join(" | ");
            QVERIFY2(!plan.contains(QRegularExpression("SCAN (drills|missed_facts)\\b")), qPrintable(plan));
            QVERIFY2(plan.contains("USING"), qPrintable(plan));
            plans << plan;
        }
        QVERIFY2(plans[0].contains("drill_counts USING PRIMARY KEY"), qPrintable(plans[0]));
        QVERIFY2(plans[2].contains("INDEX drills_by_child_mode_day"), qPrintable(plans[2]));
        QVERIFY2(plans[3].contains("INDEX missed_by_drill"), qPrintable(plans[3]));
    }

    // The drills read one at a time stop when asked, and the count says how many there are.
    void readDrillsStopsWhenAsked()
    {
        RecordStore store(path());
        const qint64 hanako = store.addChild("はなこ");
        const qint64 ken = store.addChild("Ken");
        for (int d = 1; d <= 3; ++d)
            store.addDrill(hanako, drillOn(day(d), 2, 0, 90'000 + d));
        store.addDrill(ken, drillOn(day(1), 0, 0, 60'000));
        QCOMPARE(store.drillCount(hanako), 3);
        QCOMPARE(store.drillCount(std::nullopt), 4);
        int seen = 0;
        QVERIFY(!store.readDrills(std::nullopt, [&](const records::NamedDrill &) { return ++seen < 2; }));
        QCOMPARE(seen, 2);
        store.addDrill(ken, drillOn(day(2), 0, 0, 60'000)); // the read transaction has ended
        QCOMPARE(store.drillCount(ken), 2);
    }

    // Two record windows on one file: this one is still on a child the other deletes, perhaps
    // adding someone after. The drill finished here is refused, not filed under a stranger, and
    // is filed under whichever child is then chosen for it.
    void drillForADeletedChildIsRefused_data()
    {
        QTest::addColumn<QString>("addedAfter"); // the child added after the deletion, if any
        QTest::addColumn<bool>("addedHere");     // by this window, or by the other one
        QTest::newRow("deleted") << QString() << false;
        QTest::newRow("someone added in the other window") << "はなこ" << false;
        QTest::newRow("someone added in this window") << "はなこ" << true;
        QTest::newRow("the same name added again") << "たろう" << false;
    }
    void drillForADeletedChildIsRefused()
    {
        QFETCH(QString, addedAfter);
        QFETCH(bool, addedHere);
        RecordStore here(path()), other(path());
        const qint64 taro = here.addChild("たろう");
        here.addDrill(taro, drillOn(day(1), 2, 0, 90000));
        other.deleteChild(taro);
        std::optional<qint64> added;
        if (!addedAfter.isEmpty())
            added = (addedHere ? here : other).addChild(addedAfter);

        const DrillResult finished = drillOn(day(2), 2, 0, 80000, 99, {{7, 8, 56}});
        try {
            here.addDrill(taro, finished);
            QFAIL("filed a drill for a deleted child");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::ChildGone);
            QCOMPARE(error.goneChildId(), taro);
            QVERIFY(store_texts::message(error).contains(path()));
        }
        {
            RawDatabase raw(path());
            QCOMPARE(raw.value("SELECT count(*) FROM drills").toInt(), 0);
            QCOMPARE(raw.value("SELECT count(*) FROM missed_facts").toInt(), 0);
        }
        if (added)
            QCOMPARE(other.history(*added).size(), 0);

        // The window asks whose it is; filed again under that child, it is kept whole.
        const qint64 chosen = added ? *added : here.addChild("じろう");
        QVERIFY(chosen != taro);
        here.addDrill(chosen, finished);
        const QList<records::StoredDrill> kept = other.history(chosen);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].result.missed, finished.missed);
        QCOMPARE(other.lastUsedChild(), std::optional<qint64>(chosen));
    }

    // Values no Pelmora writes, as a file changed by hand may hold: read within a drill's ranges,
    // and charted without overflowing.
    void extremeStoredValuesAreReadWithinRange()
    {
        const qint64 child = RecordStore(path()).addChild("Ken");
        {
            RawDatabase raw(path());
            for (const char *row : {"(1, -9223372036854775808, -9223372036854775808, 2, 0, -9223372036854775808, -2147483648)",
                                    "(1, 9223372036854775807, 9223372036854775807, 2, 0, 9223372036854775807, 9223372036854775807)",
                                    "(1, 0, 0, 2, 0, 4611686018427387904, 100)"})
                QVERIFY(raw.exec(QStringLiteral("INSERT INTO drills (child_id, finished_at_ms, utc_offset_s, operation,"
                                                " level, duration_ms, score) VALUES %1").arg(row)));
        }
        RecordStore store(path());
        QCOMPARE(child, 1);
        const QList<records::DayBest> days = store.dailyBests(child, 2, 0);
        QVERIFY(!days.isEmpty());
        for (const records::DayBest &day : days) {
            QVERIFY(day.day.isValid());
            QVERIFY(day.bestMs >= 0 && day.bestMs <= records::LongestDurationMs);
            QVERIFY(day.score >= 0 && day.score <= 100);
        }
        QCOMPARE(days.front().day.year(), 1);
        QCOMPARE(days.back().day.year(), 9999);
        const QList<records::StoredDrill> drills = store.history(child);
        QCOMPARE(drills.size(), 3);
        for (const records::StoredDrill &drill : drills) {
            QVERIFY(drill.result.finishedAt.isValid());
            QVERIFY(std::abs(drill.result.finishedAt.offsetFromUtc()) <= 14 * 3600);
        }
        QCOMPARE(drills.back().result.durationMs, records::LongestDurationMs);
        QCOMPARE(drills.back().result.score, 100);
        QCOMPARE(store.summary(child, 2, 0).bestMs, std::optional<qint64>(0));
        const records::ChartData chart = records::chartData(days);
        for (const records::ChartData::Point &point : chart.points) {
            QVERIFY(point.x >= 0 && point.x <= 1);
            QVERIFY(point.timeY >= 0 && point.timeY <= 1);
        }
    }

    // Each drill keeps its sheet number and paper mark; the table of every mode has the counts,
    // the last and the best times, paper drills counted.
    void seedsPaperAndEveryMode()
    {
        RecordStore store(path());
        const qint64 hanako = store.addChild("はなこ");
        const qint64 taro = store.addChild("たろう");
        DrillResult first = drillOn(day(1), 2, 0, 95'000);
        first.seed = 4'294'967'295u;
        DrillResult paper = drillOn(day(2), 2, 0, 88'000, 97);
        paper.paper = true;
        store.addDrill(hanako, first);
        store.addDrill(hanako, paper);
        store.addDrill(hanako, drillOn(day(3), 2, 0, 91'000));
        store.addDrill(hanako, drillOn(day(3), 0, 1, 61'000));
        store.addDrill(taro, drillOn(day(3), 1, 0, 50'000));

        const QList<records::StoredDrill> history = store.history(hanako);
        QCOMPARE(history.size(), 4);
        QCOMPARE(history[0].result.seed, 4'294'967'295u);
        QVERIFY(!history[0].result.paper);
        QVERIFY(!history[1].result.seed);
        QVERIFY(history[1].result.paper);
        QCOMPARE(store.everyonesHistory().size(), 5);
        QCOMPARE(store.everyonesHistory().first().childName, QString("たろう"));
        const QList<records::DayBest> days = store.dailyBests(hanako, 2, 0);
        QCOMPARE(days.size(), 3);
        QVERIFY(!days[0].paper && days[1].paper && !days[2].paper);
        QCOMPARE(store.summary(hanako, 2, 0).bestMs, 88'000); // the paper drill's

        using records::ModeTotals;
        QCOMPARE(store.modeSummaries(hanako), (QList<ModeTotals>{{0, 1, 1, 61'000, 61'000}, {2, 0, 3, 91'000, 88'000}}));
        QCOMPARE(store.modeSummaries(taro), (QList<ModeTotals>{{1, 0, 1, 50'000, 50'000}}));
    }

    // Target, today's sheet and the hidden time are each child's, and the first two each mode's;
    // they go with the child.
    void settingsPerChildAndMode()
    {
        RecordStore store(path());
        const qint64 hanako = store.addChild("はなこ");
        const qint64 taro = store.addChild("たろう");
        const records::ModeSetting multiply{90'000, 4'294'967'295u};
        store.setModeSetting(hanako, 2, 0, multiply);
        store.setModeSetting(hanako, 0, 0, {std::nullopt, 0u});
        store.setChildSettings(taro, {true});
        QCOMPARE(store.modeSetting(hanako, 2, 0), multiply);
        QCOMPARE(store.modeSetting(hanako, 0, 0), (records::ModeSetting{std::nullopt, 0u}));
        QCOMPARE(store.modeSetting(hanako, 2, 1), records::ModeSetting());
        QCOMPARE(store.modeSetting(taro, 2, 0), records::ModeSetting());
        QVERIFY(!store.childSettings(hanako).hideTime);
        QVERIFY(store.childSettings(taro).hideTime);

        store.setModeSetting(hanako, 2, 0, {std::nullopt, std::nullopt}); // both cleared
        QCOMPARE(store.modeSetting(hanako, 2, 0), records::ModeSetting());

        store.deleteChild(hanako);
        RawDatabase raw(path());
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM mode_settings WHERE child_id = %1").arg(hanako)).toInt(), 0);
    }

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

    // Pelmoras writing at once each keep every drill; ones starting together on a new file, or on
    // an older one that each would bring up to date, all find it theirs and none fails.
    void writersAtOnceAllKeepTheirRows_data()
    {
        QTest::addColumn<QString>("file"); // "current", "none" or "older"
        QTest::addColumn<int>("writers");
        QTest::addColumn<int>("drills");
        QTest::addColumn<int>("rounds");
        QTest::newRow("two writing a while") << "current" << 2 << 150 << 1;
        QTest::newRow("starting together on a new file") << "none" << 3 << 3 << 8;
        QTest::newRow("starting together on an older file") << "older" << 3 << 3 << 8;
    }
    void writersAtOnceAllKeepTheirRows()
    {
        QFETCH(QString, file);
        QFETCH(int, writers);
        QFETCH(int, drills);
        QFETCH(int, rounds);
        for (int round = 0; round < rounds; ++round) {
            init();
            if (file == "current") {
                RecordStore store(path());
            } else if (file == "older") {
                RawDatabase raw(path());
                QVERIFY(raw.exec("PRAGMA journal_mode=WAL") && createFirstVersionTables(raw)
                        && raw.exec("PRAGMA user_version = 1"));
            }
            std::vector<std::unique_ptr<QProcess>> processes;
            for (int i = 0; i < writers; ++i) {
                processes.push_back(std::make_unique<QProcess>());
                processes.back()->start(writer(), {path(), QStringLiteral("child %1").arg(i), QString::number(drills)});
            }
            for (const auto &process : processes) {
                QVERIFY(process->waitForFinished(120000));
                QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
            }
            RecordStore store(path());
            const QList<records::Child> children = store.children();
            QCOMPARE(children.size(), writers);
            for (const records::Child &child : children)
                QCOMPARE(store.history(child.id).size(), drills);
        }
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
