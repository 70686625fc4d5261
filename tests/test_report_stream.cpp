// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The term's CSV and reports for parents read from a class's server as the drills come: the
// same as from the days' drills read whole, for several children and terms; read through the
// drills' end or the child only; and the connection fit for use after a read told to stop.

#include "class_records/class_csv.h"
#include "class_records/parent_report.h"
#include "class_window/server_class_data.h"
#include "tests/support/query_plans.h"
#include "tests/support/test_database.h"

#include <QBuffer>
#include <QtTest>

using namespace class_records;

namespace {

const Mode Addition{0, 0};
const Mode HardMultiplication{2, 1};

QDateTime at(QDate day, QTime time, int offsetHours)
{
    return QDateTime(day, time, Qt::OffsetFromUTC, offsetHours * 3600);
}

records::DrillResult drillAt(const QDateTime &finished, Mode mode, qint64 ms, QList<records::Fact> missed = {},
                           bool paper = false)
{
    return {finished, mode.operation, mode.level, ms, 100 - 5 * int(missed.size()), missed,
            paper ? std::nullopt : std::optional<std::uint32_t>(42), paper};
}

QByteArray csvOf(ClassData &data, QDate first, QDate last)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const ClassCsvWritten written = writeClassCsv(buffer, data.roster(), drillStream(data, first, last));
    return written.failure ? QByteArray() : bytes;
}

QList<ChildReport> reportsOf(ClassData &data, Mode mode, const Term &term)
{
    QList<ChildReport> made;
    forEachChildReport(data.roster(), drillStream(data, term.first, term.last), mode, term, [&](const ChildReport &report) {
        made << report;
        return true;
    });
    return made;
}

} // namespace

class TestReportStream : public QObject {
    Q_OBJECT

    QString m_database;

private slots:
    void initTestCase()
    {
        if (TestDatabase::server().isEmpty())
            QSKIP("run by tests/support/run-postgres.sh, which starts the server");
        m_database = TestDatabase::fresh();
        QVERIFY(!m_database.isEmpty());
        records::ClassStore store(m_database, records::ClassStore::Purpose::SetUp);
        store.upgradeSchema();
        store.importRoster({{5, QStringLiteral("えま")}, {1, QStringLiteral("あおい")}, {2, QStringLiteral("さくら")},
                            {3, QStringLiteral("\"はると\", =1+2")}});
        const auto child = [&](int number) {
            for (const records::Child &each : store.children())
                if (each.number == number)
                    return each.id;
            return qint64(0);
        };
        const qint64 unnumbered = store.addChild(QStringLiteral("ゆう"));
        const QDate lastOfFirst(2026, 8, 31), firstOfSecond(2026, 9, 1);
        // Filed out of the order they ended in, as an outbox sends them late; two at one moment;
        // around the terms' edge on clocks of either side of the date line, whose days are those
        // of this computer's zone (Tokyo, set by the test's CMake); the year before.
        store.addDrill(child(5), drillAt(at(firstOfSecond, QTime(0, 10), 9), Addition, 52000, {{3, 4, 7}, {9, 9, 18}}));
        store.addDrill(child(5), drillAt(at(lastOfFirst, QTime(23, 50), 9), Addition, 51000, {{9, 9, 18}}));
        store.addDrill(child(5), drillAt(at(lastOfFirst, QTime(23, 50), 9), HardMultiplication, 95000, {{7, 8, 56}}, true));
        store.addDrill(child(5), drillAt(at(lastOfFirst, QTime(8, 0), -10), Addition, 48000));
        store.addDrill(child(1), drillAt(at(QDate(2026, 6, 3), QTime(9, 0), 9), HardMultiplication, 88000,
                                       {{7, 8, 56}, {6, 9, 54}, {7, 8, 56}}));
        store.addDrill(child(1), drillAt(at(QDate(2026, 10, 12), QTime(15, 0), 9), HardMultiplication, 81000, {{6, 9, 54}}));
        store.addDrill(child(1), drillAt(at(QDate(2025, 5, 1), QTime(15, 0), 9), Addition, 30000));
        store.addDrill(child(3), drillAt(at(QDate(2026, 4, 1), QTime(0, 0), 0), Addition, 61000, {}, true));
        store.addDrill(child(3), drillAt(at(QDate(2026, 12, 31), QTime(23, 59), 14), Addition, 62000));
        store.addDrill(unnumbered, drillAt(at(QDate(2026, 6, 3), QTime(9, 0), 9), Addition, 40000));
    }

