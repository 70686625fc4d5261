// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The class table's numbers for a mode and a week, read in Tokyo's time zone: the week's edges
// at local midnight, paper drills counted and marked, the change against the week before.

#include "class_records/class_week.h"

#include <QtTest>

#include <ctime>

using namespace class_records;

namespace {

// Mode is written as {operation, level}, the two fields that drillAt copies into a result, so
// Mode{0, 1} further down differs from this one in level alone.
const Mode Addition{0, 0};
const Mode HardMultiplication{2, 1};
// In seconds, 32400, the unit that Qt::OffsetFromUTC and offsetFromUtc() use.
constexpr int Tokyo = 9 * 3600;

// A drill that ended at a Tokyo time on a day of June 2026 (day 0: 31 May); the week is 8 to 14 June.
ClassDrill drillAt(int number, int day, QTime at, double seconds, Mode mode = Addition, bool onPaper = false)
{
    ClassDrill drill;
    drill.pupilNumber = number;
    // Day 1 is 1 June, so day 8 adds 7 and gives Monday 8 June. The fixed offset pins the instant
    // whatever the process's time zone is.
    drill.result.finishedAt = QDateTime(QDate(2026, 6, 1).addDays(day - 1), at, Qt::OffsetFromUTC, Tokyo);
    drill.result.operation = mode.operation;
    drill.result.level = mode.level;
    drill.result.durationMs = qint64(seconds * 1000);
    drill.result.score = 100 - int(seconds); // each drill's own, to tell which is shown
    drill.onPaper = onPaper;
    return drill;
}

QString timeText(const std::optional<WeekTime> &time)
{
    // Dividing by 1000.0 keeps fractions of a second, and QString::number drops trailing zeros, so
    // 45000 ms reads "45". The parentheses keep the paper mark inside the branch that has a time.
    return time ? QString::number(time->ms / 1000.0) + (time->onPaper ? QStringLiteral("紙") : QString())
                : QStringLiteral("-");
}

// A row in one line: "drills 3 (paper 1), last 40 scoring 60, best 35紙, before 41, change -6".
QString rowText(const WeekRow &row)
{
    // The first two arg calls fill %1 and %2. The last passes five strings at once, filling %3 to
    // %7 together, so their order must match the template. An empty optional becomes "-", which
    // keeps "no value" apart from a real 0.
    return QStringLiteral("drills %1 (paper %2), last %3 scoring %4, best %5, before %6, change %7")
        .arg(row.drills)
        .arg(row.paperDrills)
        .arg(timeText(row.last), row.lastScore ? QString::number(*row.lastScore) : QStringLiteral("-"), timeText(row.best),
             row.previousBestMs ? QString::number(*row.previousBestMs / 1000.0) : QStringLiteral("-"),
             row.changeMs ? QString::number(*row.changeMs / 1000.0) : QStringLiteral("-"));
}

} // namespace

