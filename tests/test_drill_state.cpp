// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The two operations that put the drill record into a known state.

#include "drill/drill_state.h"

#include <QtTest>

using namespace drill;

namespace {

// Every field away from its load value, as a finished or abandoned drill may leave it.
DrillState dirty()
{
    DrillState state;
    for (int i = 1; i <= HeaderCount; ++i) {
        state.RowNums[i] = 20 + i;
        state.ColNums[i] = i;
    }
    for (int k = 1; k <= CellCount; ++k) {
        state.Answers[k] = k;
        state.CellState[k] = k % 2 ? RightFirst : RightLater;
    }
    state.DrillMode = 11;
    state.CorrectCount = 100;
    state.GoalCount = 100;
    state.Score = 97;
    state.InputValue = 123;
    state.CurrentCell = 100;
    state.FinishedFlag = 1;
    state.ResultFlag = 1;
    state.RowMark = 10;
    state.ColMark = 9;
    return state;
}

} // namespace

class TestDrillState : public QObject {
    Q_OBJECT
private slots:
    void loadValuesAreZero()
    {
        const DrillState state;
        QCOMPARE(state.CellState[1], Missed);
        QCOMPARE(state.Answers[100], 0);
        QCOMPARE(state.CorrectCount, 0);
        QCOMPARE(state.FinishedFlag, 0);
    }

    void initStateSetsTheReadyPhase()
    {
        DrillState state = dirty();
        DrillState expected = state;
        expected.CorrectCount = -1;
        expected.GoalCount = -1;
        expected.ResultFlag = -1;
        expected.InputValue = 0;
        expected.CurrentCell = 0;
        expected.FinishedFlag = -1;
        InitState(state);
        QVERIFY(state == expected); // and nothing else
    }

    void resetStateFreesEverySlot()
    {
        DrillState state = dirty();
        ResetState(state);
        for (int i = 1; i <= HeaderCount; ++i) {
            QCOMPARE(state.RowNums[i], -1);
            QCOMPARE(state.ColNums[i], -1);
        }
        for (int k = 1; k <= CellCount; ++k) {
            QCOMPARE(state.Answers[k], -1);
            QCOMPARE(state.CellState[k], Untried);
        }
        QCOMPARE(state.CorrectCount, -1);
        QCOMPARE(state.GoalCount, -1);
        QCOMPARE(state.InputValue, 0);
        QCOMPARE(state.CurrentCell, 0);
        QCOMPARE(state.FinishedFlag, -1);
        QCOMPARE(state.ResultFlag, -1);
        // Kept: the mode, the score until the next draw, and the highlight marks.
        QCOMPARE(state.DrillMode, 11);
        QCOMPARE(state.Score, 97);
        QCOMPARE(state.RowMark, 10);
        QCOMPARE(state.ColMark, 9);
    }
};

QTEST_GUILESS_MAIN(TestDrillState)
#include "test_drill_state.moc"
