// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// One pelmora-server for a school's two classes, each its own database on a private PostgreSQL
// server (run-postgres.sh), named in the configuration file: the first page lists them, each
// class's page and API sees only its own children and drills, a teacher's session of one class
// is nothing on the other, one class's database away leaves the other filing drills, and wrong
// logins are counted for the whole server.

#include "class_store/class_store.h"
#include "tests/support/class_server_process.h"
#include "tests/support/class_database.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000; // a busy machine's worst, never a measure

// What the tests need of one class. The owner's connection fills the database and counts its rows
// behind the server's back, the pupil's login goes into the server's configuration, and the
// teacher's is used to sign in. childId stays 0 until makeClass() has read it back.
struct SchoolClass {
    QString database; // as its owner
    TestDatabase::Logins logins;
    qint64 childId = 0;
};

QByteArray drillOf(qint64 childId)
{
    // A new id on each call, so that no drill can be taken for one filed before. The child's id
    // travels as a double, exact for whole numbers up to 2^53.
    const QJsonObject drill{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                            {"childId", double(childId)}, {"operation", 0}, {"level", 1}, {"durationMs", 61000},
                            {"score", 100}, {"missed", QJsonArray{}}, {"sheet", 7}, {"ageMs", 0}};
    return QJsonDocument(drill).toJson(QJsonDocument::Compact);
}

QStringList namesIn(const QByteArray &classAnswer)
{
    // An answer that is no JSON, or has no children, gives an empty list, so a failed request
    // shows up as a mismatch of names.
    QStringList names;
    for (const QJsonValue &child : QJsonDocument::fromJson(classAnswer).object().value("children").toArray())
        names.append(child.toObject().value("name").toString());
    return names;
}

QByteArray teacherRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                          const QByteArray &cookie = {})
{
    // The extra headers are passed as raw text, so each has to end with its own CRLF. With no
    // cookie the header is left out, not sent empty.
    return httpRequest(method, path, body, "application/json",
                       "Origin: http://pelmora\r\n" + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n"));
}

} // namespace

// The tests share one server and two databases and run in the order they are declared. Each
// therefore leaves both classes usable for the next, and drills are counted as a difference, never
// as a total.
class TestSchoolServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    SchoolClass m_first;  // 3-1
    SchoolClass m_second; // 3-2
    // Made only once the configuration file exists. Declared after m_scratch, so it is also
    // destroyed before the folder its files are in.
    std::unique_ptr<ServerProcess> m_server;

    static qint64 drillRows(const SchoolClass &schoolClass)
    {
        // Asked of the database itself, so a drill counts only when it was stored, whatever the
        // server answered.
        return TestDatabase::value(schoolClass.database, QStringLiteral("SELECT count(*) FROM drills")).toLongLong();
    }
    static QByteArray loginName(const QString &connection)
    {
        // Takes all that follows the last "user=", so the login has to be the connection string's
        // last entry: "dbname=a user=b" gives b.
        return connection.section(QStringLiteral("user="), -1).toLatin1();
    }
    static bool allowConnections(const SchoolClass &schoolClass, bool allow)
    {
        // As with loginName(), everything after the last "dbname=" is taken, so the name has to
        // stand last in the owner's string.
        const QString name = schoolClass.database.section(QStringLiteral("dbname="), -1);
        // Sent over the server's own connection, not the class's, which may be shut.
        // ALLOW_CONNECTIONS turns away new connections only; those already open would go on
        // working.
        if (!TestDatabase::exec(TestDatabase::server(),
                                QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(name, allow ? "true" : "false")))
            return false;
        // Shutting a database also ends the sessions still open on it. This comes after the ALTER,
        // so that pelmora-server cannot connect again in between. Opening one needs nothing more.
        return allow || TestDatabase::exec(TestDatabase::server(),
                                           QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                                          " WHERE datname = '%1'").arg(name));
    }

    bool makeClass(SchoolClass &schoolClass, const QString &childName)
    {
        const ClassDatabase made = freshClassDatabase();
        schoolClass.database = made.database;
        schoolClass.logins = made.logins;
        // Without a teacher's login the database was not made, so the store is not opened on it.
        if (schoolClass.logins.teacher.isEmpty())
            return false;
        records::ClassStore owner(schoolClass.database);
        owner.importRoster({{1, childName}});
        const QList<records::Child> children = owner.children();
        // The database gives out the id, so it is read back after the import. An import that left
        // no child gives 0, and the function returns false.
        schoolClass.childId = children.isEmpty() ? 0 : children.first().id;
        return !schoolClass.logins.pupil.isEmpty() && schoolClass.childId != 0;
    }