// Each test with a _data partner runs once per row of that partner. The table tests build drills
// in memory, pass them with a roster, mode and date to weekTable, and compare the rows that come
// back. Flattening a row to one string lets a case state every number at once, so a wrong field
// shows up in the same comparison.
class TestClassWeek : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Must run before any local date is worked out: tzset() rereads TZ. The check after it
        // stops the run early if the zone did not take effect, rather than letting the week edges
        // fail confusingly.
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
        QCOMPARE(QDateTime(QDate(2026, 6, 8), QTime(0, 0)).offsetFromUtc(), Tokyo);
    }

    void weekStartsOnMonday_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("monday");
        QTest::newRow("Monday") << QDate(2026, 6, 8) << QDate(2026, 6, 8);
        QTest::newRow("Sunday") << QDate(2026, 6, 14) << QDate(2026, 6, 8);
        // 2 January 2027 is a Saturday, so its Monday lies five days back, in the old year.
        QTest::newRow("across a month and a year") << QDate(2027, 1, 2) << QDate(2026, 12, 28);
    }
    void weekStartsOnMonday()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, monday);
        QCOMPARE(weekStart(day), monday);
    }

    void numbersOfOneChild_data()
    {
        QTest::addColumn<QList<ClassDrill>>("drills");
        QTest::addColumn<QString>("row");
        const QTime noon(12, 0);
        QTest::newRow("no drills") << QList<ClassDrill>{}
                                   << "drills 0 (paper 0), last - scoring -, best -, before -, change -";
        // Given as days 10, 12, 11: the last is day 12's 45 s, not the final entry's 40 s, which
        // is still the best.
        QTest::newRow("last by the clock, not by the order given")
            << QList<ClassDrill>{drillAt(1, 10, noon, 50), drillAt(1, 12, noon, 45), drillAt(1, 11, noon, 40)}
            << "drills 3 (paper 0), last 45 scoring 55, best 40, before -, change -";
        // The 70 s drill, one second before Monday, becomes the week before's best, hence 55 - 70
        // = -15. If the 30 s drill of the next Monday leaked in, it would be both last and best.
        QTest::newRow("Monday 0:00 and Sunday 23:59 are in, the days around them are not")
            << QList<ClassDrill>{drillAt(1, 7, QTime(23, 59, 59), 70), drillAt(1, 8, QTime(0, 0), 60),
                                 drillAt(1, 14, QTime(23, 59, 59), 55), drillAt(1, 15, QTime(0, 0), 30)}
            << "drills 2 (paper 0), last 55 scoring 45, best 55, before 70, change -15";
        QTest::newRow("a paper drill is counted and marked")
            << QList<ClassDrill>{drillAt(1, 9, noon, 50), drillAt(1, 10, noon, 38, Addition, true),
                                 drillAt(1, 11, noon, 41)}
            << "drills 3 (paper 1), last 41 scoring 59, best 38紙, before -, change -";
        // Both take 40 s, so only the paper mark tells which one was kept.
        QTest::newRow("of equal bests, the first")
            << QList<ClassDrill>{drillAt(1, 9, noon, 40, Addition, true), drillAt(1, 10, noon, 40)}
            << "drills 2 (paper 1), last 40 scoring 60, best 40紙, before -, change -";
        // Of 44 and 41 the smaller is compared: 35 - 41 = -6, negative meaning faster.
        QTest::newRow("faster than the week before, whose best counts")
            << QList<ClassDrill>{drillAt(1, 1, noon, 44), drillAt(1, 3, noon, 41), drillAt(1, 9, noon, 35)}
            << "drills 1 (paper 0), last 35 scoring 65, best 35, before 41, change -6";
        // Day 0 is Sunday 31 May, one second before the previous week opens on 1 June.
        QTest::newRow("two weeks before does not count")
            << QList<ClassDrill>{drillAt(1, 0, QTime(23, 59, 59), 30), drillAt(1, 9, noon, 35)}
            << "drills 1 (paper 0), last 35 scoring 65, best 35, before -, change -";
        QTest::newRow("only the week before: no change")
            << QList<ClassDrill>{drillAt(1, 5, noon, 44)} << "drills 0 (paper 0), last - scoring -, best -, before 44, change -";
        // The drills to be left out all take 20 s, so one slipping through would change the best
        // as well as the count.
        QTest::newRow("other modes and other children left out")
            << QList<ClassDrill>{drillAt(1, 9, noon, 20, HardMultiplication), drillAt(1, 9, noon, 20, Mode{0, 1}),
                                 drillAt(2, 9, noon, 20), drillAt(1, 10, noon, 50)}
            << "drills 1 (paper 0), last 50 scoring 50, best 50, before -, change -";
    }
    void numbersOfOneChild()
    {
        QFETCH(QList<ClassDrill>, drills);
        QFETCH(QString, row);
        // A Wednesday is passed, so the table has to find the week around it. The second child is
        // expected to get a row even without drills.
        const QList<WeekRow> rows = weekTable({{1, QStringLiteral("あおい")}, {2, QStringLiteral("たける")}}, drills,
                                              Addition, QDate(2026, 6, 10));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].pupil.number, 1);
        QCOMPARE(rowText(rows[0]), row);
    }

    // A drill counts for the day its time is in Tokyo, whatever offset its clock carried.
    void weekByLocalDate_data()
    {
        QTest::addColumn<QDateTime>("finishedAt");
        QTest::addColumn<int>("drillsThatWeek");
        QTest::newRow("Sunday 16:30 UTC is Monday 1:30 here")
            << QDateTime(QDate(2026, 6, 7), QTime(16, 30), Qt::UTC) << 1;
        QTest::newRow("Sunday 14:30 UTC is Sunday 23:30 here")
            << QDateTime(QDate(2026, 6, 14), QTime(14, 30), Qt::UTC) << 1;
        QTest::newRow("Sunday 15:30 UTC is the next Monday here")
            << QDateTime(QDate(2026, 6, 14), QTime(15, 30), Qt::UTC) << 0;
        // The clock's own date is 7 June, outside the week; 20:00 plus 9 hours is 5:00 on 8 June,
        // inside it. Going by the stored date would count 0.
        QTest::newRow("a clock 9 hours behind: Sunday 20:00 there is Monday 5:00 here")
            << QDateTime(QDate(2026, 6, 7), QTime(20, 0), Qt::OffsetFromUTC, 0) << 1;
    }
    void weekByLocalDate()
    {
        QFETCH(QDateTime, finishedAt);
        QFETCH(int, drillsThatWeek);
        ClassDrill played = drillAt(1, 9, QTime(12, 0), 40);
        // Only the time is replaced, so number and mode still match and the count depends on the
        // date alone.
        played.result.finishedAt = finishedAt;
        const QList<WeekRow> rows = weekTable({{1, QStringLiteral("あおい")}}, {played}, Addition, QDate(2026, 6, 8));
        QCOMPARE(rows[0].drills, drillsThatWeek);
    }

    // No ranking: the rows stay in 出席番号 order, however fast each child was.
    void rowsByNumberOnly()
    {
        const QList<Pupil> roster{{12, QStringLiteral("さくら")}, {3, QStringLiteral("あおい")},
                                  {7, QStringLiteral("たける")}};
        // By speed the order would be 12, 7, 3 and by roster 12, 3, 7, so neither passes for 3, 7,
        // 12. Number 99 is the fastest but on no roster, and must not gain a row.
        const QList<ClassDrill> drills{drillAt(12, 9, QTime(9, 0), 30), drillAt(3, 9, QTime(9, 0), 90),
                                       drillAt(7, 9, QTime(9, 0), 60), drillAt(99, 9, QTime(9, 0), 10)};
        QList<int> numbers;
        for (const WeekRow &row : weekTable(roster, drills, Addition, QDate(2026, 6, 9)))
            numbers << row.pupil.number;
        QCOMPARE(numbers, (QList<int>{3, 7, 12}));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestClassWeek)
#include "test_class_week.moc"
