// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Records in a home folder on a network file system, with statfs(2) stood in for (this machine
// mounts none): the family's file leaves WAL for a rollback journal held by one Pelmora at a time,
// and a class's outbox stays on this computer's own disk.

#include "family_store/network_file_system.h"
#include "class_link/outbox.h"
#include "family_store/record_store.h"
#include "tests/support/scoped_environment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/vfs.h>
#include <unistd.h>

namespace {

// What the stand-in statfs answers, and the paths it was asked about.
long fakeType = 0;
bool fakeFails = false;
QStringList askedPaths;

int fakeStatfs(const char *path, struct statfs *result)
{
    askedPaths << QFile::decodeName(path);
    if (fakeFails)
        return -1;
    *result = {};
    result->f_type = fakeType;
    return 0;
}

constexpr long Ext4 = 0xEF53;
constexpr long Nfs = 0x6969;

QString journalModeOf(const QString &path)
{
    QString mode;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next())
                mode = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return mode;
}

} // namespace

class TestNetworkFileSystem : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

private slots:
    void init()
    {
        fakeType = 0;
        fakeFails = false;
        askedPaths.clear();
    }

    void kindsAreTold_data()
    {
        QTest::addColumn<long>("type");
        QTest::addColumn<QString>("kind"); // empty: a local disk
        QTest::newRow("ext4") << Ext4 << QString();
        QTest::newRow("tmpfs") << 0x01021994L << QString();
        QTest::newRow("NFS") << Nfs << "NFS";
        QTest::newRow("SMB") << 0x517BL << "SMB";
        QTest::newRow("CIFS") << long(0xFF534D42) << "CIFS";
        QTest::newRow("SMB2") << long(0xFE534D42) << "SMB2";
        QTest::newRow("FUSE") << 0x65735546L << "FUSE";
    }
    void kindsAreTold()
    {
        QFETCH(long, type);
        QFETCH(QString, kind);
        fakeType = type;
        const std::optional<QString> found = records::networkFileSystem(m_folder.path(), fakeStatfs);
        QCOMPARE(found.value_or(QString()), kind);
    }

    // A file not made yet is on its nearest folder's file system; statfs failing is no network.
    void pathsNotThereYetAndFailures()
    {
        fakeType = Nfs;
        QVERIFY(records::networkFileSystem(m_folder.filePath("a/b/records.sqlite"), fakeStatfs));
        QCOMPARE(askedPaths, QStringList({m_folder.path()}));
        fakeFails = true;
        QVERIFY(!records::networkFileSystem(m_folder.path(), fakeStatfs));
        QVERIFY(!records::networkFileSystem(m_folder.path())); // the real statfs: this test's folder is local
    }

    // On a network file system: a rollback journal, and one Pelmora at a time.
    void familyFileOnANetworkFileSystem_data()
    {
        QTest::addColumn<long>("type");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<bool>("secondAtOnce");
        QTest::newRow("local disk") << Ext4 << "wal" << true;
        QTest::newRow("NFS") << Nfs << "delete" << false;
    }
    void familyFileOnANetworkFileSystem()
    {
        QFETCH(long, type);
        QFETCH(QString, journal);
        QFETCH(bool, secondAtOnce);
        fakeType = type;
        const QString path = m_folder.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()));
        {
            records::RecordStore store(path, 50, fakeStatfs);
            QCOMPARE(store.networkFileSystem().has_value(), type == Nfs);
            const qint64 child = store.addChild("はなこ");
            store.addDrill(child, {QDateTime::currentDateTime(), 2, 0, 60000, 99, {}, std::nullopt, false});
            QCOMPARE(QFile::exists(path + "-wal"), journal == "wal");
            bool opened = true;
            try {
                records::RecordStore second(path, 50, fakeStatfs);
                second.children();
            } catch (const records::StoreError &error) {
                QCOMPARE(error.kind(), records::StoreError::Kind::Busy);
                opened = false;
            }
            QCOMPARE(opened, secondAtOnce);
        }
        QCOMPARE(journalModeOf(path), journal);
        records::RecordStore again(path, 50, fakeStatfs); // the drill is there for the next one
        QCOMPARE(again.history(again.children().front().id).size(), 1);
    }

    // A class's outbox is on this computer's own disk, even for a home on the network.
    void outboxStaysOnThisComputer()
    {
        const ScopedEnvironment home({"XDG_DATA_HOME=" + m_folder.filePath("data")});
        fakeType = Ext4;
        const QString local = records::Outbox::defaultFolder("service=class", fakeStatfs);
        QVERIFY2(local.startsWith(m_folder.filePath("data/pelmora/outbox/")), qPrintable(local));
        QCOMPARE(records::Outbox::defaultFolder("service=class", fakeStatfs), local); // the same each time
        QVERIFY(records::Outbox::defaultFolder("service=other", fakeStatfs) != local); // one per database
        fakeType = Nfs;
        const QString away = records::Outbox::defaultFolder("service=class", fakeStatfs);
        QVERIFY2(away.startsWith(QStringLiteral("/var/tmp/pelmora-%1/outbox/").arg(::getuid())), qPrintable(away));
    }
};

QTEST_GUILESS_MAIN(TestNetworkFileSystem)
#include "test_network_file_system.moc"