    // The days as the window's CSV choices and the reports' terms have them.
    void sameAsReadWhole_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("lines"); // of drills in the CSV: the comparison is of something
        QTest::newRow("1学期") << QDate(2026, 4, 1) << QDate(2026, 8, 31) << 4;
        QTest::newRow("2学期") << QDate(2026, 9, 1) << QDate(2026, 12, 31) << 4;
        QTest::newRow("a week across the terms' edge") << QDate(2026, 8, 31) << QDate(2026, 9, 6) << 4;
        QTest::newRow("days without a drill") << QDate(2027, 1, 1) << QDate(2027, 3, 31) << 0;
    }
    void sameAsReadWhole()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, lines);
        ServerClassData data(m_database);
        const QList<Pupil> roster = data.roster();
        const QList<ClassDrill> whole = data.drills(first, last);
        const QByteArray csv = csvOf(data, first, last);
        QCOMPARE(csv, classCsvText(roster, whole));
        QCOMPARE(csv.count("\r\n"), lines + 1);

        const Term term{first, last, QStringLiteral("がっき")};
        for (const Mode mode : {Addition, HardMultiplication})
            QCOMPARE(reportsOf(data, mode, term), classReports(roster, whole, mode, term));
        // One child's, as the teacher's page asks for it.
        for (const Pupil &pupil : roster) {
            QList<ClassDrill> own;
            data.forEachDrill(first, last, pupil.number, [&](const ClassDrill &drill) {
                own << drill;
                return true;
            });
            QList<ClassDrill> expected;
            for (const ClassDrill &drill : whole)
                if (drill.pupilNumber == pupil.number)
                    expected << drill;
            QCOMPARE(own.size(), expected.size());
            QCOMPARE(childReport(pupil, own, Addition, term), childReport(pupil, expected, Addition, term));
        }
    }

    // What the CSV and a child's report read, they read through the drills' end or the child's
    // own drills, and each drill's facts by the drill: never the class's whole past.
    void readsThroughBoundedIndexes()
    {
        QVERIFY(TestDatabase::exec(m_database, "CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        QVERIFY(TestDatabase::exec(m_database, "SELECT pg_stat_statements_reset()"));
        ServerClassData data(m_database);
        QVERIFY(!csvOf(data, QDate(2026, 4, 1), QDate(2026, 8, 31)).isEmpty());
        data.forEachDrill(QDate(2026, 4, 1), QDate(2026, 8, 31), 5, [](const ClassDrill &) { return true; });
        const query_plans::DrillReads counted = query_plans::drillReads(m_database);
        QCOMPARE(counted.statements.size(), 2); // the class's, the child's
        static const QRegularExpression bound(QStringLiteral("\\bfinished_at_ms >=|\\bdrill_id = |\\bchild_id = \\$"));
        for (const QString &statement : counted.statements) {
            const QJsonObject plan = query_plans::genericPlan(m_database, statement);
            QVERIFY2(!plan.isEmpty(), qPrintable(statement));
            const QStringList unbounded = query_plans::unboundedScans(plan, bound);
            QVERIFY2(unbounded.isEmpty(), qPrintable(statement + ": " + unbounded.join(", ")));
        }
    }

    // A read told to stop part way leaves the connection as it was: the next statements answer,
    // and the next read has every drill.
    void connectionServesOnAfterAStop()
    {
        ServerClassData data(m_database);
        const QDate first(2026, 4, 1), last(2026, 12, 31);
        int taken = 0;
        data.forEachDrill(first, last, std::nullopt, [&](const ClassDrill &) { return ++taken < 2; });
        QCOMPARE(taken, 2);
        QCOMPARE(data.roster().size(), 4);
        int all = 0;
        data.forEachDrill(first, last, std::nullopt, [&](const ClassDrill &) { return ++all > 0; });
        QCOMPARE(all, 8);
    }
};

QTEST_GUILESS_MAIN(TestReportStream)
#include "test_report_stream.moc"
