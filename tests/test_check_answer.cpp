// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Judging answers: cell states, counters, score, the end of the drill and the header highlight.

#include "drill/check_answer.h"
#include "drill/drill_state.h"
#include "drill/problem.h"
#include "tests/support/recording_view.h"

#include <QtTest>

#include <random>

using namespace drill;

namespace {

// A state as a start leaves it: a drawn problem, every cell Untried, both marks 0.
DrillState freshDrill(std::uint32_t seed = 42, int operation = 0, int level = 0)
{
    DrillState state;
    ResetState(state);
    // The fixed seed makes the draw repeatable: the same arguments give the same problem on every
    // run.
    RandomSource source{seed};
    DrawProblem(state, source, operation, level);
    state.RowMark = 0;
    state.ColMark = 0;
    return state;
}

// CurrentCell and InputValue are the only fields written here, so whatever else differs afterwards
// was done by CheckAnswer. Cells are numbered 1 to 100, ten to a row.
void enter(DrillState &state, DrillView &view, int k, std::int32_t value)
{
    state.CurrentCell = k;
    state.InputValue = value;
    CheckAnswer(state, view);
}

// Keeps the colours of the headers as the calls leave them.
struct HeaderColourView : RecordingView {
    // Slot 0 is unused so that header numbers 1 to 10 index directly. The strings start out null,
    // so a test has to fill in the starting colours first.
    std::array<QString, 11> column{}, row{};
    void SetColumnHeaderColour(int c, Colour colour) override { column[std::size_t(c)] = name(colour); }
    void SetRowHeaderColour(int r, Colour colour) override { row[std::size_t(r)] = name(colour); }
    // Returns every lit header in ascending order, so a comparison with a one-element list fails
    // both when none is lit and when an old highlight was left behind.
    QList<int> skyBlue(const std::array<QString, 11> &headers) const
    {
        QList<int> numbers;
        for (int i = 1; i <= 10; ++i)
            if (headers[std::size_t(i)] == "skyblue")
                numbers << i;
        return numbers;
    }
};

} // namespace

