// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the record window asks of a store, asked of each: a family's SQLite file, a class's
// PostgreSQL database (on the private server of tests/support/run-postgres.sh), and a pupil's
// session of that class, which answers from memory while its worker talks to the server. One
// body per behaviour, a row per store. Where the session answers later (a child added or
// deleted, another computer's change), the body waits for the store's own answer.

#include "class_link/class_session.h"
#include "class_store/class_store.h"
#include "family_store/record_store.h"
#include "tests/support/test_database.h"

#include <QTemporaryDir>
#include <QtTest>

#include <list>
#include <memory>

// Each test runs against the store kind named in its row's backend column. freshStore() opens an
// empty store and leaves its location in m_where; sameStore() opens a second store on that
// location, so it must come after freshStore() in the same test. Tests write through one store and
// read through the other to see what was really kept, or to play two windows working on the same
// records. Both helpers read the column from the current row, so each test that uses them needs a
// data function that adds it. The optional sheet number is declared as a metatype because one test
// carries it as a column.
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)

using records::DrillResult;
using records::Fact;
using records::StoreError;

namespace {

constexpr int Patience = 30000; // ms: a busy machine, a server starting

// The fixed offset of 9 hours (32400 s) keeps the local date the same whatever the time zone of
// the machine: day(3) is 3 November 16:00, or 07:00 UTC.
QDateTime day(int d, int hour = 16) { return QDateTime(QDate(2026, 11, d), QTime(hour, 0), Qt::OffsetFromUTC, 9 * 3600); }

// A drill without a sheet number and not on paper; a test that needs either sets it on the result
// afterwards.
DrillResult drillOn(QDateTime when, int operation, int level, qint64 ms, int score = 100, QList<Fact> missed = {})
{
    // The values go in by position. Operation and level are both int, so swapping them would still
    // compile.
    return {std::move(when), operation, level, ms, score, std::move(missed), std::nullopt, false};
}

// The child of that name, as the store tells it once it has it; 0 when it never does.
qint64 added(records::Store &store, const QString &name)
{
    const auto id = std::make_shared<std::optional<qint64>>();
    store.addChild(name, [id](qint64 child) { *id = child; });
    return QTest::qWaitFor([&] { return id->has_value(); }, Patience) ? **id : 0;
}

// Whether the store told that it deleted the child.
bool deleted(records::Store &store, qint64 child, const records::Progress &progress = {})
{
    const auto done = std::make_shared<bool>(false);
    store.deleteChild(child, [done] { *done = true; }, progress);
    return QTest::qWaitFor([&] { return *done; }, Patience);
}

bool listed(records::Store &store, qint64 child)
{
    const QList<records::Child> children = store.children();
    return std::any_of(children.cbegin(), children.cend(), [&](const records::Child &each) { return each.id == child; });
}

// Whether the server has everything the store was given: a session's drills and settings are sent
// after the call returns.
bool settled(records::Store &store)
{
    const auto *session = dynamic_cast<records::ClassSession *>(&store);
    return !session || QTest::qWaitFor([&] { return session->waitingCount() == 0 && session->settingsWaiting() == 0; },
                                       Patience);
}

// Whether the store has the child's drills to answer from: a session reads those of the child
// chosen on its computer, once chosen.
bool shown(records::Store &store, qint64 child)
{
    auto *session = dynamic_cast<records::ClassSession *>(&store);
    if (!session)
        return true;
    session->setLastUsedChild(child);
    return QTest::qWaitFor([&] { return session->hasReadDrillsOf(child); }, Patience);
}

// The session to the class's server that its first read has brought, and that hears the server's
// notices; none if it never gets there.
std::unique_ptr<records::Store> readSession(const QString &database, const QString &outbox)
{
    // Retried within a tenth of a second; read unasked at the program's intervals.
    auto session = std::make_unique<records::ClassSession>(database, outbox, records::ClassReadIntervals(),
                                                           records::ClassRetryIntervals{100, {100, 100}});
    if (!QTest::qWaitFor([&] { return session->hasRead() && session->listening(); }, Patience))
        return nullptr;
    return session;
}

} // namespace

