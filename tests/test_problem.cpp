// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Drawing problems: the random source, the slot placement and the six modes.

#include "drill/drill_state.h"
#include "drill/problem.h"
#include "drill/random_source.h"

#include <QtTest>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

using namespace drill;
using Nums = std::vector<int>;
// Outside the clock tests, draws are made repeatable by a fixed seed and checked from the bottom
// up: the generator, the placing of values in free slots, then whole problems from DrawProblem. A
// draw starts from a state that ResetState has worked on, fills ten row and ten column numbers,
// and derives a hundred answers from them; what it leaves alone is checked as well. The mode is
// operation * 10 + level, split again for DrawProblem. Number lists are compared as Nums, which
// has to be declared to Qt's type system to serve as a column of test data.
Q_DECLARE_METATYPE(Nums)

namespace {

// IntArray counts from 1, but its items start at 0, so going through items yields all ten in order
// and without an offset.
Nums toNums(const IntArray<HeaderCount> &a) { return Nums(a.items.begin(), a.items.end()); }

// Works on its own copy, so the caller's numbers stay in the order they were drawn.
Nums sorted(Nums v)
{
    std::sort(v.begin(), v.end());
    return v;
}

Nums run(int first, int count)
{
    Nums v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + i);
    return v;
}

// A state as the start command leaves it just before the draw, with the leftovers of a drill.
DrillState resetAfterDrill()
{
    DrillState state;
    // 37, 4 and 6 outlive ResetState, and later tests look for them: a valid draw clears the score
    // but not the marks.
    state.Score = 37;
    state.RowMark = 4;
    state.ColMark = 6;
    state.DrillMode = 21;
    ResetState(state);
    return state;
}

// Works the answer out apart from the code under test. It suits the six known modes; any other
// from 20 up would count as a product.
int expected(int mode, int left, int top)
{
    if (mode < 10) return left + top;
    if (mode < 20) return left - top;
    return left * top;
}

} // namespace

class TestProblem : public QObject {
    Q_OBJECT
private slots:
    void millisecondsOfDay_data()
    {
        QTest::addColumn<qint64>("unixMs");
        QTest::addColumn<uint>("expected");
        QTest::newRow("epoch midnight") << qint64(0) << 0u;
        // The time is 20802 whole days after the epoch and 45296789 ms, counted in UTC whatever
        // the local zone.
        QTest::newRow("12:34:56.789 on 2026-12-15")
            << qint64(1797338096789) << uint(((12 * 60 + 34) * 60 + 56) * 1000 + 789);
        QTest::newRow("last millisecond of a day") << qint64(86400000LL * 20000 - 1) << 86399999u;
        QTest::newRow("next midnight") << qint64(86400000LL * 20000) << 0u;
    }
    void millisecondsOfDay()
    {
        QFETCH(qint64, unixMs);
        QFETCH(uint, expected);
        const std::chrono::system_clock::time_point when{std::chrono::milliseconds(unixMs)};
        QCOMPARE(MillisecondsOfDay(when), expected);
    }

    void seedFromClockIsTimeOfDay()
    {
        RandomSource source;
        const auto before = MillisecondsOfDay(std::chrono::system_clock::now());
        SeedRandomFromClock(source);
        const auto after = MillisecondsOfDay(std::chrono::system_clock::now());
        if (after >= before) // not across midnight
            QVERIFY(source.seed >= before && source.seed <= after);
    }

