// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A teacher's sign-in to the real pelmora-server, against a private PostgreSQL server that
// checks passwords (run-postgres.sh --passwords): the cookie refused once signed out, and what
// the server's log says of a sign-in refused: a wrong login as one, a database away as that, an
// address held back once, never the login, its password, the connection string or a child's name.

#include "class_store/class_store.h"
#include "tests/support/class_server_process.h"
#include "tests/support/class_database.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000; // a busy machine's worst, never a measure
const QByteArray TeacherPassword = "chalk-2027";
const QString ChildName = QStringLiteral("あおい");

QByteArray loginName(const QString &connection) { return connection.section(QStringLiteral("user="), -1).toLatin1(); }

QByteArray teacherRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                          const QByteArray &cookie = {})
{
    return httpRequest(method, path, body, "application/json",
                       "Origin: http://pelmora\r\n" + (cookie.isEmpty() ? QByteArray() : "Cookie: " + cookie + "\r\n"));
}

QByteArray signInBody(const QByteArray &login, const QByteArray &password)
{
    return "{\"login\":\"" + login + "\",\"password\":\"" + password + "\"}";
}

} // namespace

class TestTeacherSignIn : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_database; // as its owner
    TestDatabase::Logins m_logins;
    std::unique_ptr<ServerProcess> m_server;
    QByteArray m_log; // the server's standard error so far

    // The server's log from `from` on, once it holds `line` (or the patience is out).
    QByteArray logSince(qsizetype from, const QByteArray &line)
    {
        QDeadlineTimer patience(Patience);
        while (!m_log.mid(from).contains(line) && !patience.hasExpired()) {
            QTest::qWait(20);
            m_log += m_server->errors();
        }
        return m_log.mid(from);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh --passwords");
        const ClassDatabase made = freshClassDatabase();
        m_database = made.database;
        m_logins = made.logins;
        QVERIFY(!m_logins.teacher.isEmpty());
        QVERIFY(TestDatabase::exec(m_database, QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                                   .arg(QString::fromLatin1(loginName(m_logins.teacher)),
                                                        QString::fromLatin1(TeacherPassword))));
        records::ClassStore(m_database).importRoster({{1, ChildName}});

        const QString web = m_scratch.filePath(QStringLiteral("web"));
        QVERIFY(QDir().mkpath(web));
        QVERIFY(writeFile(web + QStringLiteral("/index.html"), "<!doctype html><title>Pelmora</title>"));
        const QString config = m_scratch.filePath(QStringLiteral("server.conf"));
        QVERIFY(writeFile(config, "[classes]\n3-1 = \"" + m_logins.pupil.toUtf8() + "\"\n[server]\nlisten = 127.0.0.1:0\n"));
        m_server = std::make_unique<ServerProcess>(QStringLiteral(PELMORA_SERVER));
        QVERIFY(m_server->start({"--config", config, "--web-root", web}));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->get("/3-1/api/class").status, 200, Patience);
    }
    void cleanupTestCase() { m_server.reset(); }

    void cookieRefusedOnceSignedOut()
    {
        const HttpAnswer signedIn = exchange(m_server->url(), teacherRequest("POST", "/3-1/api/teacher/session",
                                                                             signInBody(loginName(m_logins.teacher),
                                                                                        TeacherPassword)));
        QCOMPARE(signedIn.status, 204);
        const QByteArray setCookie = signedIn.header("Set-Cookie");
        const QByteArray cookie = setCookie.left(setCookie.indexOf(';'));
        const QByteArray table = "/3-1/api/teacher/table?operation=0&level=1";
        QCOMPARE(exchange(m_server->url(), teacherRequest("GET", table, {}, cookie)).status, 200);

        const HttpAnswer signedOut = exchange(m_server->url(), teacherRequest("POST", "/3-1/api/teacher/signout", "{}", cookie));
        QCOMPARE(signedOut.status, 204);
        QVERIFY2(signedOut.header("Set-Cookie").contains("Max-Age=0"), signedOut.head.constData());
        QCOMPARE(exchange(m_server->url(), teacherRequest("GET", table, {}, cookie)).status, 401);
        QCOMPARE(exchange(m_server->url(), teacherRequest("POST", "/3-1/api/teacher/start",
                                                          "{\"operation\":0,\"level\":1,\"sheet\":\"\"}", cookie))
                     .status,
                 401);
        QCOMPARE(TestDatabase::value(m_database, QStringLiteral("SELECT count(*) FROM class_starts")).toInt(), 0);
    }

    // In this order: the database is stopped in the last row.
    void refusalLoggedAsWhatItIs_data()
    {
        QTest::addColumn<QByteArray>("login"); // empty: the teacher's
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("databaseStopped");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("logged");
        QTest::addColumn<QByteArray>("notLogged");
        const QByteArray refused = "pelmora-server: sign-in refused for a login of class 3-1\n";
        const QByteArray away = "pelmora-server: a teacher's sign-in at class 3-1: cannot reach the database\n";
        QTest::newRow("a wrong password") << QByteArray() << QByteArray("chalk-2026") << false << 401 << refused << away;
        QTest::newRow("no such login") << QByteArray("nobody_here") << TeacherPassword << false << 401 << refused << away;
        QTest::newRow("the database stopped") << QByteArray() << TeacherPassword << true << 503 << away << refused;
    }
    void refusalLoggedAsWhatItIs()
    {
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, password);
        QFETCH(bool, databaseStopped);
        QFETCH(int, status);
        QFETCH(QByteArray, logged);
        QFETCH(QByteArray, notLogged);
        if (login.isEmpty())
            login = loginName(m_logins.teacher);
        if (databaseStopped)
            QVERIFY(TestDatabase::control(QStringLiteral("stop")));
        const auto restart = qScopeGuard([databaseStopped] {
            if (databaseStopped)
                TestDatabase::control(QStringLiteral("start"));
        });
        m_log += m_server->errors();
        const qsizetype before = m_log.size();
        const HttpAnswer answer =
            exchange(m_server->url(), teacherRequest("POST", "/3-1/api/teacher/session", signInBody(login, password)));
        QCOMPARE(answer.status, status);
        const QByteArray log = logSince(before, logged);
        QVERIFY2(log.contains(logged), log.constData());
        QVERIFY2(!log.contains(notLogged), log.constData());
        if (!databaseStopped) // the one line, without the database's words
            QCOMPARE(log, logged);
        // The pupils' own connection says it lost the database, in its own words; the teacher's
        // login and password are in no line.
        for (const QByteArray &secret : {login, password, ChildName.toUtf8()})
            QVERIFY2(!log.contains(secret), log.constData());
    }

    // Last: it leaves this address held back. Wrong passwords until the server holds the address
    // back, then more tries refused: one line says so, naming the class and the address, and
    // neither the login nor a password.
    void holdingBackLoggedOnce()
    {
        const QByteArray login = loginName(m_logins.teacher);
        const QByteArray wrong = "chalk-1999";
        const auto tryOnce = [&] {
            return exchange(m_server->url(),
                            teacherRequest("POST", "/3-1/api/teacher/session", signInBody(login, wrong)))
                .status;
        };
        m_log += m_server->errors();
        const qsizetype before = m_log.size();
        // The database comes back from the row before; a try while it is away (503) counts not.
        int status = 401;
        QDeadlineTimer patience(Patience);
        for (int wrongTries = 0; (status == 401 && wrongTries < 20) || (status == 503 && !patience.hasExpired());) {
            status = tryOnce();
            if (status == 503)
                QTest::qWait(100);
            else
                ++wrongTries;
        }
        QCOMPARE(status, 429);
        QCOMPARE(tryOnce(), 429);
        QCOMPARE(tryOnce(), 429);
        const QByteArray held = "pelmora-server: sign-ins from 127.0.0.1 held back for ";
        const QByteArray log = logSince(before, held);
        QCOMPARE(log.count(held), 1);
        QVERIFY2(log.contains("wrong passwords within a minute (refused first at class 3-1)\n"), log.constData());
        for (const QByteArray &secret : {login, wrong, TeacherPassword})
            QVERIFY2(!log.contains(secret), log.constData());
    }
};

QTEST_GUILESS_MAIN(TestTeacherSignIn)
#include "test_teacher_sign_in.moc"