class TestStoreBackends : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    // A new, empty store of the row's kind; a second one on the same records with `same`.
    std::unique_ptr<records::Store> freshStore()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("sqlite")) {
            m_where = m_folder.filePath(QStringLiteral("records-%1.sqlite").arg(m_stores++));
            return std::make_unique<records::RecordStore>(m_where);
        }
        m_where = TestDatabase::fresh();
        if (m_where.isEmpty())
            return nullptr;
        records::ClassStore(m_where, records::ClassStore::Purpose::SetUp).upgradeSchema();
        return sameStore();
    }
    std::unique_ptr<records::Store> sameStore()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("sqlite"))
            return std::make_unique<records::RecordStore>(m_where);
        if (backend == QLatin1String("postgres"))
            return std::make_unique<records::ClassStore>(m_where);
        return readSession(m_where, m_outboxes.emplace_back().path()); // another computer of the class
    }
    QString m_where;
    int m_stores = 0;
    std::list<QTemporaryDir> m_outboxes;

    static QStringList backendNames() { return {"sqlite", "postgres", "session"}; }
    void backends()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &backend : backendNames())
            QTest::newRow(qPrintable(backend)) << backend;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh");
        QVERIFY(m_folder.isValid());
    }
    void cleanup() { m_outboxes.clear(); }

    void queries_data() { backends(); }
    void queries()
    {
        const auto store = freshStore();
        QVERIFY(store);
        const qint64 hanako = added(*store, "はなこ");
        const qint64 ken = added(*store, "Ken 健");
        QCOMPARE(added(*store, "はなこ"), hanako);
        QCOMPARE(store->children(), QList<records::Child>({{hanako, "はなこ", {}}, {ken, "Ken 健", {}}}));
        // Filed out of date order, as after a change of the computer's clock.
        store->addDrill(hanako, drillOn(day(3), 2, 0, 90000, 97, {{7, 8, 56}, {6, 9, 54}, {8, 7, 56}}));
        store->addDrill(hanako, drillOn(day(1), 2, 0, 120000, 90, {{7, 8, 56}}));
        store->addDrill(hanako, drillOn(day(2), 2, 0, 80000, 99, {{6, 9, 54}, {7, 8, 56}}));
        store->addDrill(hanako, drillOn(day(4), 2, 1, 70000, 100));           // the other level
        store->addDrill(hanako, drillOn(day(5), 0, 0, 50000, 98, {{1, 2, 3}})); // another operation
        store->addDrill(ken, drillOn(day(5), 2, 0, 40000, 100, {{7, 8, 56}}));

        const records::ModeSummary summary = store->summary(hanako, 2, 0);
        QCOMPARE(summary.count, 3);
        QCOMPARE(summary.bestMs, std::optional<qint64>(80000));
        QCOMPARE(summary.last->result.finishedAt, day(3));
        QCOMPARE(summary.last->result.finishedAt.offsetFromUtc(), 9 * 3600);
        QCOMPARE(summary.last->result.score, 97);
        QCOMPARE(summary.last->result.missed, QList<Fact>({{7, 8, 56}, {6, 9, 54}, {8, 7, 56}}));

        // One best a local day, oldest first, whatever the order they were filed in.
        QCOMPARE(store->dailyBests(hanako, 2, 0),
                 QList<records::DayBest>({{day(1).date(), 120000, 90, false},
                                          {day(2).date(), 80000, 99, false},
                                          {day(3).date(), 90000, 97, false}}));
        QCOMPARE(store->modeSummaries(hanako),
                 QList<records::ModeTotals>({{0, 0, 1, 50000, 50000}, {2, 0, 3, 90000, 80000}, {2, 1, 1, 70000, 70000}}));
        QCOMPARE(store->drillCount(hanako), 5);
        QCOMPARE(store->drillCount(std::nullopt), 6);

        const QList<records::FactCount> often = store->mostMissed(hanako, 2, 2);
        QCOMPARE(often.size(), 2);
        QCOMPARE(often[0].fact, Fact({7, 8, 56}));
        QCOMPARE(often[0].times, 3);
        QCOMPARE(often[1].fact, Fact({6, 9, 54}));
        QCOMPARE(often[1].times, 2);

        QCOMPARE(store->summary(ken, 2, 1).count, 0);
        QVERIFY(!store->summary(ken, 2, 1).bestMs);
        QVERIFY(!store->summary(ken, 2, 1).last);

        QCOMPARE(store->lastUsedChild(), std::optional<qint64>(ken)); // the last drill was Ken's
        store->setLastUsedChild(hanako);
        QCOMPARE(store->lastUsedChild(), std::optional<qint64>(hanako));

        QCOMPARE(store->history(hanako).size(), 5);
        qint64 told = -1, toldTotal = -1;
        QVERIFY(deleted(*store, hanako, [&](qint64 done, qint64 total) {
            told = done;
            toldTotal = total;
            return true;
        }));
        QVERIFY(told > 0);
        QCOMPARE(told, toldTotal); // the last word is "all done"
        QCOMPARE(store->children(), QList<records::Child>({{ken, "Ken 健", {}}}));
        QCOMPARE(store->history(hanako).size(), 0);
        QCOMPARE(store->mostMissed(hanako, 2, 5).size(), 0);
        QCOMPARE(store->mostMissed(ken, 2, 5).size(), 1);
        QCOMPARE(store->lastUsedChild(), std::optional<qint64>(ken));
    }

    // Every child's drills, children by name, each child's oldest first, each with its own facts.
    void everyonesHistory_data() { backends(); }
    void everyonesHistory()
    {
        const auto store = freshStore();
        QVERIFY(store);
        QCOMPARE(store->everyonesHistory().size(), 0);
        const qint64 taro = added(*store, "たろう");
        const qint64 gone = added(*store, "いなくなる");
        const qint64 hanako = added(*store, "はなこ");
        store->addDrill(hanako, drillOn(day(3), 2, 0, 90000, 98, {{7, 8, 56}, {6, 9, 54}}));
        store->addDrill(taro, drillOn(day(2), 0, 1, 70000, 99, {{12, 5, 17}}));
        store->addDrill(gone, drillOn(day(1), 1, 0, 60000));
        store->addDrill(hanako, drillOn(day(1), 2, 0, 95000));
        store->addDrill(taro, drillOn(day(1), 0, 0, 80000));
        QVERIFY(deleted(*store, gone));

        const QList<records::NamedDrill> drills = store->everyonesHistory();
        QStringList seen;
        for (const records::NamedDrill &named : drills)
            seen << QStringLiteral("%1 %2 %3").arg(named.childName).arg(named.drill.result.finishedAt.date().day())
                        .arg(named.drill.result.durationMs);
        QCOMPARE(seen, QStringList({"たろう 1 80000", "たろう 2 70000", "はなこ 1 95000", "はなこ 3 90000"}));
        QCOMPARE(drills[1].drill.result.missed, QList<Fact>({{12, 5, 17}}));
        QCOMPARE(drills[3].drill.result.missed, QList<Fact>({{7, 8, 56}, {6, 9, 54}}));
        QVERIFY(drills[2].drill.result.missed.isEmpty());
    }

    // Children by name means by the characters' code points, in every store: a character beyond
    // the 16-bit range (𠮷, two UTF-16 units) comes after every one within it (Ｋ).
    void everyoneIsOrderedByCodePoint_data() { backends(); }
    void everyoneIsOrderedByCodePoint()
    {
        const auto store = freshStore();
        QVERIFY(store);
        for (const QString &name : {QStringLiteral("𠮷"), QStringLiteral("Ｋ"), QStringLiteral("あ")}) {
            const qint64 child = added(*store, name);
            store->addDrill(child, drillOn(day(1), 2, 0, 60000));
            QVERIFY(shown(*store, child));
        }
        QStringList names;
        for (const records::NamedDrill &named : store->everyonesHistory())
            names << named.childName;
        QCOMPARE(names, QStringList({"あ", "Ｋ", "𠮷"}));
    }

    // Two windows (two computers, for a class): one deletes the child the other still files for.
    // The drill is refused, not filed under a stranger, and nothing of it is written.
    void drillForADeletedChildIsRefused_data() { backends(); }
    void drillForADeletedChildIsRefused()
    {
        const auto here = freshStore();
        QVERIFY(here);
        const auto other = sameStore();
        QVERIFY(other);
        const qint64 taro = added(*here, "たろう");
        QVERIFY(deleted(*other, taro));
        const qint64 hanako = added(*other, "はなこ");
        QVERIFY(QTest::qWaitFor([&] { return !listed(*here, taro); }, Patience)); // a session hears of it
        try {
            here->addDrill(taro, drillOn(day(2), 2, 0, 80000, 99, {{7, 8, 56}}));
            QFAIL("filed a drill for a deleted child");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::ChildGone);
            QCOMPARE(error.goneChildId(), taro);
        }
        QVERIFY(taro != hanako);
        QCOMPARE(other->history(hanako).size(), 0);
        QCOMPARE(other->everyonesHistory().size(), 0);
        QCOMPARE(other->mostMissed(taro, 2, 5).size(), 0);
    }

    // The routine's parts of a drill: its sheet number and whether it was played on paper come
    // back from every read, and a paper drill is marked on its day in the chart.
    void sheetAndPaperComeBack_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<std::optional<std::uint32_t>>("seed");
        QTest::addColumn<bool>("paper");
        for (const QString &backend : backendNames()) {
            QTest::addRow("%s, screen drill with a sheet", qPrintable(backend)) << backend
                                                                   << std::optional<std::uint32_t>(1234) << false;
            QTest::addRow("%s, largest sheet number", qPrintable(backend)) << backend
                                                              << std::optional<std::uint32_t>(UINT32_MAX) << false;
            QTest::addRow("%s, paper drill with a sheet", qPrintable(backend)) << backend
                                                                  << std::optional<std::uint32_t>(0) << true;
            QTest::addRow("%s, paper drill without a sheet", qPrintable(backend)) << backend
                                                                     << std::optional<std::uint32_t>() << true;
        }
    }
    void sheetAndPaperComeBack()
    {
        QFETCH(std::optional<std::uint32_t>, seed);
        QFETCH(bool, paper);
        const auto store = freshStore();
        QVERIFY(store);
        const qint64 child = added(*store, "はなこ");
        DrillResult drill = drillOn(day(2), 2, 0, 80000, 99, {{7, 8, 56}});
        drill.seed = seed;
        drill.paper = paper;
        store->addDrill(child, drill);
        QVERIFY(settled(*store));

        const auto again = sameStore(); // read from the records, not from what this one remembers
        QVERIFY(again);
        QVERIFY(shown(*again, child));
        const records::ModeSummary summary = again->summary(child, 2, 0);
        QVERIFY(summary.last);
        QCOMPARE(summary.last->result.seed, seed);
        QCOMPARE(summary.last->result.paper, paper);
        QCOMPARE(again->history(child).front().result.seed, seed);
        QCOMPARE(again->everyonesHistory().front().drill.result.paper, paper);
        QList<records::NamedDrill> read;
        QVERIFY(again->readDrills(child, [&](const records::NamedDrill &named) {
            read.append(named);
            return true;
        }));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.front().childName, QStringLiteral("はなこ"));
        QCOMPARE(read.front().drill.result.seed, seed);
        QCOMPARE(read.front().drill.result.paper, paper);
        QCOMPARE(read.front().drill.result.missed, QList<Fact>({{7, 8, 56}}));
        QCOMPARE(again->dailyBests(child, 2, 0).front().paper, paper);
    }

    // The facts missed most now: counted in the last drills of the operation only (both levels).
    void mostMissedCountsTheLatestDrills_data() { backends(); }
    void mostMissedCountsTheLatestDrills()
    {
        const auto store = freshStore();
        QVERIFY(store);
        const qint64 child = added(*store, "はなこ");
        store->addDrill(child, drillOn(day(1), 2, 0, 90000, 90, {{6, 9, 54}, {6, 9, 54}, {6, 9, 54}}));
        store->addDrill(child, drillOn(day(2), 2, 1, 90000, 98, {{7, 8, 56}}));
        store->addDrill(child, drillOn(day(3), 2, 0, 90000, 98, {{7, 8, 56}, {8, 7, 56}}));
        store->addDrill(child, drillOn(day(4), 1, 0, 90000, 98, {{17, 8, 9}})); // another operation
        const QList<records::FactCount> recent = store->mostMissed(child, 2, 5, 2);
        QCOMPARE(recent.size(), 2);
        QCOMPARE(recent[0].fact, Fact({7, 8, 56}));
        QCOMPARE(recent[0].times, 2);
        QCOMPARE(recent[1].fact, Fact({8, 7, 56}));
        QCOMPARE(store->mostMissed(child, 2, 1, 100).front().fact, Fact({6, 9, 54})); // all three drills
        QCOMPARE(store->mostMissed(child, 2, 5, 0).size(), 0);
    }

    // Each day's best by one rule in either store: the fastest, the better score among equal
    // times, the first filed among equal both; the day by the drill's own clock.
    void dailyBestsFollowOneRule_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QList<DrillResult>>("drills");
        QTest::addColumn<QList<records::DayBest>>("days");
        const auto onPaper = [](DrillResult drill) {
            drill.paper = true;
            return drill;
        };
        struct Row {
            const char *name;
            QList<DrillResult> drills;
            QList<records::DayBest> days;
        };
        const QList<Row> rows{
            {"the fastest", {drillOn(day(1, 9), 2, 0, 90000, 100), onPaper(drillOn(day(1, 10), 2, 0, 80000, 90))},
             {{day(1).date(), 80000, 90, true}}},
            {"the better score of equal times",
             {drillOn(day(1, 9), 2, 0, 80000, 90), onPaper(drillOn(day(1, 10), 2, 0, 80000, 99)),
              drillOn(day(1, 11), 2, 0, 80000, 95)},
             {{day(1).date(), 80000, 99, true}}},
            {"the first filed of equal both",
             {onPaper(drillOn(day(1, 9), 2, 0, 80000, 99)), drillOn(day(1, 10), 2, 0, 80000, 99)},
             {{day(1).date(), 80000, 99, true}}},
            // 8:00 in Tokyo is the day before in UTC.
            {"the drill's own day",
             {drillOn(day(2, 8), 2, 0, 90000, 99), drillOn(day(1, 16), 2, 0, 95000, 99)},
             {{day(1).date(), 95000, 99, false}, {day(2).date(), 90000, 99, false}}},
        };
        for (const QString &backend : backendNames())
            for (const Row &row : rows)
                QTest::addRow("%s, %s", qPrintable(backend), row.name) << backend << row.drills << row.days;
    }
    void dailyBestsFollowOneRule()
    {
        QFETCH(QList<DrillResult>, drills);
        QFETCH(QList<records::DayBest>, days);
        const auto store = freshStore();
        QVERIFY(store);
        const qint64 child = added(*store, "はなこ");
        for (const DrillResult &drill : drills)
            store->addDrill(child, drill);
        QVERIFY(settled(*store));
        const auto again = sameStore(); // read afresh, nothing remembered
        QVERIFY(again && shown(*again, child));
        QCOMPARE(again->dailyBests(child, 2, 0), days);
        const auto fastest = std::min_element(days.begin(), days.end(), [](const auto &a, const auto &b) {
            return a.bestMs < b.bestMs;
        });
        QCOMPARE(store->summary(child, 2, 0).bestMs, std::optional<qint64>(fastest->bestMs));
    }

    // Drills that end at the same moment (paper drills of one day, say) are ordered as they were
    // filed: the last filed is the latest, in every figure that asks for the latest.
    void drillsEndingTogetherKeepTheirFilingOrder_data() { backends(); }
    void drillsEndingTogetherKeepTheirFilingOrder()
    {
        const auto store = freshStore();
        QVERIFY(store);
        const qint64 child = added(*store, "はなこ");
        const QList<qint64> times{90000, 80000, 85000, 70000, 95000};
        for (int i = 0; i < times.size(); ++i)
            store->addDrill(child, drillOn(day(2), 2, 0, times[i], 99, {{i + 1, 9, (i + 1) * 9}}));
        QList<qint64> inOrder;
        for (const records::StoredDrill &drill : store->history(child))
            inOrder << drill.result.durationMs;
        QCOMPARE(inOrder, times);
        QCOMPARE(store->summary(child, 2, 0).last->result.durationMs, 95000);
        QCOMPARE(store->modeSummaries(child).front().lastMs, 95000);
        const QList<records::FactCount> latest = store->mostMissed(child, 2, 5, 2);
        QCOMPARE(latest.size(), 2);
        QCOMPARE(latest[0].fact, Fact({4, 9, 36}));
        QCOMPARE(latest[1].fact, Fact({5, 9, 45}));
    }

    // A child's settings: the defaults until set, kept per mode, seen by another window (another
    // computer of the class), and gone with the child.
    void settingsAreKept_data() { backends(); }
    void settingsAreKept()
    {
        const auto store = freshStore();
        QVERIFY(store);
        const qint64 child = added(*store, "はなこ");
        const qint64 other = added(*store, "たろう");
        QCOMPARE(store->childSettings(child), records::ChildSettings());
        QCOMPARE(store->modeSetting(child, 2, 0), records::ModeSetting());

        store->setChildSettings(child, {true});
        store->setModeSetting(child, 2, 0, {90000, 4294967295u});
        store->setModeSetting(child, 2, 1, {std::nullopt, 7u});
        QVERIFY(settled(*store));
        const auto again = sameStore();
        QVERIFY(again);
        QCOMPARE(again->childSettings(child).hideTime, true);
        QCOMPARE(again->childSettings(other).hideTime, false);
        QCOMPARE(again->modeSetting(child, 2, 0), records::ModeSetting({90000, 4294967295u}));
        QCOMPARE(again->modeSetting(child, 2, 1), records::ModeSetting({std::nullopt, 7u}));
        QCOMPARE(again->modeSetting(child, 1, 0), records::ModeSetting());
        QCOMPARE(again->modeSetting(other, 2, 0), records::ModeSetting());

        again->setModeSetting(child, 2, 0, {}); // both cleared
        again->setChildSettings(child, {false});
        QTRY_COMPARE_WITH_TIMEOUT(store->modeSetting(child, 2, 0), records::ModeSetting(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(store->childSettings(child).hideTime, false, Patience);

        store->setModeSetting(child, 2, 0, {60000, 3u});
        QVERIFY(deleted(*store, child));
        const qint64 next = added(*store, "はなこ"); // the same name, a new child
        QCOMPARE(store->modeSetting(next, 2, 0), records::ModeSetting());
        QCOMPARE(store->modeSetting(child, 2, 0), records::ModeSetting());
    }

    // Names are values, never SQL: whatever a child's name holds comes back as it went in.
    void awkwardNamesComeBackWhole_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("name");
        const QList<std::pair<const char *, QString>> names = {
            {"quotes", QStringLiteral("O'Brien \"Bob\" `x` ''")},
            {"semicolons and SQL", QStringLiteral("x'); DROP TABLE children; --")},
            {"control characters", QStringLiteral("tab\there\nnewline\r\x1b[31m\x7f")},
            {"backslashes and placeholders", QStringLiteral(R"(\' \\ ? $1 :name %s)")},
            {"10,000 characters", QString(10000, QChar(0x3042))},
        };
        for (const QString &backend : backendNames())
            for (const auto &[what, name] : names)
                QTest::addRow("%s, %s", qPrintable(backend), what) << backend << name;
    }
    void awkwardNamesComeBackWhole()
    {
        QFETCH(QString, name);
        const auto store = freshStore();
        QVERIFY(store);
        const qint64 plain = added(*store, "たろう");
        const qint64 child = added(*store, name);
        QCOMPARE(added(*store, name), child);
        store->addDrill(child, drillOn(day(1), 2, 0, 60000, 99, {{7, 8, 56}}));
        QVERIFY(settled(*store));
        const auto again = sameStore();
        QVERIFY(again);
        QVERIFY(shown(*again, child));
        QCOMPARE(again->children(), QList<records::Child>({{plain, "たろう", {}}, {child, name, {}}}));
        QCOMPARE(again->everyonesHistory().size(), 1);
        QCOMPARE(again->everyonesHistory().front().childName, name);
        QVERIFY(deleted(*again, child));
        QCOMPARE(again->children(), QList<records::Child>({{plain, "たろう", {}}}));
    }
};

// No test opens a window, so an application without a GUI is enough and no display is needed.
QTEST_GUILESS_MAIN(TestStoreBackends)
#include "test_store_backends.moc"
