// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A class's outbox on this computer (the private server of tests/support/run-postgres.sh): the
// names kept apart from the drills, each pass of the worker reading the outbox once, as told by
// inotify(7) of the folder's openings, and a drill kept until its row is committed.

#include "class_link/class_session.h"
#include "class_store/class_store.h"
#include "class_link/class_worker.h"
#include "tests/support/test_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

using records::ClassSession;
using records::ClassStore;

namespace {

constexpr int Patience = 30000; // ms

// The openings of a folder and of the files in it, from the moment it is made.
class FolderOpenings {
public:
    explicit FolderOpenings(const QString &folder)
        : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // With the closings: inotify would merge two openings in a row into one.
        inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE);
    }
    ~FolderOpenings() { ::close(m_descriptor); }
    bool valid() const { return m_descriptor >= 0; }

    // What was opened since the last call: "." for the folder itself (a listing), else the file's name.
    QStringList take()
    {
        QStringList opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_descriptor, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->mask & IN_OPEN)
                    opened << (event->len > 0 ? QFile::decodeName(event->name) : QStringLiteral("."));
                at += sizeof(inotify_event) + event->len;
            }
        return opened;
    }

private:
    int m_descriptor;
};

QJsonObject jsonOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// A pupil's worker whose passes run on this thread: done when pass() returns.
struct WorkerHere {
    WorkerHere(const QString &database, const QString &outbox)
        : box(outbox), line(database, records::systemClock()), onThisThread(line), worker(onThisThread, box)
    {
    }
    records::Outbox box;
    records::ClassLine line;
    store_work::DirectStoreOperations<records::ClassLine> onThisThread;
    records::ClassWorker worker;
};

records::DrillResult oneDrill()
{
    return {QDateTime(QDate(2027, 1, 3), QTime(16, 0), Qt::OffsetFromUTC, 9 * 3600), 2, 0, 61000, 99, {{7, 8, 56}},
            std::nullopt, false};
}

} // namespace

class TestClassOutbox : public QObject {
    Q_OBJECT
    QString m_database;
    qint64 m_child = 0;
    std::optional<QTemporaryDir> m_scratch;

    QString outbox() const { return m_scratch->filePath("outbox"); }

private slots:
    void initTestCase() { QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh"); }
    void init()
    {
        m_database = TestDatabase::fresh();
        QVERIFY(!m_database.isEmpty());
        ClassStore teacher(m_database, ClassStore::Purpose::SetUp);
        teacher.upgradeSchema();
        m_child = teacher.addChild("はなこ");
        teacher.addChild("たろう");
        m_scratch.emplace();
        QVERIFY(QDir().mkpath(outbox()));
    }

    // The names are kept apart from the drills, in a folder of their own; a file an earlier
    // version left among the drills is moved there, with this computer's choice.
    void namesAreKeptApartFromTheDrills()
    {
        const QString old = outbox() + "/children.json";
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral(R"({"children":[{"id":"%1","name":"はなこ"}],"canChangeChildren":true,"lastUsed":"%1"})")
                           .arg(m_child).toUtf8());
        }
        ClassSession session(m_database, outbox());
        QCOMPARE(session.childrenFile(), outbox() + "/names/children.json");
        QVERIFY(!QFileInfo::exists(old));
        QCOMPARE(session.lastUsedChild(), std::optional<qint64>(m_child)); // before any read
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead(), Patience);
        QCOMPARE(session.children().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(jsonOf(session.childrenFile()).value("children").toArray().size(), 2, Patience);
        QCOMPARE(jsonOf(session.childrenFile()).value("lastUsed").toString(), QString::number(m_child));
        QCOMPARE(QDir(outbox()).entryList(QDir::Files), QStringList());
    }

    // A pass lists the outbox once, and opens no file but the drills it sends.
    void aPassReadsTheOutboxOnce()
    {
        WorkerHere here(m_database, outbox());
        records::Outbox &box = here.box;
        records::ClassWorker &worker = here.worker;
        const records::DrillResult drill = oneDrill();
        const QUuid id = QUuid::createUuid();
        QCOMPARE(box.put({id, {m_child, drill}}), QString());
        FolderOpenings openings(outbox());
        QVERIFY(openings.valid());
        QSignalSpy sent(&worker, &records::ClassWorker::sent);

        worker.pass(); // on this thread: done when it returns
        QCOMPARE(sent.size(), 1);
        QStringList files = openings.take();
        files.removeAll("."); // the listing, and the folder synced after the removal
        QCOMPARE(files, QStringList({id.toString(QUuid::WithoutBraces) + ".json"}));
        QVERIFY(!QFileInfo::exists(outbox() + "/" + files.front())); // the server has it
        worker.pass(); // nothing waits: one listing, no file opened
        QCOMPARE(openings.take(), QStringList({"."}));
    }

    // The server answers a drill's row before its COMMIT, which can still fail: a server stopped
    // meanwhile ends the connection there. The drill stays in the outbox until the COMMIT is
    // done; one the server refuses then is set aside. A deferred trigger fails the COMMIT here.
    void aDrillIsKeptUntilItsCommitIsDone_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("keptAs");
        QTest::newRow("server shutting down") << "57P01" << ".json";
        QTest::newRow("connection lost") << "08006" << ".json";
        QTest::newRow("refused at the commit") << "23514" << ".gone";
    }
    void aDrillIsKeptUntilItsCommitIsDone()
    {
        QFETCH(QString, state);
        QFETCH(QString, keptAs);
        QVERIFY(TestDatabase::exec(m_database,
                                   QStringLiteral("CREATE FUNCTION failing_commit() RETURNS trigger LANGUAGE plpgsql AS"
                                                  " $$BEGIN RAISE EXCEPTION 'commit failed' USING ERRCODE = '%1'; END$$")
                                       .arg(state)));
        QVERIFY(TestDatabase::exec(m_database, "CREATE CONSTRAINT TRIGGER commit_fails AFTER INSERT ON drills"
                                               " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION failing_commit()"));
        WorkerHere here(m_database, outbox());
        records::Outbox &box = here.box;
        records::ClassWorker &worker = here.worker;
        const records::DrillResult drill = oneDrill();
        const QUuid id = QUuid::createUuid();
        const QString file = outbox() + "/" + id.toString(QUuid::WithoutBraces);
        QCOMPARE(box.put({id, {m_child, drill}}), QString());

        worker.pass();
        QCOMPARE(TestDatabase::value(m_database, "SELECT count(*) FROM drills").toInt(), 0);
        QVERIFY2(QFileInfo::exists(file + keptAs), qPrintable(QDir(outbox()).entryList(QDir::Files).join(' ')));

        QVERIFY(TestDatabase::exec(m_database, "DROP TRIGGER commit_fails ON drills"));
        worker.pass(); // a connection made afresh
        const int onServer = keptAs == ".json" ? 1 : 0; // one set aside is never sent
        QCOMPARE(TestDatabase::value(m_database, "SELECT count(*) FROM drills").toInt(), onServer);
        QCOMPARE(QFileInfo::exists(file + keptAs), onServer == 0);
    }
};

QTEST_GUILESS_MAIN(TestClassOutbox)
#include "test_class_outbox.moc"
