// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What guards the teacher's page: wrong passwords held back by address after five in a minute,
// a request's Origin against the server's own, a password in the clear only from this machine,
// and the session's cookie picked out by its name.

#include "server_http/request_origin.h"
#include "server_http/sign_in_throttle.h"

#include <QHostAddress>
#include <QtTest>

// Qt Test runs a slot once per row of the `_data` function that shares its name, so a new case is
// usually a new row. The throttle tests build their own `SignInThrottle` and pass it the time in
// milliseconds, so a minute goes by without waiting and no test leaves state for another. The
// origin, password and cookie tests hand plain values to free functions and compare the answer. No
// server or socket is opened here.
class TestTeacherGuards : public QObject {
    Q_OBJECT
private slots:
    // Failures of the address "a" at the times given (ms); the wait asked at `now` by `address`.
    void wrongPasswordsHeldBack_data()
    {
        QTest::addColumn<QList<qint64>>("failures");
        QTest::addColumn<QString>("address");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("waitSeconds");
        // The minute runs from the failure at 0, so these five hold the address until 60,000.
        const QList<qint64> five{0, 1000, 2000, 3000, 4000};
        QTest::newRow("four may try again") << QList<qint64>{0, 1000, 2000, 3000} << "a" << qint64(4000) << 0;
        // The first failure is a minute old at 60,000; 60,000 - 4,000 leaves 56,000 ms, or 56
        // seconds.
        QTest::newRow("the fifth waits for the first to be a minute old") << five << "a" << qint64(4000) << 56;
        // 999 ms are left. Rounding down would answer 0, which means go ahead, while the address
        // is still held.
        QTest::newRow("a part of a second is a whole one") << five << "a" << qint64(59'001) << 1;
        // The edge is exact: a failure 60,000 ms old no longer counts, which leaves four.
        QTest::newRow("a minute after the first, one more try") << five << "a" << qint64(60'000) << 0;
        // At 60,500 the failure at 0 has dropped out, but the five from 1000 to 5000 still count.
        // The oldest of them leaves at 61,000, so 500 ms round up to 1 second.
        QTest::newRow("of six, the sixth's window counts")
            << QList<qint64>{0, 1000, 2000, 3000, 4000, 5000} << "a" << qint64(60'500) << 1;
        // At 80,000 the failures at 0 and 20,000 are a minute old or more, so three count.
        QTest::newRow("spread over more than a minute, never held")
            << QList<qint64>{0, 20'000, 40'000, 60'000, 80'000} << "a" << qint64(80'000) << 0;
        QTest::newRow("another address is not held") << five << "b" << qint64(4000) << 0;
    }
    void wrongPasswordsHeldBack()
    {
        QFETCH(QList<qint64>, failures);
        QFETCH(QString, address);
        QFETCH(qint64, now);
        QFETCH(int, waitSeconds);
        SignInThrottle throttle;
        // Failures go to "a" whatever the row's address is; the address column only chooses who
        // asks for the wait.
        for (const qint64 at : failures)
            throttle.failed(QStringLiteral("a"), at);
        QCOMPARE(throttle.waitSeconds(address, now), waitSeconds);
    }

    void rightPasswordOrForgivenTryCountsNoMore()
    {
        SignInThrottle throttle;
        for (qint64 at = 0; at < 5; ++at)
            throttle.failed(QStringLiteral("a"), at * 100);
        // The time given is that of the third failure, and four are left, one short of a wait.
        throttle.forgive(QStringLiteral("a"), 200); // the database was away: no wrong password
        QCOMPARE(throttle.waitSeconds(QStringLiteral("a"), 500), 0);
        // This makes five again, which shows that forgiving took back one failure and not the
        // whole count.
        throttle.failed(QStringLiteral("a"), 500);
        QVERIFY(throttle.waitSeconds(QStringLiteral("a"), 500) > 0);
        throttle.succeeded(QStringLiteral("a"));
        // Four new failures stay under the limit only if success cleared the earlier ones; a
        // single one left over would make five and hold the address.
        for (qint64 at = 0; at < 4; ++at)
            throttle.failed(QStringLiteral("a"), 600 + at);
        QCOMPARE(throttle.waitSeconds(QStringLiteral("a"), 700), 0);
    }

    // One line for the administrator when an address starts waiting, not one per refused try;
    // another address, or the same one's next wait, is told again.
    void holdToldOncePerWait()
    {
        SignInThrottle throttle;
        const QString a = QStringLiteral("a");
        QVERIFY(throttle.firstRefusal(a, 1000, 60));
        QVERIFY(!throttle.firstRefusal(a, 2000, 59));
        // The wait told at 1000 for 60 seconds ends at 61,000. Here 60,999 plus a rounded-up
        // second gives 61,999, yet it is still the same wait, so a later computed end must not
        // count as a new one.
        QVERIFY(!throttle.firstRefusal(a, 60'999, 1));
        QVERIFY(throttle.firstRefusal(QStringLiteral("b"), 2000, 60));
        // At 61,000 the first wait is over, so this refusal opens another.
        QVERIFY(throttle.firstRefusal(a, 61'000, 60));
    }

    void sameOriginOnly_data()
    {
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("same");
        QTest::newRow("the page's own") << QByteArray("http://127.0.0.1:8080") << QByteArray("127.0.0.1:8080") << false << true;
        QTest::newRow("a name in another case") << QByteArray("http://School.Example") << QByteArray("school.example")
                                                << false << true;
        QTest::newRow("over https") << QByteArray("https://school.example") << QByteArray("school.example") << true << true;
        // The host matches, so the scheme alone decides this row.
        QTest::newRow("http where https is served") << QByteArray("http://school.example") << QByteArray("school.example")
                                                    << true << false;
        QTest::newRow("another port") << QByteArray("http://127.0.0.1:9090") << QByteArray("127.0.0.1:8080") << false << false;
        QTest::newRow("another site") << QByteArray("http://elsewhere.example") << QByteArray("school.example") << false
                                      << false;
        // The comparison has to reach the end of the origin, not stop once the host has matched.
        QTest::newRow("the host as a prefix of another") << QByteArray("http://school.example.evil")
                                                         << QByteArray("school.example") << false << false;
        // Browsers send the word "null" for an origin they will not name, such as a sandboxed
        // frame's.
        QTest::newRow("an opaque origin") << QByteArray("null") << QByteArray("school.example") << false << false;
        QTest::newRow("no origin") << QByteArray() << QByteArray("school.example") << false << false;
        QTest::newRow("no host") << QByteArray("http://") << QByteArray() << false << false;
    }
    void sameOriginOnly()
    {
        QFETCH(QByteArray, origin);
        QFETCH(QByteArray, host);
        QFETCH(bool, secure);
        QFETCH(bool, same);
        QCOMPARE(sameOrigin(origin, host, secure), same);
    }

    void passwordInTheClearOnlyFromHere_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("IPv4 loopback") << "127.0.0.1" << false << true;
        QTest::newRow("anywhere in 127/8") << "127.3.2.1" << false << true;
        QTest::newRow("IPv6 loopback") << "::1" << false << true;
        QTest::newRow("IPv4 loopback written as IPv6") << "::ffff:127.0.0.1" << false << true;
        QTest::newRow("a pupil's tablet") << "192.168.1.20" << false << false;
        QTest::newRow("another IPv6 machine") << "fd00::2" << false << false;
        // The IPv6 form alone earns nothing: the IPv4 address inside it must be loopback.
        QTest::newRow("a tablet written as IPv6") << "::ffff:192.168.1.20" << false << false;
        QTest::newRow("128.0.0.1 is not loopback") << "128.0.0.1" << false << false;
        QTest::newRow("the unspecified address") << "0.0.0.0" << false << false;
        // With HTTPS the peer's address no longer matters.
        QTest::newRow("over HTTPS from a tablet") << "192.168.1.20" << true << true;
    }
    void passwordInTheClearOnlyFromHere()
    {
        QFETCH(QString, peer);
        QFETCH(bool, secure);
        QFETCH(bool, allowed);
        const QHostAddress address(peer);
        // Text that does not parse gives a null address, so a mistyped row fails here and cannot
        // pass as a refused peer.
        QVERIFY(!address.isNull());
        QCOMPARE(mayBringPassword(secure, address), allowed);
    }

    void sessionCookieByName_data()
    {
        QTest::addColumn<QByteArray>("header");
        // The optional keeps a cookie that is there but empty apart from one that is not there.
        QTest::addColumn<std::optional<QByteArray>>("value");
        QTest::newRow("alone") << QByteArray("pelmora_teacher=abc") << std::optional<QByteArray>("abc");
        QTest::newRow("among others") << QByteArray("a=1; pelmora_teacher=abc; b=2") << std::optional<QByteArray>("abc");
        // One name ends with the wanted name and the other begins with it, so a plain search for
        // the text would wrongly find either.
        QTest::newRow("a longer name is another cookie")
            << QByteArray("xpelmora_teacher=no; pelmora_teacherx=no") << std::optional<QByteArray>();
        QTest::newRow("empty") << QByteArray("pelmora_teacher=") << std::optional<QByteArray>("");
        QTest::newRow("none") << QByteArray() << std::optional<QByteArray>();
    }
    void sessionCookieByName()
    {
        QFETCH(QByteArray, header);
        QFETCH(std::optional<QByteArray>, value);
        QCOMPARE(cookieValue(header, "pelmora_teacher"), value);
    }
};

QTEST_GUILESS_MAIN(TestTeacherGuards)
#include "test_teacher_guards.moc"
