// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The order of what the start command and the Enter key show, against a recording view.

#include "drill/drill_commands.h"
#include "drill/parse_integer.h"
#include "drill/problem.h"
#include "errors/platform_error.h"
#include "tests/support/recording_view.h"

#include <QtTest>

#include <set>

using namespace drill;

namespace {

// A view whose pictures or sounds of the given names cannot be loaded.
struct FailingMediaView : RecordingView {
    std::set<std::string> missing;
    void ShowPicture(const std::string &fileName) override
    {
        RecordingView::ShowPicture(fileName);
        if (missing.count(fileName))
            throw EFOpenError("ファイル " + fileName + " は開けません");
    }
    void PlaySound(const std::string &fileName) override
    {
        RecordingView::PlaySound(fileName);
        if (missing.count(fileName))
            throw EMCIDeviceError("missing");
    }
};

// What a start must show, step by step, for the problem it drew.
QStringList expectedStart(const DrillState &state, const QString &corner, const QString &hint)
{
    QStringList calls{"status じゅんびOK?", "score"};
    if (!hint.isEmpty())
        calls << ("corner " + corner).trimmed() << "status " + hint;
    for (int c = 1; c <= 10; ++c)
        calls << QString("colText %1 %2").arg(c).arg(state.ColNums[c]);
    for (int r = 1; r <= 10; ++r)
        calls << QString("rowText %1 %2").arg(r).arg(state.RowNums[r]);
    for (int r = 1; r <= 10; ++r)
        calls << QString("row %1 white").arg(r);
    for (int c = 1; c <= 10; ++c)
        calls << QString("col %1 white").arg(c);
    calls << "col 1 skyblue" << "row 1 skyblue" << "cell 1 green";
    for (int k = 2; k <= 100; ++k)
        calls << QString("cell %1 white").arg(k);
    for (int k = 1; k <= 100; ++k)
        calls << QString("cellText %1").arg(k);
    calls << "picture mascot.bmp";
    return calls;
}

// A drill just started, with the answer of every cell known; the marks as a start leaves them.
DrillState started(FailingMediaView &view)
{
    DrillState state;
    RandomSource random;
    StartDrill(state, random, view, 0, 0);
    view.calls.clear();
    return state;
}

} // namespace