class TestCheckAnswer : public QObject {
    Q_OBJECT
private slots:
    void cellTransitions_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("resultBefore");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("countGain");
        QTest::addColumn<int>("scoreGain");
        QTest::addColumn<int>("resultAfter");
        QTest::addColumn<QString>("status");
        // The first four rows set resultBefore to the opposite of the expected verdict, so a
        // ResultFlag left untouched would show. Score grows only on the step from Untried to
        // RightFirst; a right answer after a miss raises the count alone.
        QTest::newRow("untried right") << Untried << true << -1 << RightFirst << 1 << 1 << 1 << "せいかい";
        QTest::newRow("untried wrong") << Untried << false << 1 << Missed << 0 << 0 << -1 << "ちがいます";
        QTest::newRow("missed right") << Missed << true << -1 << RightLater << 1 << 0 << 1 << "せいかい";
        QTest::newRow("missed wrong") << Missed << false << 1 << Missed << 0 << 0 << -1 << "ちがいます";
        // An answered cell is closed: a further entry, right or wrong, gains nothing and leaves
        // ResultFlag at the earlier verdict. That is why resultAfter equals resultBefore in these
        // four rows and may disagree with the value of right.
        QTest::newRow("right later, right again, last verdict wrong") << RightLater << true << -1 << RightLater << 0 << 0 << -1 << "こたえずみ";
        QTest::newRow("right later, wrong, last verdict right") << RightLater << false << 1 << RightLater << 0 << 0 << 1 << "こたえずみ";
        QTest::newRow("right first, wrong, last verdict wrong") << RightFirst << false << -1 << RightFirst << 0 << 0 << -1 << "こたえずみ";
        QTest::newRow("right first, right, last verdict right") << RightFirst << true << 1 << RightFirst << 0 << 0 << 1 << "こたえずみ";
    }
    void cellTransitions()
    {
        QFETCH(int, before);
        QFETCH(bool, right);
        QFETCH(int, resultBefore);
        QFETCH(int, after);
        QFETCH(int, countGain);
        QFETCH(int, scoreGain);
        QFETCH(int, resultAfter);
        QFETCH(QString, status);

        DrillState state = freshDrill();
        state.CellState[57] = before;
        state.CorrectCount = 30;
        state.Score = 20;
        state.ResultFlag = resultBefore;
        // A right answer in cell 57 moves the marks to 57 / 10 = 5 and 57 % 10 = 7. Starting from
        // 3 and 2 makes an unwanted move visible in the rows where the marks must stay.
        state.RowMark = 3;
        state.ColMark = 2;
        const DrillState old = state;
        RecordingView view;
        enter(state, view, 57, state.Answers[57] + (right ? 0 : 1));

        QCOMPARE(state.CellState[57], after);
        QCOMPARE(state.CorrectCount, old.CorrectCount + countGain);
        QCOMPARE(state.Score, old.Score + scoreGain);
        QCOMPARE(state.ResultFlag, resultAfter);
        QCOMPARE(state.FinishedFlag, -1);
        // Only the first two entries are compared, because a right answer appends header calls
        // after them.
        QCOMPARE(view.calls.mid(0, 2), QStringList({"status", "status " + status}));
        if (countGain == 0) { // wrong or already answered: nothing but the verdict
            QCOMPARE(view.calls.size(), 2);
            QCOMPARE(state.RowMark, 3);
            QCOMPARE(state.ColMark, 2);
        }
        // Nothing but the judged cell changes among the cells.
        for (int k = 1; k <= 100; ++k)
            if (k != 57)
                QCOMPARE(state.CellState[k], old.CellState[k]);
    }

    // The end comes only when CorrectCount becomes exactly GoalCount.
    void endRule_data()
    {
        QTest::addColumn<int>("correctBefore");
        QTest::addColumn<int>("goal");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("finished");
        QTest::newRow("99 of 100, right") << 99 << 100 << true << 1;
        QTest::newRow("98 of 100, right") << 98 << 100 << true << -1;
        QTest::newRow("99 of 100, wrong") << 99 << 100 << false << -1;
        QTest::newRow("past the goal is no end") << 100 << 100 << true << -1;
        QTest::newRow("before any start: -1 becomes 0, goal -1") << -1 << -1 << true << -1;
    }
    void endRule()
    {
        QFETCH(int, correctBefore);
        QFETCH(int, goal);
        QFETCH(bool, right);
        QFETCH(int, finished);
        DrillState state = freshDrill();
        // Only the counters are set and the cells stay Untried, so the end is shown to depend on
        // the counters and not on a tally of the cells.
        state.CorrectCount = correctBefore;
        state.GoalCount = goal;
        RecordingView view;
        // Cell 33 gives 33 / 10 = 3 and 33 % 10 = 3, both unlike the fresh marks of 0, so a right
        // answer moves the column and the row highlight from 3 to 4.
        enter(state, view, 33, state.Answers[33] + (right ? 0 : 7));
        QCOMPARE(state.FinishedFlag, finished);
        if (right) // the verdict and both highlight moves come whether or not the drill ends
            QCOMPARE(view.calls, QStringList({"status", "status せいかい", "col 3 white", "col 4 skyblue",
                                              "row 3 white", "row 4 skyblue"}));
    }

    void finishedDrillOnlyAnswersAlreadyAnswered()
    {
        DrillState state = freshDrill();
        RecordingView view;
        for (int k = 1; k <= 100; ++k)
            enter(state, view, k, state.Answers[k]);
        QCOMPARE(state.FinishedFlag, 1);
        QCOMPARE(state.Score, 100);
        for (int k : {1, 50, 100}) {
            for (int value : {state.Answers[k], state.Answers[k] + 1}) {
                DrillState before = state;
                view.calls.clear();
                enter(state, view, k, value);
                // enter writes these two fields itself, so the expected copy takes them over; the
                // comparison of whole states then proves that the judgement changed nothing.
                before.CurrentCell = k;
                before.InputValue = value;
                QVERIFY(state == before);
                QCOMPARE(view.calls, QStringList({"status", "status こたえずみ"}));
            }
        }
    }

    // Before the first start the record holds the load values with InitState on top.
    void readyPhase()
    {
        DrillState state;
        InitState(state);
        RecordingView view;
        // No problem has been drawn and the answer held for a cell is 0, as the loop below shows,
        // so 7 is wrong. A miss leaves the count at its load value of -1.
        enter(state, view, 5, 7);
        QCOMPARE(state.ResultFlag, -1);
        QCOMPARE(state.CellState[5], Missed);
        QCOMPARE(state.CorrectCount, -1);

        for (int k = 1; k <= 100; ++k) {
            // Cells other than 5 had no entry before, yet they become RightLater without a point:
            // in this phase a cell behaves as if it had been missed.
            enter(state, view, k, 0);
            QCOMPARE(state.ResultFlag, 1);
            QCOMPARE(state.CellState[k], RightLater);
            QCOMPARE(state.FinishedFlag, -1);
        }
        // A hundred right answers counted from -1 reach 99. The goal is -1 and the count only
        // climbs away from it, so the end cannot come.
        QCOMPARE(state.CorrectCount, 99);
        QCOMPARE(state.Score, 0);
        QCOMPARE(state.GoalCount, -1);
        enter(state, view, 100, 0);
        QCOMPARE(state.CorrectCount, 99);
        QCOMPARE(view.calls.last(), QString("status こたえずみ"));
    }

    // A start with a code the choices never give: -1 is then right everywhere, no end.
    void unknownModeDrill()
    {
        DrillState state;
        // A score from before, to show that neither ResetState nor the failed draw clears it: 12
        // plus a hundred first-try points makes 112.
        state.Score = 12;
        ResetState(state);
        RandomSource source{1};
        QVERIFY(!DrawProblem(state, source, 0, 2));
        RecordingView view;
        for (int k = 1; k <= 100; ++k)
            enter(state, view, k, -1);
        QCOMPARE(state.Score, 112);
        QCOMPARE(state.CorrectCount, 99);
        QCOMPARE(state.FinishedFlag, -1);
    }

    // Header calls after a right answer, given the marks before it.
    void highlightMoves_data()
    {
        QTest::addColumn<int>("rowMark");
        QTest::addColumn<int>("colMark");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QStringList>("headerCalls");
        QTest::addColumn<int>("rowMarkAfter");
        QTest::addColumn<int>("colMarkAfter");
        // The new marks are cell / 10 and cell % 10, and a mark that stays the same makes no
        // header call. Cell 1 keeps row mark 0; column mark 0 becomes 1, which whitens column 1
        // and lights column 2.
        QTest::newRow("fresh, cell 1") << 0 << 0 << 1 << QStringList{"col 1 white", "col 2 skyblue"} << 0 << 1;
        QTest::newRow("fresh, cell 15 out of order")
            << 0 << 0 << 15 << QStringList{"col 5 white", "col 6 skyblue", "row 1 white", "row 2 skyblue"} << 1 << 5;
        QTest::newRow("fresh, cell 10") << 0 << 0 << 10 << QStringList{"row 1 white", "row 2 skyblue"} << 1 << 0;
        QTest::newRow("fresh, cell 20") << 0 << 0 << 20 << QStringList{"row 2 white", "row 3 skyblue"} << 2 << 0;
        // There is no row 11 to light, so the row mark moves to 10 without a header call. The
        // column mark is 0 before and after.
        QTest::newRow("fresh, cell 100") << 0 << 0 << 100 << QStringList{} << 10 << 0;
        // Column mark 0 stands for column 10, so the change from 9 to 0 whitens column 10 and
        // lights column 1 again, ahead of the row calls.
        QTest::newRow("after cell 9, cell 10 wraps the columns")
            << 0 << 9 << 10 << QStringList{"col 10 white", "col 1 skyblue", "row 1 white", "row 2 skyblue"} << 1 << 0;
        QTest::newRow("cell 95 after cell 100")
            << 10 << 0 << 95 << QStringList{"col 5 white", "col 6 skyblue", "row 9 white", "row 10 skyblue"} << 9 << 5;
        QTest::newRow("cell 91 after cell 100")
            << 10 << 0 << 91 << QStringList{"col 1 white", "col 2 skyblue", "row 9 white", "row 10 skyblue"} << 9 << 1;
        // 3 / 10 = 0, and a new row mark of 0 is stored without a row call, though it differs from
        // the old mark.
        QTest::newRow("cell 3 with row mark 4") << 4 << 2 << 3 << QStringList{"col 3 white", "col 4 skyblue"} << 0 << 3;
        QTest::newRow("cell 9 with row mark 10") << 10 << 9 << 9 << QStringList{} << 0 << 9;
        QTest::newRow("same row and column as before") << 5 << 4 << 54 << QStringList{} << 5 << 4;
    }
    void highlightMoves()
    {
        QFETCH(int, rowMark);
        QFETCH(int, colMark);
        QFETCH(int, cell);
        QFETCH(QStringList, headerCalls);
        QFETCH(int, rowMarkAfter);
        QFETCH(int, colMarkAfter);
        DrillState state = freshDrill();
        state.RowMark = rowMark;
        state.ColMark = colMark;
        RecordingView view;
        enter(state, view, cell, state.Answers[cell]);
        QCOMPARE(view.calls, QStringList({"status", "status せいかい"}) + headerCalls);
        QCOMPARE(state.RowMark, rowMarkAfter);
        QCOMPARE(state.ColMark, colMarkAfter);
    }

    // Answered in cell order from a start, the highlight always marks the next cell.
    void highlightFollowsTheNextCell()
    {
        DrillState state = freshDrill(7, 2, 0);
        HeaderColourView view;
        view.column.fill("white");
        view.row.fill("white");
        view.column[1] = view.row[1] = "skyblue"; // as the start leaves them
        for (int k = 1; k <= 99; ++k) {
            enter(state, view, k, state.Answers[k]);
            // After cell 10 the next is 11: (11 - 1) % 10 + 1 = 1 and (11 - 1) / 10 + 1 = 2, so
            // column 1 and row 2 are lit.
            const int next = k + 1;
            QCOMPARE(view.skyBlue(view.column), QList<int>{(next - 1) % 10 + 1});
            QCOMPARE(view.skyBlue(view.row), QList<int>{(next - 1) / 10 + 1});
        }
        enter(state, view, 100, state.Answers[100]);
        // After the last cell the column highlight wraps to 1, while the row highlight stays on
        // 10, where cell 90 put it.
        QCOMPARE(view.skyBlue(view.column), QList<int>{1});
        QCOMPARE(view.skyBlue(view.row), QList<int>{10});
        QCOMPARE(state.FinishedFlag, 1);
    }

    void oneWrongAnswerCostsOnePoint()
    {
        DrillState state = freshDrill(3, 1, 1);
        RecordingView view;
        // This miss marks cell 40, so its later right answer still counts toward the 100 that end
        // the drill but earns no point.
        enter(state, view, 40, state.Answers[40] + 1);
        for (int k = 1; k <= 100; ++k)
            enter(state, view, k, state.Answers[k]);
        QCOMPARE(state.CellState[40], RightLater);
        QCOMPARE(state.Score, 99);
        QCOMPARE(state.CorrectCount, 100);
        QCOMPARE(state.FinishedFlag, 1);
    }

    // Random drills in random order with random wrong answers keep the record consistent.
    void randomDrillsKeepInvariants()
    {
        std::mt19937 random(20261215);
        for (int drillNo = 0; drillNo < 300; ++drillNo) {
            const int operation = int(random() % 3), level = int(random() % 2);
            DrillState state = freshDrill(std::uint32_t(random()), operation, level);
            RecordingView view;
            int rightCells = 0, firstTry = 0;
            // Indexed by cell number, done and missed form a second record, kept apart from the
            // state and used to work out the expected counters after every entry.
            std::array<bool, 101> done{}, missed{};
            while (rightCells < 100) {
                const int k = int(random() % 100) + 1;
                const bool wrong = random() % 4 == 0;
                // The offset runs from 1 to 50, so a wrong value cannot happen to equal the right
                // answer.
                const std::int32_t value = wrong ? state.Answers[k] + 1 + std::int32_t(random() % 50)
                                                 : state.Answers[k];
                view.calls.clear();
                enter(state, view, k, value);
                if (!done[std::size_t(k)]) {
                    if (wrong) {
                        missed[std::size_t(k)] = true;
                    } else {
                        done[std::size_t(k)] = true;
                        ++rightCells;
                        firstTry += missed[std::size_t(k)] ? 0 : 1;
                    }
                }
                QVERIFY(state.Score <= state.CorrectCount && state.CorrectCount <= state.GoalCount);
                QCOMPARE(state.CorrectCount, rightCells);
                QCOMPARE(state.Score, firstTry);
                QCOMPARE(state.FinishedFlag, rightCells == 100 ? 1 : -1);
                // Cell 100 gives row mark 10, while a remainder of division by 10 is at most 9,
                // hence the different upper limits.
                QVERIFY(state.RowMark >= 0 && state.RowMark <= 10);
                QVERIFY(state.ColMark >= 0 && state.ColMark <= 9);
                QVERIFY(state.ResultFlag == 1 || state.ResultFlag == -1);
                for (int i = 1; i <= 100; ++i)
                    QVERIFY(state.CellState[i] >= Untried && state.CellState[i] <= RightFirst);
                // Two status entries come in every case, and a moved column or row highlight adds
                // a white and a sky-blue call, which gives 2, 4 or 6.
                QVERIFY(view.calls.size() == 2 || view.calls.size() == 4 || view.calls.size() == 6);
            }
        }
    }
};

// The view only records, so a QCoreApplication is enough. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCheckAnswer)
#include "test_check_answer.moc"
