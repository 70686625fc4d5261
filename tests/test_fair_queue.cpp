// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The server's queue for its database worker: each client's requests in their order, the clients
// in turn, and a client with its share waiting refused more.

#include "server_http/fair_queue.h"

#include <QtTest>

class TestFairQueue : public QObject {
    Q_OBJECT
private slots:
    // Jobs written "client:job", pushed in the order given, with one taken out at each "|"; the
    // order in which they come out.
    void clientsTakeTurns_data()
    {
        QTest::addColumn<QString>("pushed");
        QTest::addColumn<QString>("popped");
        QTest::newRow("one client, in its order") << "a:1 a:2 a:3" << "a:1 a:2 a:3";
        QTest::newRow("a flood does not go first") << "a:1 a:2 a:3 a:4 b:1 c:1" << "a:1 b:1 c:1 a:2 a:3 a:4";
        QTest::newRow("two clients alternate") << "a:1 b:1 a:2 b:2" << "a:1 b:1 a:2 b:2";
        QTest::newRow("a client back after its last waits for its turn")
            << "a:1 b:1 b:2 b:3 | a:2" << "a:1 b:1 a:2 b:2 b:3";
    }
    void clientsTakeTurns()
    {
        QFETCH(QString, pushed);
        QFETCH(QString, popped);
        FairQueue<QString> queue(10);
        QStringList out;
        const QStringList parts = pushed.split(" | ");
        for (int part = 0; part < parts.size(); ++part) {
            if (part > 0)
                out.append(queue.pop().value());
            for (const QString &job : parts[part].split(' '))
                QVERIFY(queue.push(job.section(':', 0, 0), job));
        }
        while (!queue.isEmpty())
            out.append(queue.pop().value());
        QCOMPARE(out.join(' '), popped);
        QVERIFY(!queue.pop());
    }

    void clientWithItsShareRefused()
    {
        FairQueue<int> queue(2);
        QVERIFY(queue.push("a", 1));
        QVERIFY(queue.push("a", 2));
        QVERIFY(!queue.push("a", 3));
        QVERIFY(queue.push("b", 10)); // the others are still taken
        QCOMPARE(queue.pop(), 1);
        QVERIFY(queue.push("a", 4)); // room again
        QCOMPARE(queue.pop(), 10);
        QCOMPARE(queue.pop(), 2);
        QCOMPARE(queue.pop(), 4);
        QVERIFY(queue.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFairQueue)
#include "test_fair_queue.moc"