private slots:
    void initTestCase()
    {
        // A check that fails in initTestCase() makes Qt Test skip all the tests, so none of them
        // runs without its server and classes.
        QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh");
        QVERIFY(makeClass(m_first, QStringLiteral("あおい")));
        QVERIFY(makeClass(m_second, QStringLiteral("そら")));
        const QString web = m_scratch.filePath(QStringLiteral("web"));
        QVERIFY(QDir().mkpath(web));
        QVERIFY(writeFile(web + QStringLiteral("/index.html"), "<!doctype html><title>Pelmora</title>"));
        QVERIFY(writeFile(web + QStringLiteral("/teacher.css"), "body { margin: 0; }"));
        // Not asked for by its contents: it has to exist so that the 404 for /teacher.html at the
        // school's own address means refused, not missing.
        QVERIFY(writeFile(web + QStringLiteral("/teacher.html"), "<!doctype html><title>Pelmora</title>"));
        const QString config = m_scratch.filePath(QStringLiteral("server.conf"));
        // The keys are the classes' names and become the folders in their addresses. Only the
        // pupils' logins are written here; a teacher's comes with the sign-in. Port 0 lets the
        // system choose a free one, which m_server->url() then tells.
        QVERIFY(writeFile(config, "[classes]\n3-1 = \"" + m_first.logins.pupil.toUtf8() + "\"\n3-2 = \""
                                      + m_second.logins.pupil.toUtf8() + "\"\n[server]\nlisten = 127.0.0.1:0\n"));
        m_server = std::make_unique<ServerProcess>(QStringLiteral(PELMORA_SERVER));
        QVERIFY(m_server->start({"--config", config, "--web-root", web}));
    }
    void cleanupTestCase() { m_server.reset(); }

    void schoolPageListsTheClasses()
    {
        const HttpAnswer school = m_server->get("/");
        QCOMPARE(school.status, 200);
        QVERIFY(school.header("Content-Type").startsWith("text/html"));
        QVERIFY(school.header("Content-Security-Policy").contains("default-src 'none'"));
        // The link is relative: from "/" it leads to "/3-1/", with the slash at its end.
        QVERIFY2(school.body.contains("<a class=\"class-name\" href=\"3-1/\">3-1</a>"), school.body.constData());
        QVERIFY(school.body.contains("href=\"3-2/teacher.html\">"));
        QVERIFY(school.body.contains("<link rel=\"stylesheet\" href=\"teacher.css\">"));
        QVERIFY(!school.body.contains("<script"));
    }

    void addressesOfTheSchool_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("a class's page") << QByteArray("/3-1/") << 200;
        QTest::newRow("its file by name") << QByteArray("/3-2/index.html") << 200;
        // The slash matters to the page's relative links: from /3-1 a link to index.html would
        // lead to /index.html, outside the class.
        QTest::newRow("the class without its slash") << QByteArray("/3-1") << 308;
        QTest::newRow("no such class") << QByteArray("/3-9/") << 404;
        QTest::newRow("a class's name in another case") << QByteArray("/3-1X/") << 404;
        QTest::newRow("no API at the school's own address") << QByteArray("/api/class") << 404;
        QTest::newRow("no page at the school's own address") << QByteArray("/index.html") << 404;
        QTest::newRow("the school's page's stylesheet") << QByteArray("/teacher.css") << 200;
        QTest::newRow("no other file of the pages there") << QByteArray("/teacher.html") << 404;
        // /3-2/index.html itself answers 200 above, so a server that resolved the ".." would
        // answer 200 here and fail the row.
        QTest::newRow("out of a class's folder") << QByteArray("/3-1/../3-2/index.html") << 404;
    }
    void addressesOfTheSchool()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        const HttpAnswer answer = m_server->get(path);
        // Where 404 is expected a 400 will do as well: either way the address gives nothing. The
        // other statuses have to match exactly.
        QVERIFY2(answer.status == status || (status == 404 && answer.status == 400), answer.head.constData());
        if (status == 308)
            QCOMPARE(answer.header("Location"), QByteArray("/3-1/"));
    }

    void eachClassItsOwnChildrenAndDrills()
    {
        QCOMPARE(namesIn(m_server->get("/3-1/api/class").body), QStringList{QStringLiteral("あおい")});
        QCOMPARE(namesIn(m_server->get("/3-2/api/class").body), QStringList{QStringLiteral("そら")});
        // Both databases are counted before and after. Each numbers its children by itself, so the
        // two ids may be equal, and a drill filed in the wrong class need not be refused there.
        const qint64 firstBefore = drillRows(m_first);
        const qint64 secondBefore = drillRows(m_second);
        QCOMPARE(m_server->send("POST", "/3-1/api/drills", drillOf(m_first.childId)).status, 201);
        QCOMPARE(drillRows(m_first), firstBefore + 1);
        QCOMPARE(drillRows(m_second), secondBefore);
    }

    void teacherOfOneClassOnly()
    {
        const QByteArray body = "{\"login\":\"" + loginName(m_first.logins.teacher) + "\",\"password\":\"chalk\"}";
        const HttpAnswer signedIn = exchange(m_server->url(), teacherRequest("POST", "/3-1/api/teacher/session", body));
        QCOMPARE(signedIn.status, 204);
        const QByteArray setCookie = signedIn.header("Set-Cookie");
        // The path keeps a browser from sending the cookie to the other class. The requests to
        // /3-2 below send it by hand all the same, so their 401 is the server's own doing.
        QVERIFY2(setCookie.contains("; Path=/3-1/"), setCookie.constData());
        // Only the name and value go back to the server; the attributes from the first semicolon
        // on are for the browser.
        const QByteArray cookie = setCookie.left(setCookie.indexOf(';'));
        const QByteArray table = "/api/teacher/table?operation=0&level=1";
        QCOMPARE(exchange(m_server->url(), teacherRequest("GET", "/3-1" + table, {}, cookie)).status, 200);
        QCOMPARE(exchange(m_server->url(), teacherRequest("GET", "/3-2" + table, {}, cookie)).status, 401);
        QCOMPARE(exchange(m_server->url(), teacherRequest("POST", "/3-2/api/teacher/start",
                                                          "{\"operation\":0,\"level\":1,\"sheet\":\"\"}", cookie))
                     .status,
                 401);
        QCOMPARE(exchange(m_server->url(), teacherRequest("POST", "/3-1/api/teacher/signout", "{}", cookie)).status, 204);
    }

    void oneDatabaseAwayTheOtherFiles()
    {
        QVERIFY(allowConnections(m_second, false));
        // A failed check returns from the test at once. Without this guard the second class would
        // then stay shut for the tests that follow. After a full run it only repeats what was
        // already done.
        const auto restore = qScopeGuard([this] { allowConnections(m_second, true); });
        QDeadlineTimer patience(Patience);
        // The server may take a moment to notice that its connection is gone, so it is asked again
        // until it answers 503 or the time is up. The check after the loop decides.
        while (m_server->get("/3-2/api/class").status != 503 && !patience.hasExpired())
            QTest::qWait(50);
        QCOMPARE(m_server->get("/3-2/api/class").status, 503);

        const qint64 before = drillRows(m_first);
        QCOMPARE(m_server->send("POST", "/3-1/api/drills", drillOf(m_first.childId)).status, 201);
        QCOMPARE(drillRows(m_first), before + 1);
        QCOMPARE(namesIn(m_server->get("/3-1/api/class").body), QStringList{QStringLiteral("あおい")});

        QVERIFY(allowConnections(m_second, true));
        // The same timer starts afresh, so time spent waiting for the loss is not taken from the
        // wait for the return.
        patience.setRemainingTime(Patience);
        while (m_server->get("/3-2/api/class").status != 200 && !patience.hasExpired())
            QTest::qWait(100);
        QCOMPARE(namesIn(m_server->get("/3-2/api/class").body), QStringList{QStringLiteral("そら")});
    }

    // Last: it leaves this address held back. Guesses spread over the classes count together.
    void wrongLoginsCountedAcrossClasses()
    {
        const QByteArray body = "{\"login\":\"nobody_here\",\"password\":\"guess\"}";
        // Three guesses go to 3-1 and two to 3-2, and each is still answered 401. The sixth goes
        // to 3-2, which has had only two of its own, so its 429 can come only from a count kept
        // across the classes.
        for (const char *folder : {"/3-1", "/3-2", "/3-1", "/3-2", "/3-1"})
            QCOMPARE(exchange(m_server->url(), teacherRequest("POST", QByteArray(folder) + "/api/teacher/session", body)).status, 401);
        const HttpAnswer held = exchange(m_server->url(), teacherRequest("POST", "/3-2/api/teacher/session", body));
        QCOMPARE(held.status, 429);
        // A missing header reads as 0 and fails here too.
        QVERIFY(held.header("Retry-After").toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TestSchoolServer)
#include "test_school_server.moc"
