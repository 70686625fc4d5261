// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drills read since an earlier read, merged into the days held: each once, only those of the
// days held, in the store's order; and the newest id seen, whatever its day.

#include "class_records/class_store_view.h"

#include <QtTest>

using namespace class_records;

namespace {

constexpr qint64 HourMs = 3600 * 1000;

records::StoredDrill storedDrill(qint64 id, qint64 endMs)
{
    records::StoredDrill stored;
    stored.id = id;
    stored.result.finishedAt = QDateTime::fromMSecsSinceEpoch(endMs, Qt::UTC);
    return stored;
}

// "id@hour" of each drill held for child 1.
QStringList heldOfChild(const records::ClassSnapshot &snapshot)
{
    QStringList held;
    for (const records::StoredDrill &stored : snapshot.drills.value(1))
        held << QStringLiteral("%1@%2").arg(stored.id).arg(stored.result.finishedAt.toMSecsSinceEpoch() / HourMs);
    return held;
}

} // namespace

class TestHeldDays : public QObject {
    Q_OBJECT
private slots:
    void newerDrillsAreMergedIn_data()
    {
        // Held: child 1's drills 10 at hour 5 and 11 at hour 7; the days held are hours 0 to 100.
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QList<qint64>>("hours");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<qint64>("newest");
        QTest::newRow("nothing new") << QList<qint64>{} << QList<qint64>{} << QStringList{"10@5", "11@7"} << qint64(11);
        QTest::newRow("read again within the margin")
            << QList<qint64>{10, 11} << QList<qint64>{5, 7} << QStringList{"10@5", "11@7"} << qint64(11);
        QTest::newRow("a new one") << QList<qint64>{11, 12} << QList<qint64>{7, 9} << QStringList{"10@5", "11@7", "12@9"}
                                   << qint64(12);
        QTest::newRow("filed late, ending between")
            << QList<qint64>{13} << QList<qint64>{6} << QStringList{"10@5", "13@6", "11@7"} << qint64(13);
        QTest::newRow("ending outside the days: not held, but seen")
            << QList<qint64>{14, 15} << QList<qint64>{101, 50} << QStringList{"10@5", "11@7", "15@50"} << qint64(15);
    }
    void newerDrillsAreMergedIn()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<qint64>, hours);
        QFETCH(QStringList, held);
        QFETCH(qint64, newest);
        records::ClassSnapshot snapshot;
        snapshot.drills[1] = {storedDrill(10, 5 * HourMs), storedDrill(11, 7 * HourMs)};
        QHash<qint64, QList<records::StoredDrill>> newer;
        for (qsizetype i = 0; i < ids.size(); ++i)
            newer[1] << storedDrill(ids[i], hours[i] * HourMs);
        QCOMPARE(HeldDays::merge(snapshot, newer, 0, 100 * HourMs, 11), newest);
        QCOMPARE(heldOfChild(snapshot), held);
    }

    // A child with nothing held gets its new drills, and none when they all lie outside.
    void aChildNewToTheDays()
    {
        records::ClassSnapshot snapshot;
        QHash<qint64, QList<records::StoredDrill>> newer;
        newer[1] = {storedDrill(20, 3 * HourMs)};
        newer[2] = {storedDrill(21, 200 * HourMs)};
        QCOMPARE(HeldDays::merge(snapshot, newer, 0, 100 * HourMs, 0), qint64(21));
        QCOMPARE(heldOfChild(snapshot), QStringList{"20@3"});
        QVERIFY(!snapshot.drills.contains(2));
    }
};

QTEST_MAIN(TestHeldDays)
#include "test_held_days.moc"