class TestDrillCommands : public QObject {
    Q_OBJECT
private slots:
    void startShowsEverythingInOrder_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("corner");
        QTest::addColumn<QString>("hint");
        QTest::newRow("addition") << 0 << 1 << "＋" << "左＋上";
        QTest::newRow("subtraction") << 1 << 0 << "－" << "左－上";
        QTest::newRow("times table") << 2 << 1 << "" << "左×上";
        QTest::newRow("a code the choices never give") << 0 << 2 << "" << "";
    }
    void startShowsEverythingInOrder()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        QFETCH(QString, corner);
        QFETCH(QString, hint);
        DrillState state;
        state.RowMark = 4;
        state.ColMark = 7;
        state.CurrentCell = 33;
        state.Score = 50;
        RandomSource random;
        FailingMediaView view;
        StartDrill(state, random, view, operation, level);
        QCOMPARE(view.calls, expectedStart(state, corner, hint) << "focus 1");
        QCOMPARE(state.RowMark, 0);
        QCOMPARE(state.ColMark, 0);
        QCOMPARE(state.CurrentCell, 0);
        QCOMPARE(state.Score, hint.isEmpty() ? 50 : 0);
    }

    // A start draws the chosen sheet every time, and keeps the seed of what it drew: with no sheet
    // chosen the clock's, so that a clock drill can be drawn again (and printed) from its seed.
    void startDrawsFromTheSeedItKeeps_data()
    {
        QTest::addColumn<qint64>("sheetNumber"); // -1: none
        QTest::newRow("the clock") << qint64(-1);
        QTest::newRow("sheet 0") << qint64(0);
        QTest::newRow("sheet 12345") << qint64(12345);
        QTest::newRow("the largest sheet") << qint64(4294967295u);
    }
    void startDrawsFromTheSeedItKeeps()
    {
        QFETCH(qint64, sheetNumber);
        const auto sheet = sheetNumber < 0 ? std::nullopt : std::optional(std::uint32_t(sheetNumber));
        for (int operation = 0; operation <= 2; ++operation) {
            RandomSource random;
            random.sheet = sheet;
            FailingMediaView view;
            DrillState first;
            StartDrill(first, random, view, operation, 1);
            if (sheet)
                QCOMPARE(random.startSeed, *sheet);
            DrillState again;
            ResetState(again);
            RandomSource fromSeed{random.startSeed};
            QVERIFY(DrawProblem(again, fromSeed, operation, 1));
            QCOMPARE(first.RowNums, again.RowNums);
            QCOMPARE(first.ColNums, again.ColNums);
            QCOMPARE(first.Answers, again.Answers);
            if (sheet) { // the next start, a day later, draws the same sheet
                DrillState next;
                StartDrill(next, random, view, operation, 1);
                QCOMPARE(next.Answers, first.Answers);
                QCOMPARE(random.startSeed, *sheet);
            }
        }
    }

    // Without the start picture the start ends there: the marks and the focus stay as they were.
    void startWithoutItsPicture()
    {
        DrillState state;
        state.RowMark = 4;
        state.ColMark = 7;
        RandomSource random;
        FailingMediaView view;
        view.missing = {"mascot.bmp"};
        QVERIFY_THROWS_EXCEPTION(EFOpenError, StartDrill(state, random, view, 2, 0));
        QCOMPARE(view.calls, expectedStart(state, "", "左×上"));
        QCOMPARE(state.RowMark, 4);
        QCOMPARE(state.ColMark, 7);
        QCOMPARE(state.GoalCount, 100);
    }

    // What one Enter shows after the verdict, for the cases that differ.
    void enterShowsInOrder_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("correctBefore"); // 99 makes this the last missing cell
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("after"); // the calls after CheckAnswer's own
        QTest::newRow("right, moves on") << 5 << true << 10 << QStringList{}
                                         << QStringList{"cell 5 white", "focus 6", "cell 6 green"};
        QTest::newRow("wrong") << 5 << false << 10 << QStringList{} << QStringList{};
        QTest::newRow("the end in cell 5")
            << 5 << true << 99 << QStringList{} << QStringList{"status おしまい", "score 42てん", "picture maru1.bmp"};
        QTest::newRow("cell 100, not the end") << 100 << true << 10 << QStringList{} << QStringList{};
        QTest::newRow("the end in cell 100")
            << 100 << true << 99 << QStringList{}
            << QStringList{"status おしまい", "score 42てん", "picture maru1.bmp", "cell 100 white", "sound maru1.wav"};
        QTest::newRow("the end in cell 100 without its picture")
            << 100 << true << 99 << QStringList{"maru1.bmp"}
            << QStringList{"status おしまい", "score 42てん", "picture maru1.bmp"};
        QTest::newRow("the end in cell 100 without its sound")
            << 100 << true << 99 << QStringList{"maru1.wav"}
            << QStringList{"status おしまい", "score 42てん", "picture maru1.bmp", "cell 100 white", "sound maru1.wav"};
    }
    void enterShowsInOrder()
    {
        QFETCH(int, cell);
        QFETCH(bool, right);
        QFETCH(int, correctBefore);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, after);
        FailingMediaView view;
        DrillState state = started(view);
        for (const QString &name : missing)
            view.missing.insert(name.toStdString());
        state.CorrectCount = correctBefore;
        state.Score = 41;
        view.cellTexts[cell] = std::to_string(state.Answers[cell] + (right ? 0 : 1));
        try {
            EnterAnswer(state, view, cell);
            QVERIFY(missing.isEmpty());
        } catch (const PlatformError &) {
            QVERIFY(!missing.isEmpty());
        }
        const int verdictCalls = right ? (cell == 100 ? 2 : 4) : 2; // CheckAnswer's own
        QCOMPARE(view.calls.mid(verdictCalls), after);
        QCOMPARE(state.CurrentCell, cell);
    }

    // A text that is no integer ends the Enter before the value or anything else is touched.
    void enterWithATextThatIsNoInteger()
    {
        FailingMediaView view;
        DrillState state = started(view);
        state.InputValue = 77;
        const DrillState before = state;
        view.cellTexts[9] = "１２";
        QVERIFY_THROWS_EXCEPTION(EConvertError, EnterAnswer(state, view, 9));
        DrillState expected = before;
        expected.CurrentCell = 9;
        QVERIFY(state == expected);
        QVERIFY(view.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDrillCommands)
#include "test_drill_commands.moc"
