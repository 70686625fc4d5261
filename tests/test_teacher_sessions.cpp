// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teachers' sessions against a private PostgreSQL server that checks passwords
// (run-postgres.sh --passwords), on a clock moved by hand: what a sign-in comes to, a session
// ended after a school day without use but not while it is used, and signing out.

#include "server/database_worker.h"
#include "server_http/own_thread.h"
#include "server/teacher_sessions.h"
#include "tests/support/manual_clock.h"
#include "tests/support/class_database.h"
#include "tests/support/test_database.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Outcome = TeacherSessions::Outcome;

Q_DECLARE_METATYPE(Outcome)

namespace {

constexpr int Patience = 30000; // a busy machine's worst, never a measure
const QString TeacherPassword = QStringLiteral("chalk-2027");

QString loginName(const QString &connection) { return connection.section(QStringLiteral("user="), -1); }

} // namespace

class TestTeacherSessions : public QObject {
    Q_OBJECT

    TestDatabase::Logins m_logins;
    QThread m_pupilsThread;
    DatabaseWorker *m_pupils = nullptr; // on its thread, deleted there
    ManualClock m_clock;
    std::unique_ptr<TeacherSessions> m_sessions;

    struct SignedIn {
        std::optional<Outcome> outcome;
        QByteArray token;
    };
    SignedIn signIn(const records::Login &login)
    {
        auto answer = std::make_shared<SignedIn>();
        m_sessions->signIn(login, [answer](Outcome outcome, const QByteArray &token) {
            answer->outcome = outcome;
            answer->token = token;
        });
        QDeadlineTimer patience(Patience);
        while (!answer->outcome && !patience.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return *answer;
    }
    records::Login teacher() const { return {loginName(m_logins.teacher), TeacherPassword}; }
    QByteArray signedInToken()
    {
        const SignedIn answer = signIn(teacher());
        return answer.outcome == Outcome::SignedIn ? answer.token : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh --passwords");
        const auto [database, logins] = freshClassDatabase();
        m_logins = logins;
        QVERIFY(!m_logins.teacher.isEmpty());
        QVERIFY(TestDatabase::exec(database, QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                                                 .arg(loginName(m_logins.teacher), TeacherPassword)));
        m_pupils = onThreadOfItsOwn(m_pupilsThread, new DatabaseWorker(m_logins.pupil), &DatabaseWorker::connectNow);
        m_pupilsThread.start();
        m_sessions = std::make_unique<TeacherSessions>(m_logins.pupil, *m_pupils, QStringLiteral("3-1"), m_clock);
    }
    void cleanupTestCase()
    {
        m_sessions.reset();
        m_pupilsThread.quit();
        m_pupilsThread.wait();
    }

    void signInOutcome_data()
    {
        QTest::addColumn<QString>("login"); // empty: the teacher's
        QTest::addColumn<QString>("password");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("the teacher's password") << QString() << TeacherPassword << Outcome::SignedIn;
        QTest::newRow("a wrong password") << QString() << "chalk-2026" << Outcome::WrongLogin;
        QTest::newRow("no such login") << "nobody_here" << TeacherPassword << Outcome::WrongLogin;
        // The pupils' logins are trusted by this server: in, but no teacher.
        QTest::newRow("a pupil's login") << loginName(m_logins.pupil) << "anything" << Outcome::NotATeacher;
    }
    void signInOutcome()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(Outcome, outcome);
        const SignedIn answer = signIn({login.isEmpty() ? loginName(m_logins.teacher) : login, password});
        QVERIFY(answer.outcome);
        QCOMPARE(*answer.outcome, outcome);
        QCOMPARE(answer.token.isEmpty(), outcome != Outcome::SignedIn);
        if (outcome == Outcome::SignedIn)
            QVERIFY(m_sessions->worker(answer.token));
    }

    // The session used at the minutes given after signing in, each but the last while it is
    // valid; whether it is valid at the last.
    void endedAfterASchoolDayWithoutUse_data()
    {
        QTest::addColumn<QList<int>>("usedAtMinutes");
        QTest::addColumn<bool>("stillSignedIn");
        QTest::newRow("used 9h59m after") << QList<int>{9 * 60 + 59} << true;
        QTest::newRow("10h without use") << QList<int>{10 * 60} << false;
        QTest::newRow("used again, ten hours from then") << QList<int>{9 * 60, 18 * 60 + 59} << true;
        QTest::newRow("used again, then 10h without use") << QList<int>{9 * 60, 19 * 60} << false;
    }
    void endedAfterASchoolDayWithoutUse()
    {
        QFETCH(QList<int>, usedAtMinutes);
        QFETCH(bool, stillSignedIn);
        const QByteArray token = signedInToken();
        QVERIFY(!token.isEmpty());
        std::chrono::minutes now{0};
        for (qsizetype use = 0; use < usedAtMinutes.size(); ++use) {
            m_clock.advance(std::chrono::minutes(usedAtMinutes[use]) - now);
            now = std::chrono::minutes(usedAtMinutes[use]);
            const bool last = use == usedAtMinutes.size() - 1;
            QCOMPARE(m_sessions->worker(token) != nullptr, last ? stillSignedIn : true);
        }
        if (!stillSignedIn) { // ended, not just refused once
            m_clock.advance(-10h);
            QVERIFY(!m_sessions->worker(token));
        }
        m_sessions->signOut(token);
    }

    void signingOutEndsTheSessionOnly()
    {
        const QByteArray token = signedInToken();
        const QByteArray other = signedInToken();
        QVERIFY(!token.isEmpty() && !other.isEmpty() && token != other);
        m_sessions->signOut(token);
        QVERIFY(!m_sessions->worker(token));
        QVERIFY(m_sessions->worker(other));
        m_sessions->signOut(other);
    }

    // Last: the database stopped, every login is refused, and that is no wrong password, even
    // before the pupils' connection has noticed.
    void databaseStoppedIsNoWrongPassword()
    {
        QVERIFY(TestDatabase::control(QStringLiteral("stop")));
        const auto restart = qScopeGuard([] { TestDatabase::control(QStringLiteral("start")); });
        for (const QString &password : {TeacherPassword, QStringLiteral("chalk-2026")}) {
            const SignedIn answer = signIn({loginName(m_logins.teacher), password});
            QVERIFY(answer.outcome);
            QCOMPARE(*answer.outcome, Outcome::Unreachable);
        }
    }
};

QTEST_GUILESS_MAIN(TestTeacherSessions)
#include "test_teacher_sessions.moc"
