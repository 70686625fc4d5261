// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of keeping records, without a window or a file: whose drill it is, what waits to be
// filed and in which order, what stands in for the last drill, when to celebrate.

#include "drill/drill_state.h"
#include "drill/problem.h"
#include "records/record_book.h"
#include "records/store_error.h"
#include "tests/support/manual_clock.h"

#include <QTemporaryDir>

#include <QtTest>

using namespace std::chrono_literals;
using records::Celebration;
using records::DrillResult;
using records::RecordBook;

Q_DECLARE_METATYPE(records::Celebration)

namespace {

constexpr qint64 Hanako = 1;
constexpr qint64 Taro = 2;

drill::DrillState finishedState(int operation, int level)
{
    drill::DrillState state;
    drill::ResetState(state);
    state.DrillMode = drill::ModeCode(operation, level);
    state.FinishedFlag = 1;
    state.Score = 100;
    return state;
}

struct Filed {
    qint64 child;
    qint64 durationMs;
    bool operator==(const Filed &) const = default;
};

// One timed drill in the book: started for the child (or none), finished `time` later.
std::optional<DrillResult> play(RecordBook &book, ManualClock &clock, std::optional<qint64> child,
                                std::chrono::milliseconds time, int operation = 0, int level = 0)
{
    book.drillStarted(child, 4711);
    clock.advance(time);
    return book.drillFinished(finishedState(operation, level));
}

QList<Filed> fileAll(RecordBook &book)
{
    QList<Filed> filed;
    book.fileWaiting([&](qint64 child, const DrillResult &drill) {
        filed.append({child, drill.durationMs});
        return true;
    });
    return filed;
}

} // namespace