    void randomBelowStaysInRange_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("1") << 1;
        QTest::newRow("10") << 10;
        QTest::newRow("21") << 21;
    }
    void randomBelowStaysInRange()
    {
        QFETCH(int, n);
        // The largest state, so the step has to wrap at 32 bits from the first draw on.
        RandomSource source{0xFFFFFFFFu};
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int draw = RandomBelow(source, n);
            QVERIFY(draw >= 0 && draw < n);
            seen.insert(draw);
        }
        // The range is checked above, so n different values mean all of them. 2000 draws give
        // about 95 per value even for 21.
        QCOMPARE(int(seen.size()), n); // every value comes up
    }

    void randomBelowFollowsTheGenerator()
    {
        // state 0 -> 1 -> 134775814: upper 32 bits of state * n.
        RandomSource source{0};
        QCOMPARE(RandomBelow(source, 10), 0);
        QCOMPARE(source.seed, 1u);
        // A large n lets the state show: n = 10 would give 0 again, while 2^30 gives a quarter of
        // the state, 33693953. Both pinned states fit state * 134775813 + 1, cut to 32 bits.
        QCOMPARE(RandomBelow(source, 1 << 30), int((134775814ull << 30) >> 32));
        QCOMPARE(source.seed, 134775814u);
    }

    void placementIsAUniformPermutation()
    {
        // Where value 0 lands, over many placements: every slot about equally often.
        RandomSource source{2024};
        std::array<std::int32_t, HeaderCount> values{};
        std::iota(values.begin(), values.end(), 0);
        std::array<int, HeaderCount> landed{};
        for (int i = 0; i < 10000; ++i) {
            IntArray<HeaderCount> placed;
            // -1 marks a free slot, so all ten are open to the placement.
            placed.items.fill(-1);
            PlaceInFreeSlots(source, placed, values);
            QCOMPARE(sorted(toNums(placed)), run(0, 10));
            for (int s = 1; s <= HeaderCount; ++s)
                if (placed[s] == 0)
                    ++landed[std::size_t(s - 1)];
        }
        // 1000 is expected per slot with a standard deviation of 30, so the bounds lie five
        // deviations away. The fixed seed makes the outcome the same in each run.
        for (int count : landed)
            QVERIFY2(count > 850 && count < 1150, qPrintable(QString::number(count)));
    }

    void placementStopsWhenTheSlotsRunOut()
    {
        RandomSource source{7};
        IntArray<HeaderCount> places;
        places.items = {5, -1, 5, 5, -1, 5, 5, -1, 5, 5}; // three free places for ten values
        std::array<std::int32_t, HeaderCount> values{};
        std::iota(values.begin(), values.end(), 100);
        PlaceInFreeSlots(source, places, values);
        // The first three values are used and 103 to 109 are dropped. Which of the three places
        // gets which is random, hence the sorting.
        QCOMPARE(sorted({places[2], places[5], places[8]}), (Nums{100, 101, 102}));
        QCOMPARE(std::count(places.items.begin(), places.items.end(), 5), 7);
    }

    // Pinned draws: a change to the generator or to the order of the draws must show here.
    void goldenDraws_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Nums>("rows");
        QTest::addColumn<Nums>("cols");
        // Within one seed the rows are one permutation moved by 0, 10 or 20: 0, 9, 4 here, 10, 19,
        // 14 in mode 1 and 20, 29, 24 in mode 11. The columns agree too, except in mode 11.
        QTest::addRow("seed 0 mode 0") << 0u << 0 << Nums{0, 9, 4, 8, 6, 1, 3, 2, 7, 5} << Nums{0, 5, 2, 4, 6, 9, 3, 8, 1, 7};
        QTest::addRow("seed 0 mode 1") << 0u << 1 << Nums{10, 19, 14, 18, 16, 11, 13, 12, 17, 15} << Nums{0, 5, 2, 4, 6, 9, 3, 8, 1, 7};
        QTest::addRow("seed 0 mode 10") << 0u << 10 << Nums{10, 19, 14, 18, 16, 11, 13, 12, 17, 15} << Nums{0, 5, 2, 4, 6, 9, 3, 8, 1, 7};
        // Here the columns are ten separate draws, so 0 comes twice and 18 is possible.
        QTest::addRow("seed 0 mode 11") << 0u << 11 << Nums{20, 29, 24, 28, 26, 21, 23, 22, 27, 25} << Nums{0, 7, 4, 14, 0, 8, 3, 6, 18, 5};
        QTest::addRow("seed 0 mode 20") << 0u << 20 << Nums{0, 9, 4, 8, 6, 1, 3, 2, 7, 5} << Nums{0, 5, 2, 4, 6, 9, 3, 8, 1, 7};
        QTest::addRow("seed 0 mode 21") << 0u << 21 << Nums{0, 9, 4, 8, 6, 1, 3, 2, 7, 5} << Nums{0, 5, 2, 4, 6, 9, 3, 8, 1, 7};
        // This seed is what the clock gives at 12:34:56.789.
        QTest::addRow("seed 45296789 mode 0") << 45296789u << 0 << Nums{3, 1, 0, 9, 5, 7, 2, 6, 8, 4} << Nums{3, 5, 1, 2, 0, 6, 4, 9, 7, 8};
        QTest::addRow("seed 45296789 mode 1") << 45296789u << 1 << Nums{13, 11, 10, 19, 15, 17, 12, 16, 18, 14} << Nums{3, 5, 1, 2, 0, 6, 4, 9, 7, 8};
        QTest::addRow("seed 45296789 mode 10") << 45296789u << 10 << Nums{13, 11, 10, 19, 15, 17, 12, 16, 18, 14} << Nums{3, 5, 1, 2, 0, 6, 4, 9, 7, 8};
        QTest::addRow("seed 45296789 mode 11") << 45296789u << 11 << Nums{23, 21, 20, 29, 25, 27, 22, 26, 28, 24} << Nums{16, 10, 7, 2, 10, 9, 0, 1, 14, 5};
        QTest::addRow("seed 45296789 mode 20") << 45296789u << 20 << Nums{3, 1, 0, 9, 5, 7, 2, 6, 8, 4} << Nums{3, 5, 1, 2, 0, 6, 4, 9, 7, 8};
        QTest::addRow("seed 45296789 mode 21") << 45296789u << 21 << Nums{3, 1, 0, 9, 5, 7, 2, 6, 8, 4} << Nums{3, 5, 1, 2, 0, 6, 4, 9, 7, 8};
    }
    void goldenDraws()
    {
        QFETCH(uint, seed);
        QFETCH(int, mode);
        QFETCH(Nums, rows);
        QFETCH(Nums, cols);
        DrillState state = resetAfterDrill();
        RandomSource source{seed};
        QVERIFY(DrawProblem(state, source, mode / 10, mode % 10).has_value());
        QCOMPARE(toNums(state.RowNums), rows);
        QCOMPARE(toNums(state.ColNums), cols);
    }

    void modeTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QString>("corner");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("sign"); // as the problems are read out
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("addition easy") << 0 << 0 << "＋" << "左＋上" << "＋" << 0 << 18;
        QTest::newRow("addition hard") << 1 << 10 << "＋" << "左＋上" << "＋" << 10 << 28;
        // The bounds follow from the extremes of both headers: 10 - 9 = 1 and 19 - 0 = 19 here, 20
        // - 20 = 0 and 29 - 0 = 29 in the hard mode.
        QTest::newRow("subtraction easy") << 10 << 10 << "－" << "左－上" << "－" << 1 << 19;
        QTest::newRow("subtraction hard") << 11 << 20 << "－" << "左－上" << "－" << 0 << 29;
        // The corner stays empty for the times table although its sign is ×, so corner and sign
        // need separate columns.
        QTest::newRow("times table easy") << 20 << 0 << "" << "左×上" << "×" << 0 << 81;
        QTest::newRow("times table hard") << 21 << 0 << "" << "左×上" << "×" << 0 << 81;
    }
    void modeTable()
    {
        QFETCH(int, mode);
        QFETCH(int, firstRow);
        QFETCH(QString, corner);
        QFETCH(QString, hint);
        QFETCH(QString, sign);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QCOMPARE(QString::fromStdString(OperationSign(mode)), sign);
        // 86399999 is the greatest seed the clock can give; 4000000000 is past the range of a
        // signed int.
        for (std::uint32_t seed : {0u, 1u, 12345u, 86399999u, 4000000000u}) {
            DrillState state = resetAfterDrill();
            RandomSource source{seed};
            const auto texts = DrawProblem(state, source, mode / 10, mode % 10);
            QVERIFY(texts.has_value());
            QCOMPARE(QString::fromStdString(texts->cornerSign), corner);
            QCOMPARE(QString::fromStdString(texts->hint), hint);
            QCOMPARE(state.DrillMode, mode);
            QCOMPARE(state.CorrectCount, 0);
            QCOMPARE(state.GoalCount, 100);
            // The reset left 37 here; the draw clears it.
            QCOMPARE(state.Score, 0);
            QCOMPARE(sorted(toNums(state.RowNums)), run(firstRow, 10));
            if (mode == 11) {
                for (int c = 1; c <= 10; ++c)
                    QVERIFY(state.ColNums[c] >= 0 && state.ColNums[c] <= 20);
            } else {
                QCOMPARE(sorted(toNums(state.ColNums)), run(0, 10));
            }
            // The cells run row by row: k = 37 is row 4, column 7, and k = 100 is row 10, column
            // 10.
            for (int k = 1; k <= 100; ++k) {
                const int r = (k - 1) / 10 + 1, c = (k - 1) % 10 + 1;
                QCOMPARE(state.Answers[k], expected(mode, state.RowNums[r], state.ColNums[c]));
                QVERIFY(state.Answers[k] >= lowest && state.Answers[k] <= highest);
                // Fields the draw does not own stay as the reset left them.
                QCOMPARE(state.CellState[k], Untried);
            }
            QCOMPARE(state.RowMark, 4);
            QCOMPARE(state.ColMark, 6);
            QCOMPARE(state.FinishedFlag, -1);
            QCOMPARE(state.ResultFlag, -1);
        }
    }

    void hardSubtractionColumnsAreIndependentDraws()
    {
        // Collected over all seeds, as one problem proves little: 20 is missing from ten draws out
        // of 21 values about 61 times in 100.
        bool repeat = false, zero = false, twenty = false;
        for (std::uint32_t seed = 0; seed < 500; ++seed) {
            DrillState state = resetAfterDrill();
            RandomSource source{seed};
            DrawProblem(state, source, 1, 1);
            const Nums cols = toNums(state.ColNums);
            repeat |= std::set<int>(cols.begin(), cols.end()).size() < 10;
            zero |= std::count(cols.begin(), cols.end(), 0) > 0;
            twenty |= std::count(cols.begin(), cols.end(), 20) > 0;
            for (int k = 1; k <= 100; ++k) {
                const int r = (k - 1) / 10 + 1, c = (k - 1) % 10 + 1;
                // The smallest row number and the largest column number are both 20, so no answer
                // is negative and 0 needs both.
                const bool meet = state.RowNums[r] == 20 && state.ColNums[c] == 20;
                QCOMPARE(state.Answers[k] == 0, meet);
            }
        }
        QVERIFY(repeat);
        QVERIFY(zero);
        QVERIFY(twenty);
    }

    void unknownModeDrawsNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::newRow("2") << 0 << 2;
        QTest::newRow("12") << 1 << 2;
        QTest::newRow("22") << 2 << 2;
        QTest::newRow("-1") << 0 << -1;
        QTest::newRow("30") << 3 << 0;
    }
    void unknownModeDrawsNothing()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        DrillState state = resetAfterDrill();
        DrillState expectedState = state;
        // An unknown mode is still recorded in the state; it is the one field that changes, which
        // the comparison of whole states checks.
        expectedState.DrillMode = operation * 10 + level;
        RandomSource source{777};
        QVERIFY(!DrawProblem(state, source, operation, level).has_value());
        QVERIFY(state == expectedState);
        QCOMPARE(state.Score, 37);
        // -1 is what the reset puts in an answer; a draw would have replaced it.
        QCOMPARE(state.Answers[1], -1);
        QCOMPARE(source.seed, 777u); // nothing was drawn
        QVERIFY(OperationSign(state.DrillMode).empty());
    }
};

QTEST_GUILESS_MAIN(TestProblem)
#include "test_problem.moc"