class TestRecordBook : public QObject {
    Q_OBJECT

private slots:
    void celebration_data()
    {
        QTest::addColumn<int>("countBefore");
        QTest::addColumn<qint64>("bestBefore");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<Celebration>("expected");
        QTest::newRow("the first drill of its mode") << 0 << qint64(0) << qint64(90'000) << Celebration::FirstRecord;
        QTest::newRow("faster than the best") << 3 << qint64(90'000) << qint64(89'900) << Celebration::NewBest;
        QTest::newRow("as fast as the best") << 3 << qint64(90'000) << qint64(90'000) << Celebration::None;
        QTest::newRow("slower than the best") << 3 << qint64(90'000) << qint64(120'000) << Celebration::None;
    }
    void celebration()
    {
        QFETCH(int, countBefore);
        QFETCH(qint64, bestBefore);
        QFETCH(qint64, time);
        QFETCH(Celebration, expected);
        records::ModeSummary before;
        before.count = countBefore;
        if (countBefore > 0)
            before.bestMs = bestBefore;
        DrillResult drill;
        drill.durationMs = time;
        QCOMPARE(records::celebrationFor(drill, before), expected);
    }

    // Only a drill timed from its start is a result, and only once.
    void onlyATimedDrillEnds()
    {
        ManualClock clock;
        RecordBook book(clock);
        QVERIFY(!book.drillFinished(finishedState(0, 0)));
        QCOMPARE(play(book, clock, Hanako, 61'200ms)->durationMs, 61'200);
        QVERIFY(!book.drillFinished(finishedState(0, 0))); // Enter again after the end
        QVERIFY(!book.fileWaiting([](qint64, const DrillResult &) { return true; }));
        QVERIFY(!book.hasWaiting());
    }

    // A drill waits for its child; the newest in the shown mode stands in for the file's last one.
    void unfiledLastIsTheChildsNewestInTheMode()
    {
        ManualClock clock;
        RecordBook book(clock);
        play(book, clock, Hanako, 80'000ms, 0, 0);
        play(book, clock, Hanako, 70'000ms, 0, 0);
        play(book, clock, Hanako, 60'000ms, 2, 1);
        play(book, clock, Taro, 50'000ms, 0, 0);
        QVERIFY(book.hasWaiting());
        QCOMPARE(book.unfiledLast(Hanako, 0, 0)->durationMs, 70'000);
        QCOMPARE(book.unfiledLast(Hanako, 2, 1)->durationMs, 60'000);
        QCOMPARE(book.unfiledLast(Taro, 0, 0)->durationMs, 50'000);
        QVERIFY(!book.unfiledLast(Taro, 2, 1));
        QVERIFY(!book.unfiledLast(std::nullopt, 0, 0)); // no nameless drill was played
    }

    // Drills are filed oldest first; one the store refuses waits with all after it, and the error
    // reaches the caller.
    void refusedDrillWaitsWithTheRest()
    {
        ManualClock clock;
        RecordBook book(clock);
        play(book, clock, Hanako, 80'000ms);
        play(book, clock, Taro, 70'000ms);
        play(book, clock, Hanako, 60'000ms);
        QList<Filed> filed;
        bool refuse = false;
        const auto file = [&](qint64 child, const DrillResult &drill) {
            if (refuse && child == Taro)
                throw records::StoreError(records::StoreError::Kind::Busy, QStringLiteral("records.sqlite"), {});
            filed.append({child, drill.durationMs});
            return true;
        };
        refuse = true;
        QVERIFY_THROWS_EXCEPTION(records::StoreError, book.fileWaiting(file));
        QCOMPARE(filed, (QList<Filed>{{Hanako, 80'000}}));
        QVERIFY(book.hasWaiting());
        QCOMPARE(book.unfiledLast(Hanako, 0, 0)->durationMs, 60'000);

        refuse = false;
        book.fileWaiting(file);
        QCOMPARE(filed, (QList<Filed>{{Hanako, 80'000}, {Taro, 70'000}, {Hanako, 60'000}}));
        QVERIFY(!book.hasWaiting());
        QVERIFY(!book.unfiledLast(Hanako, 0, 0));
    }

    // A drill started with no child chosen is filed under no one until it is given to a child;
    // it can also be thrown away. The oldest is given first.
    void namelessDrillWaitsToBeGiven()
    {
        ManualClock clock;
        RecordBook book(clock);
        play(book, clock, std::nullopt, 75'000ms, 1, 0);
        play(book, clock, std::nullopt, 65'000ms, 1, 0);
        QVERIFY(!book.hasWaiting());
        QCOMPARE(book.unowned().size(), 2);
        QCOMPARE(book.unfiledLast(std::nullopt, 1, 0)->durationMs, 65'000);
        QVERIFY(!book.unfiledLast(std::nullopt, 0, 0));
        QVERIFY(!book.unfiledLast(Hanako, 1, 0));

        book.giveUnowned(Taro);
        QCOMPARE(fileAll(book), (QList<Filed>{{Taro, 75'000}}));
        book.dropUnowned();
        QVERIFY(book.unowned().isEmpty());
        QVERIFY(fileAll(book).isEmpty());
    }

    // The drill is the child's chosen at the start: the window may choose another meanwhile.
    // The sheet it was drawn from goes with it.
    void drillBelongsToTheChildAtItsStart()
    {
        ManualClock clock;
        RecordBook book(clock);
        QVERIFY(!book.player());
        book.drillStarted(Hanako, 123'456);
        QCOMPARE(book.player(), Hanako);
        clock.advance(30'000ms);
        QCOMPARE(book.runningMs(), 30'000);
        clock.advance(40'000ms);
        const std::optional<DrillResult> result = book.drillFinished(finishedState(2, 1));
        QCOMPARE(result->seed, 123'456u);
        QVERIFY(!book.player());
        QVERIFY(!book.runningMs());
        QCOMPARE(fileAll(book), (QList<Filed>{{Hanako, 70'000}}));
    }

    void finishText_data()
    {
        QTest::addColumn<int>("countBefore");
        QTest::addColumn<qint64>("bestBefore");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("target"); // めあて; 0 for none
        QTest::newRow("first") << 0 << qint64(0) << qint64(90'000) << "はじめての きろく!" << qint64(0);
        QTest::newRow("new best") << 2 << qint64(90'000) << qint64(89'950) << "しんきろく!" << qint64(0);
        QTest::newRow("behind") << 2 << qint64(90'000) << qint64(92'500) << "ベストまで あと 2.5 びょう" << qint64(0);
        QTest::newRow("over a minute behind") << 2 << qint64(60'000) << qint64(131'000) << "ベストまで あと 71.0 びょう"
                                              << qint64(0);
        // As shown: 1:30.0 and 1:30.0, the same to the tenth.
        QTest::newRow("same tenth, slower") << 2 << qint64(90'000) << qint64(90'090) << "ベストと おなじ!" << qint64(0);
        QTest::newRow("tenths cut as shown") << 2 << qint64(90'099) << qint64(90'100) << "ベストまで あと 0.1 びょう"
                                             << qint64(0);
        // A target reached is said with the celebration, or instead of how far the best is.
        QTest::newRow("first, target reached") << 0 << qint64(0) << qint64(89'000) << "はじめてで めあて クリア!"
                                               << qint64(90'000);
        QTest::newRow("first, target missed") << 0 << qint64(0) << qint64(91'000) << "はじめての きろく!" << qint64(90'000);
        QTest::newRow("new best, target reached") << 2 << qint64(95'000) << qint64(88'000) << "しんきろく! めあて クリア!"
                                                  << qint64(90'000);
        QTest::newRow("new best, target missed") << 2 << qint64(95'000) << qint64(92'000) << "しんきろく!" << qint64(90'000);
        QTest::newRow("behind the best, target reached") << 2 << qint64(80'000) << qint64(85'000) << "めあて クリア!"
                                                         << qint64(90'000);
        QTest::newRow("target to the tenth as shown") << 2 << qint64(80'000) << qint64(90'099) << "めあて クリア!"
                                                      << qint64(90'000);
        QTest::newRow("a tenth over the target") << 2 << qint64(80'000) << qint64(90'100) << "ベストまで あと 10.1 びょう"
                                                 << qint64(90'000);
    }
    void finishText()
    {
        QFETCH(int, countBefore);
        QFETCH(qint64, bestBefore);
        QFETCH(qint64, time);
        QFETCH(QString, text);
        QFETCH(qint64, target);
        records::ModeSummary before;
        before.count = countBefore;
        if (countBefore > 0)
            before.bestMs = bestBefore;
        DrillResult drill;
        drill.durationMs = time;
        QCOMPARE(records::finishText(drill, before, target > 0 ? std::optional(target) : std::nullopt), text);
    }

    // Deleting a child's records drops their waiting drills and no one else's.
    void deletedChildsDrillsGo()
    {
        ManualClock clock;
        RecordBook book(clock);
        play(book, clock, Hanako, 80'000ms);
        play(book, clock, Taro, 70'000ms);
        book.childDeleted(Hanako);
        QVERIFY(!book.unfiledLast(Hanako, 0, 0));
        QList<Filed> filed;
        book.fileWaiting([&](qint64 child, const DrillResult &drill) {
            filed.append({child, drill.durationMs});
            return true;
        });
        QCOMPARE(filed, (QList<Filed>{{Taro, 70'000}}));
    }

    // A drill the store refuses is kept on disk at once; the next start files it, and then the
    // file is gone. What is kept reads back whole.
    void refusedDrillsOutliveTheProgram()
    {
        QTemporaryDir folder;
        const QString storePath = folder.filePath("records.sqlite");
        const records::PendingDrills pending(storePath);
        ManualClock clock;
        DrillResult kept;
        {
            RecordBook book(clock);
            book.keepOnDisk(pending);
            kept = *play(book, clock, Hanako, 83'400ms, 2, 1);
            QVERIFY_THROWS_EXCEPTION(records::StoreError, book.fileWaiting([](qint64, const DrillResult &) -> bool {
                throw records::StoreError(records::StoreError::Kind::Busy, QStringLiteral("records.sqlite"), {});
            }));
            QVERIFY(QFile::exists(pending.path()));
        } // the program ends here
        const QList<records::PendingDrill> onDisk = pending.load();
        QCOMPARE(onDisk.size(), 1);
        QCOMPARE(onDisk.first().childId, std::optional(Hanako));
        QCOMPARE(onDisk.first().drill.durationMs, 83'400);
        QCOMPARE(onDisk.first().drill.finishedAt, kept.finishedAt);
        QCOMPARE(onDisk.first().drill.finishedAt.offsetFromUtc(), kept.finishedAt.offsetFromUtc());
        QCOMPARE(onDisk.first().drill.operation, 2);
        QCOMPARE(onDisk.first().drill.level, 1);

        RecordBook next(clock);
        next.keepOnDisk(pending);
        QVERIFY(next.hasWaiting());
        QList<Filed> filed;
        next.fileWaiting([&](qint64 child, const DrillResult &drill) {
            filed.append({child, drill.durationMs});
            return true;
        });
        QCOMPARE(filed, (QList<Filed>{{Hanako, 83'400}}));
        QVERIFY(!QFile::exists(pending.path()));
    }

    // Facts and every field survive the file; a line that cannot be read is skipped, not fatal.
    void pendingFileReadsBack()
    {
        QTemporaryDir folder;
        const records::PendingDrills pending(folder.filePath("records.sqlite"));
        records::PendingDrill drill;
        drill.childId = 9'007'199'254'740'993; // beyond a double's whole numbers
        drill.drill.finishedAt = QDateTime(QDate(2026, 12, 15), QTime(17, 32, 44, 120), Qt::OffsetFromUTC, -5 * 3600);
        drill.drill.operation = 1;
        drill.drill.level = 0;
        drill.drill.durationMs = 61'234;
        drill.drill.score = 97;
        drill.drill.missed = {{3, 4, -1}, {9, 9, 0}};
        drill.drill.seed = 4'294'967'295u;
        records::PendingDrill nobodys = drill;
        nobodys.childId.reset();
        nobodys.drill.seed.reset();
        nobodys.drill.paper = true;
        QCOMPARE(pending.save({drill, drill, nobodys}), QString());
        QFile file(pending.path());
        QVERIFY(file.open(QIODevice::Append));
        file.write("{not json\n");
        file.close();
        const QList<records::PendingDrill> back = pending.load();
        QCOMPARE(back.size(), 3);
        QCOMPARE(back[1].childId, drill.childId);
        QCOMPARE(back[1].drill.seed, drill.drill.seed);
        QVERIFY(!back[1].drill.paper);
        QVERIFY(!back[2].childId);
        QVERIFY(!back[2].drill.seed);
        QVERIFY(back[2].drill.paper);
        QCOMPARE(back[1].drill.finishedAt, drill.drill.finishedAt);
        QCOMPARE(back[1].drill.durationMs, drill.drill.durationMs);
        QCOMPARE(back[1].drill.score, 97);
        QCOMPARE(back[1].drill.missed, drill.drill.missed);
        QCOMPARE(pending.save({}), QString());
        QVERIFY(!QFile::exists(pending.path()));
    }

    // A drill whose child was deleted in another window is filed under nobody else: it is set
    // aside as the nameless drill, and the drills after it are filed.
    void drillOfAGoneChildIsSetAside()
    {
        ManualClock clock;
        RecordBook book(clock);
        play(book, clock, Hanako, 80'000ms, 1, 0);
        play(book, clock, Taro, 70'000ms, 0, 0);
        QList<Filed> filed;
        QVERIFY(book.fileWaiting([&](qint64 child, const DrillResult &drill) {
            if (child == Hanako)
                return false;
            filed.append({child, drill.durationMs});
            return true;
        }));
        QCOMPARE(filed, (QList<Filed>{{Taro, 70'000}}));
        QVERIFY(!book.hasWaiting());
        QVERIFY(!book.unfiledLast(Hanako, 1, 0));
        QCOMPARE(book.unfiledLast(std::nullopt, 1, 0)->durationMs, 80'000);
        QCOMPARE(book.unowned().size(), 1);
    }

    // A drill that is nobody's is on disk at once: the next start still asks whose it is, and
    // once given it is filed for that child.
    void namelessDrillOutlivesTheProgram()
    {
        QTemporaryDir folder;
        const records::PendingDrills pending(folder.filePath("records.sqlite"));
        ManualClock clock;
        {
            RecordBook book(clock);
            book.keepOnDisk(pending);
            play(book, clock, std::nullopt, 75'000ms, 1, 0);
        } // the program ends here
        RecordBook next(clock);
        next.keepOnDisk(pending);
        QVERIFY(!next.hasWaiting());
        QCOMPARE(next.unowned().size(), 1);
        QCOMPARE(next.unowned().first().durationMs, 75'000);
        QCOMPARE(next.unowned().first().seed, 4711u);
        next.giveUnowned(Taro);
        QCOMPARE(fileAll(next), (QList<Filed>{{Taro, 75'000}}));
        QVERIFY(!QFile::exists(pending.path()));
    }
};

QTEST_GUILESS_MAIN(TestRecordBook)
#include "test_record_book.moc"
