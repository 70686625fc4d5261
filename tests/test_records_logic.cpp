// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the records make of drills without a file: the timing, the missed facts, the time texts,
// the chart's data and the CSV text (read back with a CSV reader of its own).

#include "drill/drill_commands.h"
#include "records/chart_data.h"
#include "records/class_snapshot.h"
#include "records/csv_export.h"
#include "records/drill_timer.h"
#include "records/paper_drill.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_view.h"

#include <QtTest>

#include <sys/stat.h>

using namespace std::chrono_literals;

// Checks the record-keeping functions on values built in memory: the drill timer, class updates,
// time and fact texts, chart data, paper drill entries and CSV export. Test rows hold the input
// beside the literal result expected, and the test passes the input through a records function and
// compares. Finished drills come from playing one through the drill commands, and exported text is
// read back by the small parser here, so the writer is not checked against itself. Time comes from
// a manual clock or from fixed dates, which keeps the results independent of the day and the
// machine. The meta-type declaration lets a test table have a column of facts.
Q_DECLARE_METATYPE(records::Fact)

namespace {

// A finished drill state: the given mode, cells k in `missed` answered wrong before right.
drill::DrillState finishedState(int operation, int level, const QList<int> &missed = {})
{
    drill::DrillState state;
    RecordingView view;
    drill::RandomSource random;
    // The questions are drawn at random, so a test takes its expected facts from the returned
    // state's RowNums, ColNums and Answers instead of from fixed numbers.
    StartDrill(state, random, view, operation, level);
    // Cells count from 1, in rows of ten: cell 37 is row 4, column 7, and cell 100 is row 10,
    // column 10.
    for (int k = 1; k <= drill::CellCount; ++k) {
        if (missed.contains(k)) {
            // The right answer plus one is wrong whatever the question was. The cell is entered
            // twice, so it ends up right but has been missed once.
            view.cellTexts[k] = std::to_string(state.Answers[k] + 1);
            EnterAnswer(state, view, k);
        }
        // EnterAnswer is given the cell's number and not its text, so the text has to be in the
        // view before the call.
        view.cellTexts[k] = std::to_string(state.Answers[k]);
        EnterAnswer(state, view, k);
    }
    return state;
}

// RFC 4180 fields of a CSV text, line by line.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // True between an opening quote and its closing one. In that state commas and line ends are
    // part of the field.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote is tried before the single one, or the first of the pair would
            // close the field. The text \"\"\"ひろ\"\"くん\" without its backslashes opens, gives a
            // quote, ひろ, a quote and くん, and closes.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // A row ends at CR LF together. The last field has no comma after it, so it is added
            // here, even when empty.
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            // A CR or LF alone outside quotes is kept as text too. Lines ended by LF alone would
            // therefore come back as one row, and the row counts in the CSV tests would fail.
            field += c;
        }
    }
    // Text that ends in CR LF leaves nothing over here, so a header and one drill make two rows,
    // not three. A last line without a line end is still returned.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// A drill of the class with its id, ended on a day of November 2026.
records::StoredDrill classDrill(qint64 id, int day)
{
    // The id and the day are what the class tests look at; the rest is filler. The day decides the
    // place in the list: id 13 on day 2 belongs before id 12 on day 3.
    return {id, {QDateTime(QDate(2026, 11, day), QTime(9, 0), Qt::UTC), 2, 0, 60000, 100, {}, std::nullopt, false}};
}

// Each child's drills of a snapshot, "child: ids in their order", by child id, and the names.
QString drillsByChild(const records::ClassSnapshot &snapshot)
{
    QStringList children;
    for (const records::Child &child : snapshot.children)
        children << child.name;
    // The children's ids are sorted so that the text does not hang on the container's order. The
    // drills below are left in the order the snapshot holds them, because that order is under
    // test.
    QList<qint64> ids = snapshot.drills.keys();
    std::sort(ids.begin(), ids.end());
    QStringList lines{children.join(',')};
    for (const qint64 id : ids) {
        QStringList drills;
        for (const records::StoredDrill &drill : snapshot.drills.value(id))
            drills << QString::number(drill.id);
        lines << QStringLiteral("%1: %2").arg(id).arg(drills.join(','));
    }
    return lines.join(" | ");
}

} // namespace


// Qt Test calls the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row and fetches its columns by name. The class has
// no fields, so a slot cannot depend on what an earlier one left behind.
class TestRecordsLogic : public QObject {
    Q_OBJECT
private slots:
    // Each step: "start", "finish" (the drill has ended), "wait N" (N ms pass); then the
    // durations reported by each finish, -1 for a finish that reports nothing.
    // A read after the first puts what it brings into the class as read before: a drill read
    // again (the ids read from a little before the newest) is there once, the new ones in the
    // order they ended; names read with it replace the old ones, and a child gone takes its
    // drills with it, those read with the names too.
    void classUpdate_data()
    {
        QTest::addColumn<records::ClassUpdate>("update");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<qint64>>("readAfter"); // the children whose drills it holds; 2's read before
        // Wraps the children's names as an update carries them: a snapshot with children and no
        // drills. An update without names has nullopt there, and then the names held before stay.
        const auto names = [](const QList<records::Child> &children) {
            records::ClassSnapshot read;
            read.children = children;
            return std::optional<records::ClassSnapshot>(read);
        };
        // Drill 12 is held already and comes again, and it is listed once. Drill 13 ended on day
        // 2, so it goes between 10 (day 1) and 12 (day 3) although its id is the highest.
        QTest::newRow("one child's, one known already")
            << records::ClassUpdate{1, {{1, {classDrill(12, 3), classDrill(13, 2)}}}, std::nullopt}
            << "はなこ,じろう | 1: 10,13,12 | 2: 11" << QList<qint64>{1, 2};
        // The read brought no drill, yet child 1 now counts as read: an empty answer is an answer
        // too.
        QTest::newRow("nothing new")
            << records::ClassUpdate{1, {}, std::nullopt} << "はなこ,じろう | 1: 10,12 | 2: 11" << QList<qint64>{1, 2};
        // Without a child id the update is for everyone. The names no longer hold child 2, so
        // drill 11 goes, and so does 15, which came with this same update; child 2 also leaves the
        // set of children read.
        QTest::newRow("everyone's, a child deleted meanwhile")
            << records::ClassUpdate{std::nullopt, {{1, {classDrill(14, 4)}}, {2, {classDrill(15, 4)}}},
                                    names({{1, "はなこ", std::nullopt}})}
            << "はなこ | 1: 10,12,14" << QList<qint64>{1};
        // The id 0 belongs to neither child, so nobody is newly marked as read and child 2 stays
        // the only one. The new names replace the old, and the drills held are untouched.
        QTest::newRow("names only, one renamed")
            << records::ClassUpdate{0, {}, names({{1, "はな", 1}, {2, "じろう", 2}})}
            << "はな,じろう | 1: 10,12 | 2: 11" << QList<qint64>{2};
        // Child 3 was not in the snapshot and gets a list of its own. Child 1 has no drill in this
        // update but is marked as read, since the read was for everyone.
        QTest::newRow("a new child's first drill")
            << records::ClassUpdate{std::nullopt, {{3, {classDrill(16, 5)}}},
                                    names({{1, "はなこ", std::nullopt}, {2, "じろう", std::nullopt}, {3, "さくら", std::nullopt}})}
            << "はなこ,じろう,さくら | 1: 10,12 | 2: 11 | 3: 16" << QList<qint64>{1, 2, 3};
    }
    void classUpdate()
    {
        QFETCH(records::ClassUpdate, update);
        QFETCH(QString, after);
        QFETCH(QList<qint64>, readAfter);
        records::ClassSnapshot snapshot;
        snapshot.children = {{1, "はなこ", std::nullopt}, {2, "じろう", std::nullopt}};
        snapshot.drills = {{1, {classDrill(10, 1), classDrill(12, 3)}}, {2, {classDrill(11, 2)}}};
        // Child 1 has drills but is not marked as read, so finding it in the result shows that the
        // update put it there.
        snapshot.drillsRead = {2};
        records::applyUpdate(snapshot, update);
        QCOMPARE(drillsByChild(snapshot), after);
        // The values of a set come in no fixed order, so they are sorted before the comparison.
        QList<qint64> drillsRead = snapshot.drillsRead.values();
        std::sort(drillsRead.begin(), drillsRead.end());
        QCOMPARE(drillsRead, readAfter);
    }

    void timer_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<qint64>>("reported");
        QTest::newRow("start to end") << QStringList{"start", "wait 83456", "finish"} << QList<qint64>{83456};
        // A finish without a start has nothing to measure from: the 5000 ms that passed are not
        // reported.
        QTest::newRow("an end without a start") << QStringList{"wait 5000", "finish"} << QList<qint64>{-1};
        QTest::newRow("Enter after the end reports nothing more")
            << QStringList{"start", "wait 60000", "finish", "wait 1000", "finish"} << QList<qint64>{60000, -1};
        // The second start sets the beginning anew: 70000 is reported, not 30000 + 70000 = 100000.
        QTest::newRow("a new start abandons the drill in progress")
            << QStringList{"start", "wait 30000", "start", "wait 70000", "finish"} << QList<qint64>{70000};
        // The 5000 ms between the end of the first drill and the start of the second count towards
        // neither.
        QTest::newRow("two drills in a row")
            << QStringList{"start", "wait 90000", "finish", "wait 5000", "start", "wait 80000", "finish"}
            << QList<qint64>{90000, 80000};
    }
    void timer()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<qint64>, reported);
        ManualClock clock;
        records::DrillTimer timer(clock);
        // One finished state serves all the steps, so the rows differ only in when start and
        // finish are called.
        const drill::DrillState ended = finishedState(2, 1);
        QList<qint64> seen;
        for (const QString &step : steps) {
            if (step == "start") {
                timer.start();
            } else if (step == "finish") {
                const auto result = timer.finish(ended);
                // A finish without a result is noted as -1, which cannot be mistaken for a
                // duration, as the clock only moves forward in these rows.
                seen << (result ? result->durationMs : -1);
            } else {
                // The part after the first space is the number: \"wait 83456\" moves the clock on
                // by 83456 ms.
                clock.advance(std::chrono::milliseconds(step.section(' ', 1).toLongLong()));
            }
        }
        QCOMPARE(seen, reported);
    }

    void resultOfFinishedDrill()
    {
        ManualClock clock;
        records::DrillTimer timer(clock);
        timer.start();
        clock.advance(95s);
        // The wall clock jumps back an hour during the drill: the time is still 95 s.
        const QDateTime wall = clock.now().addSecs(-3600);
        // Moves the wall clock alone. The duration must not be worked out from two wall times:
        // that would give 95 - 3600 = -3505 s. The end of the drill, on the other hand, is the
        // wall time as it now stands.
        clock.setWall(wall);
        const drill::DrillState state = finishedState(2, 1, {37, 100});
        const auto result = timer.finish(state);
        QVERIFY(result);
        QCOMPARE(result->durationMs, 95000);
        QCOMPARE(result->finishedAt, wall);
        QCOMPARE(result->operation, 2);
        QCOMPARE(result->level, 1);
        // A cell answered wrong first costs its point even when put right afterwards: 100 - 2 =
        // 98.
        QCOMPARE(result->score, 98);
        QCOMPARE(result->missed.size(), 2);
        // Cell 37 counts from 1, so its row is 36 / 10 + 1 = 4 and its column 36 % 10 + 1 = 7. The
        // missed facts come in the order of the cells.
        QCOMPARE(result->missed[0], records::Fact({state.RowNums[4], state.ColNums[7], state.Answers[37]}));
        QCOMPARE(result->missed[0].result, state.RowNums[4] * state.ColNums[7]);
        // The last cell shows up a count that forgets to begin at 1: 100 % 10 is 0, but the column
        // is 10.
        QCOMPARE(result->missed[1], records::Fact({state.RowNums[10], state.ColNums[10], state.Answers[100]}));
    }

    void unfinishedStateIsNotAResult()
    {
        ManualClock clock;
        records::DrillTimer timer(clock);
        timer.start();
        drill::DrillState state;
        // The state is set up but no drill was started or answered in it.
        drill::InitState(state);
        QVERIFY(!timer.finish(state));
        // The refused finish must not stop the timer, so that the drill in progress can still be
        // finished and timed from its start.
        QVERIFY(timer.running());
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("duration");
        // The seconds have two digits and the minutes as many as they need. Rounding would show
        // 0:10.0 here.
        QTest::newRow("under a minute") << qint64(9'999) << "0:09.9";
        QTest::newRow("tenths are cut, not rounded") << qint64(83'499) << "1:23.4";
        QTest::newRow("whole minute") << qint64(120'000) << "2:00.0";
        // Minutes are not carried into hours: 3725 s is 62 × 60 + 5, shown as 62:05.
        QTest::newRow("over an hour") << qint64(3'725'100) << "62:05.1";
    }
    void texts()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, duration);
        QCOMPARE(records::durationText(ms), duration);
    }

    void factTexts_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<records::Fact>("fact");
        QTest::addColumn<QString>("text");
        // The operation's number chooses the sign: 0, 1 and 2 for plus, minus and times. The plus
        // and minus are the full-width characters, and the comparison is exact, so an ASCII sign
        // would fail.
        QTest::newRow("addition") << 0 << records::Fact{7, 8, 15} << "7 ＋ 8 = 15";
        QTest::newRow("subtraction") << 1 << records::Fact{15, 8, 7} << "15 － 8 = 7";
        QTest::newRow("times table") << 2 << records::Fact{7, 8, 56} << "7 × 8 = 56";
    }
    void factTexts()
    {
        QFETCH(int, operation);
        QFETCH(records::Fact, fact);
        QFETCH(QString, text);
        QCOMPARE(records::factText(operation, fact), text);
    }

    // The chart's periods: a point per day with drills while they span up to MostPeriodsByDay
    // days, per week (from Monday) up to as many weeks, per month beyond; each point the best of its
    // days with that day's score; the star on the first of equal bests.
    void chart_data()
    {
        QTest::addColumn<QList<records::DayBest>>("days");
        QTest::addColumn<int>("period");
        QTest::addColumn<QList<QDate>>("starts");
        QTest::addColumn<QList<qint64>>("bests");
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<int>("bestIndex");
        QTest::addColumn<qint64>("axis");
        QTest::addColumn<qint64>("step");

        const QDate sunday(2026, 11, 1), monday(2026, 11, 2);
        // Days are given as an offset from Sunday 2026/11/01, so day(1) is the Monday on which the
        // next week begins.
        const auto day = [&](int after, qint64 ms, int score) { return records::DayBest{sunday.addDays(after), ms, score}; };
        const int byDay = int(records::ChartPeriod::Day), byWeek = int(records::ChartPeriod::Week),
                  byMonth = int(records::ChartPeriod::Month);
        // Without drills there is no best point, which is -1, and the axis and its step are 0.
        // Code that divides by either has to ask for an empty chart first.
        QTest::newRow("none") << QList<records::DayBest>{} << byDay << QList<QDate>{} << QList<qint64>{} << QList<int>{}
                              << -1 << qint64(0) << qint64(0);
        // 95 s goes on an axis of four steps of 30 s. The score, 98, comes with the day's best
        // time.
        QTest::newRow("one day") << QList<records::DayBest>{day(0, 95'000, 98)} << byDay << QList<QDate>{sunday}
                                 << QList<qint64>{95'000} << QList<int>{98} << 0 << qint64(120'000) << qint64(30'000);
        // The longest time may lie on the top of the axis: 300 s is five whole steps of 60 s and
        // needs no further one. Points are spaced by date, so the second of the three is at 1/9 of
        // the width.
        QTest::newRow("getting faster, days apart")
            << QList<records::DayBest>{day(0, 300'000, 90), day(1, 200'000, 95), day(9, 95'000, 100)} << byDay
            << QList<QDate>{sunday, sunday.addDays(1), sunday.addDays(9)} << QList<qint64>{300'000, 200'000, 95'000}
            << QList<int>{90, 95, 100} << 2 << qint64(300'000) << qint64(60'000);
        // 90 s with steps of 15 s makes six steps, the most that chart() allows.
        QTest::newRow("the first of two equal bests")
            << QList<records::DayBest>{day(0, 90'000, 90), day(1, 80'000, 91), day(2, 85'000, 92), day(3, 80'000, 93)}
            << byDay << QList<QDate>{sunday, sunday.addDays(1), sunday.addDays(2), sunday.addDays(3)}
            << QList<qint64>{90'000, 80'000, 85'000, 80'000} << QList<int>{90, 91, 92, 93} << 1 << qint64(90'000)
            << qint64(15'000);
        // Both end days count: an offset of MostPeriodsByDay - 1 spans exactly MostPeriodsByDay
        // days, the last length still drawn day by day.
        QTest::newRow("the last span by days") << QList<records::DayBest>{day(0, 60'000, 90), day(records::MostPeriodsByDay - 1, 70'000, 91)}
                                               << byDay << QList<QDate>{sunday, sunday.addDays(records::MostPeriodsByDay - 1)}
                                               << QList<qint64>{60'000, 70'000} << QList<int>{90, 91} << 0
                                               << qint64(75'000) << qint64(15'000);
        // Sunday ends the week that began on Monday 10/26; the best day of a week brings its score.
        QTest::newRow("weeks from Monday, the best day's score")
            << QList<records::DayBest>{day(0, 90'000, 90), day(1, 100'000, 80), day(3, 70'000, 97), day(7, 75'000, 99),
                                       day(records::MostPeriodsByDay, 65'000, 100)}
            << byWeek << QList<QDate>{monday.addDays(-7), monday, monday.addDays(records::MostPeriodsByDay / 7 * 7)}
            << QList<qint64>{90'000, 70'000, 65'000} << QList<int>{90, 97, 100} << 2 << qint64(90'000) << qint64(15'000);
        // Offsets 0 and 29 are November 1 and 30, offset 30 is December 1. The literal August 2028
        // holds while MostPeriodsByDay is from 92 to 95: 7 × 92 = 644 days after 2026/11/01 is
        // 2028/08/06. Another value for the constant needs another date here.
        QTest::newRow("months beyond so many weeks")
            << QList<records::DayBest>{day(0, 90'000, 90), day(29, 80'000, 91), day(30, 85'000, 92),
                                       day(7 * records::MostPeriodsByDay, 60'000, 93)}
            << byMonth << QList<QDate>{QDate(2026, 11, 1), QDate(2026, 12, 1), QDate(2028, 8, 1)}
            << QList<qint64>{80'000, 85'000, 60'000} << QList<int>{91, 92, 93} << 2 << qint64(90'000) << qint64(15'000);
    }
    void chart()
    {
        QFETCH(QList<records::DayBest>, days);
        QFETCH(int, period);
        QFETCH(QList<QDate>, starts);
        QFETCH(QList<qint64>, bests);
        QFETCH(QList<int>, scores);
        QFETCH(int, bestIndex);
        QFETCH(qint64, axis);
        QFETCH(qint64, step);
        const records::ChartData chart = records::chartData(days);
        QCOMPARE(int(chart.period), period);
        QCOMPARE(chart.bestIndex, bestIndex);
        QCOMPARE(chart.timeAxisMs, axis);
        QCOMPARE(chart.timeStepMs, step);
        QList<QDate> shownStarts;
        QList<qint64> shownBests;
        for (const auto &point : chart.points) {
            shownStarts << point.start;
            shownBests << point.bestMs;
        }
        // Compared before the loop below, which uses the chart's index for the expected lists: a
        // difference in length ends the test here instead of reading past an end.
        QCOMPARE(shownStarts, starts);
        QCOMPARE(shownBests, bests);
        for (int i = 0; i < chart.points.size(); ++i) {
            const auto &point = chart.points[i];
            // The height is a share of the axis: 95 s on an axis of 120 s is about 0.79.
            QCOMPARE(point.timeY, double(bests[i]) / double(axis));
            QCOMPARE(point.scoreY, scores[i] / 100.0);
            // Taken inside the loop because an empty list has no front or back. A single point has
            // a span of 0 and is put in the middle, at 0.5, which also avoids dividing by it.
            const double span = double(starts.front().daysTo(starts.back()));
            QCOMPARE(point.x, span > 0 ? starts.front().daysTo(starts[i]) / span : 0.5);
        }
        if (!days.isEmpty()) {
            // These are the days of the first and last drills, not the starts of their periods: in
            // the row of weeks the first point starts on 10/26, but the first day is 11/01.
            QCOMPARE(chart.firstDay, days.front().day);
            QCOMPARE(chart.lastDay, days.back().day);
            // Six steps at most means seven gridlines with the one at zero. The check for days
            // above keeps this from dividing by a step of 0.
            QVERIFY(axis / step <= 6);
        }
    }

    // A period is drawn as a paper drill's ring when the drill that made its best time was on
    // paper: a paper day that is not its week's best leaves the week a dot.
    void chartMarksPaperBests_data()
    {
        QTest::addColumn<QList<records::DayBest>>("days");
        QTest::addColumn<QList<bool>>("papers");
        const QDate monday(2026, 11, 2);
        const auto day = [&](int after, qint64 ms, bool paper) { return records::DayBest{monday.addDays(after), ms, 95, paper}; };
        // An offset as large as the limit spans one day more than the limit, so the last day in
        // the rows below turns the chart from days to weeks.
        const int weeks = records::MostPeriodsByDay; // far enough apart to be drawn by weeks
        QTest::newRow("by day") << QList<records::DayBest>{day(0, 90'000, false), day(1, 80'000, true), day(2, 85'000, false)}
                                << QList<bool>{false, true, false};
        // Monday and Thursday share a week, and Thursday's 70 s on paper beats 90 s, so the week
        // is a ring. The far week has its own drill, on screen.
        QTest::newRow("a week's best on paper")
            << QList<records::DayBest>{day(0, 90'000, false), day(3, 70'000, true), day(weeks, 60'000, false)}
            << QList<bool>{true, false};
        QTest::newRow("a week's paper day beaten on screen")
            << QList<records::DayBest>{day(0, 70'000, true), day(3, 65'000, false), day(weeks, 60'000, true)}
            << QList<bool>{false, true};
        // With equal times the earlier day is kept, and its paper mark with it. Taking the later
        // one would give a dot.
        QTest::newRow("equal times in a week: the first day's")
            << QList<records::DayBest>{day(0, 70'000, true), day(3, 70'000, false), day(weeks, 60'000, false)}
            << QList<bool>{true, false};
    }
    void chartMarksPaperBests()
    {
        QFETCH(QList<records::DayBest>, days);
        QFETCH(QList<bool>, papers);
        QList<bool> shown;
        for (const records::ChartData::Point &point : records::chartData(days).points)
            shown << point.paper;
        QCOMPARE(shown, papers);
    }

    // A time more than three times the median is beyond the axis, drawn at the top; the axis is
    // the others'. Half the points or more never are, the best among them.
    void chartLeavesOutliersBeyondTheAxis_data()
    {
        QTest::addColumn<QList<qint64>>("seconds"); // one day each, a paper drill where negative
        QTest::addColumn<QList<bool>>("beyond");
        QTest::addColumn<qint64>("axis");
        // The median of 85, 88, 91, 95 and 1200 is 91, and 1200 is above 3 × 91 = 273. The longest
        // of the others is 95 s, which gives the axis of 120 s.
        QTest::newRow("one slow paper drill") << QList<qint64>{95, 88, -1200, 91, 85} << QList<bool>{false, false, true, false, false}
                                              << qint64(120'000);
        QTest::newRow("a grid left open") << QList<qint64>{95, 88, 3600, 91} << QList<bool>{false, false, true, false}
                                          << qint64(120'000);
        // The median is 95, so both 1200 and 1500 are above 285. Two of five is still less than
        // half.
        QTest::newRow("two slow among five") << QList<qint64>{95, 1200, 88, 1500, 91} << QList<bool>{false, true, false, true, false}
                                             << qint64(120'000);
        // The median is 90 and 3 × 90 = 270 is not more than 270, so the point stays within and
        // the axis has to reach it.
        QTest::newRow("three times the median is within") << QList<qint64>{90, 270, 80} << QList<bool>{false, false, false}
                                                          << qint64(300'000);
        // Three of the four are slow, so the median is slow as well and nothing is three times
        // above it; the axis grows to hold 310 s.
        QTest::newRow("slow paper drills every day") << QList<qint64>{-300, -280, 90, -310} << QList<bool>{false, false, false, false}
                                                     << qint64(360'000);
        // One of two is half the points, so it stays on the axis. The lower of the two could not
        // serve as the median here: 3 × 90 = 270 would put 1200 beyond.
        QTest::newRow("two days, one slow") << QList<qint64>{90, 1200} << QList<bool>{false, false} << qint64(1'200'000);
    }
    void chartLeavesOutliersBeyondTheAxis()
    {
        QFETCH(QList<qint64>, seconds);
        QFETCH(QList<bool>, beyond);
        QFETCH(qint64, axis);
        QList<records::DayBest> days;
        // The sign in the table becomes the paper mark, and the size of the number the time, from
        // seconds to milliseconds.
        for (int i = 0; i < seconds.size(); ++i)
            days.append({QDate(2026, 12, 21).addDays(i), std::abs(seconds[i]) * 1000, 95, seconds[i] < 0});
        const records::ChartData chart = records::chartData(days);
        QCOMPARE(chart.timeAxisMs, axis);
        QList<bool> shown;
        for (const records::ChartData::Point &point : chart.points) {
            shown << point.beyondAxis;
            // A point beyond the axis is held at the top, as its own share would be more than 1:
            // 1200 s on 120 s would be 10.
            QCOMPARE(point.timeY, point.beyondAxis ? 1.0 : double(point.bestMs) / double(axis));
        }
        QCOMPARE(shown, beyond);
        QVERIFY(!chart.points[chart.bestIndex].beyondAxis);
    }

    // Values no drill has, from a file changed by hand: drawn inside the plot, and (in the
    // sanitizer build) worked out without a signed overflow.
    void chartOfValuesNoDrillHas_data()
    {
        constexpr qint64 Most = std::numeric_limits<qint64>::max(), Least = std::numeric_limits<qint64>::min();
        QTest::addColumn<QList<qint64>>("durations");
        QTest::addColumn<QList<QDate>>("days"); // oldest first
        const QDate today(2026, 12, 1);
        // Neither three times this value nor its rounding up to a whole step fits in a qint64, so
        // the sums for the axis cannot simply be carried out.
        QTest::newRow("the longest time there is") << QList<qint64>{60'000, Most} << QList<QDate>{today, today.addDays(1)};
        // Least has no positive counterpart in a qint64, so even changing its sign would overflow.
        // The heights must still come out at 0 or above.
        QTest::newRow("below no time") << QList<qint64>{-1, Least, 60'000}
                                       << QList<QDate>{today, today.addDays(1), today.addDays(2)};
        QTest::newRow("the first and last days there are")
            << QList<qint64>{60'000, 70'000, 80'000} << QList<QDate>{QDate(1, 1, 2), today, QDate(9999, 12, 30)};
    }
    void chartOfValuesNoDrillHas()
    {
        QFETCH(QList<qint64>, durations);
        QFETCH(QList<QDate>, days);
        QList<records::DayBest> bests;
        for (int i = 0; i < durations.size(); ++i)
            bests.append({days[i], durations[i], 90});
        const records::ChartData chart = records::chartData(bests);
        QVERIFY(chart.bestIndex >= 0 && chart.bestIndex < chart.points.size());
        // The step is checked first because the next line divides by it; a failed check leaves the
        // test.
        QVERIFY(chart.timeStepMs > 0 && chart.timeAxisMs >= chart.timeStepMs);
        QVERIFY(chart.timeAxisMs / chart.timeStepMs <= 6);
        for (int i = 0; i < chart.points.size(); ++i) {
            const auto &point = chart.points[i];
            QVERIFY2(point.timeY >= 0 && point.timeY <= 1, qPrintable(QString::number(point.timeY)));
            QVERIFY2(point.x >= 0 && point.x <= 1, qPrintable(QString::number(point.x)));
            if (i > 0)
                QVERIFY(point.x > chart.points[i - 1].x);
        }
        // Holds because the rows here have at least two points with different starts; a lone point
        // would be at 0.5.
        QCOMPARE(chart.points.front().x, 0.0);
        QCOMPARE(chart.points.back().x, 1.0);
    }

    // Times as a parent types them: for a target, and for a drill played on paper.
    void durationTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms"); // -1: not a time
        QTest::newRow("minutes and seconds") << "1:23" << qint64(83'000);
        QTest::newRow("with tenths") << "12:05.7" << qint64(725'700);
        // Full-width digits and colon are read like the ASCII ones: 60 + 30 = 90 s.
        QTest::newRow("full-width, from an input method") << "１：３０" << qint64(90'000);
        QTest::newRow("spaces around") << " 0:59 " << qint64(59'000);
        // Refused instead of being carried over into 2:00.
        QTest::newRow("seconds past 59") << "1:60" << qint64(-1);
        QTest::newRow("one seconds digit") << "1:5" << qint64(-1);
        // Without a colon the text is not taken as a number of seconds, although 83 could be meant
        // that way.
        QTest::newRow("seconds only") << "83" << qint64(-1);
        QTest::newRow("negative") << "-1:00" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void durationTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        QCOMPARE(records::parseDurationText(text).value_or(-1), ms);
    }

    // A paper drill as typed into the form: kept whole, or refused with the first thing wrong.
    void paperDrill_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("byMistakes");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("problem"); // empty: kept
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<int>("score");
        // The same day as in the time that paperDrill() passes as now; the two have to be changed
        // together.
        const QDate today(2026, 12, 1);
        // Mistakes are turned into a score, 100 - 3 = 97, while the score in the next row is kept
        // as typed.
        QTest::newRow("mistakes, today") << today << "2:05" << true << "3" << "" << "" << qint64(125'000) << 97;
        QTest::newRow("score, earlier, a sheet") << today.addDays(-3) << "1:30.5" << false << "88" << "4294967295" << ""
                                                 << qint64(90'500) << 88;
        // Both ends are allowed: 60:00 is the longest time taken, and 100 mistakes leave a score
        // of 0.
        QTest::newRow("an hour exactly") << today << "60:00" << true << "100" << "" << "" << qint64(3'600'000) << 0;
        // In a refused row the last two columns are filler, as the test returns before it compares
        // them.
        QTest::newRow("tomorrow") << today.addDays(1) << "2:05" << true << "3" << "" << "きょうより あとの ひは いれられません。"
                                  << qint64(0) << 0;
        // This is well formed as a time but below the range, so it gets the message about the
        // range. The text 125, which has no colon, gets the one about the form.
        QTest::newRow("a time of 0") << today << "0:00" << true << "3" << "" << "タイムは 0:01 から 60:00 までです。" << qint64(0) << 0;
        QTest::newRow("over an hour") << today << "60:01" << true << "3" << "" << "タイムは 0:01 から 60:00 までです。"
                                      << qint64(0) << 0;
        QTest::newRow("not a time") << today << "125" << true << "3" << "" << "タイムは 1:23 の ように いれてください。"
                                    << qint64(0) << 0;
        QTest::newRow("score above 100") << today << "2:05" << false << "101" << "" << "てんは 100 までです。" << qint64(0) << 0;
        QTest::newRow("mistakes above 100") << today << "2:05" << true << "101" << "" << "まちがいは 100 までです。"
                                            << qint64(0) << 0;
        QTest::newRow("no mistakes given") << today << "2:05" << true << "" << "" << "まちがいの かずを いれてください。"
                                           << qint64(0) << 0;
        // A negative number counts as no number given, so the message asks for the score and does
        // not speak of the limit of 100.
        QTest::newRow("negative score") << today << "2:05" << false << "-5" << "" << "てんを いれてください。" << qint64(0) << 0;
        // One more than 4294967295, the largest value of 32 bits, which an earlier row accepts.
        QTest::newRow("sheet too large") << today << "2:05" << true << "3" << "4294967296"
                                         << "シート ばんごうは 0 から 4294967295 までの かずです。" << qint64(0) << 0;
    }
    void paperDrill()
    {
        QFETCH(QDate, date);
        QFETCH(QString, time);
        QFETCH(bool, byMistakes);
        QFETCH(QString, number);
        QFETCH(QString, sheet);
        QFETCH(QString, problem);
        QFETCH(qint64, durationMs);
        QFETCH(int, score);
        // The offset is given outright, so the result does not depend on the time zone of the
        // machine. The drill takes over this offset.
        const QDateTime now(QDate(2026, 12, 1), QTime(18, 30), Qt::OffsetFromUTC, 9 * 3600);
        const records::PaperDrillCheck check = records::checkPaperDrill({date, 2, 1, time, byMistakes, number, sheet}, now);
        QCOMPARE(check.problem, problem);
        // A check gives either a drill or a problem, not both and not neither.
        QCOMPARE(check.drill.has_value(), problem.isEmpty());
        if (!check.drill)
            return;
        QVERIFY(check.drill->paper);
        QCOMPARE(check.drill->finishedAt.date(), date);
        QCOMPARE(check.drill->finishedAt.offsetFromUtc(), 9 * 3600);
        QCOMPARE(check.drill->operation, 2);
        QCOMPARE(check.drill->level, 1);
        QCOMPARE(check.drill->durationMs, durationMs);
        QCOMPARE(check.drill->score, score);
        // A sheet left empty means no seed at all, which is different from sheet 0.
        QCOMPARE(check.drill->seed.has_value(), !sheet.isEmpty());
        if (!sheet.isEmpty())
            QCOMPARE(QString::number(*check.drill->seed), sheet);
    }

    // One drill a file: the exact bytes (byte order mark, header, the drill's line), and the
    // fields a CSV reader finds in them.
    void csvLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QList<records::Fact>>("missed");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("readName"); // the name as a spreadsheet shows it

        const QDateTime tokyo(QDate(2026, 12, 1), QTime(16, 5, 9), Qt::OffsetFromUTC, 9 * 3600);
        const QList<records::Fact> none;
        QTest::newRow("plain, missed facts")
            << "はなこ" << tokyo << 2 << QList<records::Fact>{{7, 8, 56}, {6, 9, 54}}
            << QByteArray("はなこ,2026/12/01 16:05:09,九九,やさしい,83.4,98,7 × 8 = 56; 6 × 9 = 54") << "はなこ";
        // The clock's time where the drill was played, not UTC (which is already the next day).
        QTest::newRow("west of UTC, late in the evening")
            << "Ken" << QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::OffsetFromUTC, -5 * 3600) << 0 << none
            << QByteArray("Ken,2026/12/31 23:30:00,たし算,やさしい,83.4,98,") << "Ken";
        QTest::newRow("UTC") << "Ken" << QDateTime(QDate(2027, 1, 2), QTime(7, 0), Qt::OffsetFromUTC, 0) << 1 << none
                             << QByteArray("Ken,2027/01/02 07:00:00,ひき算,やさしい,83.4,98,") << "Ken";
        // The comma would otherwise split the name in two, so the whole field is put in quotes.
        QTest::newRow("comma") << "Ken, 健" << tokyo << 2 << none
                               << QByteArray("\"Ken, 健\",2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "Ken, 健";
        // Quotes inside are doubled and the field is wrapped in a further pair, which is why the
        // line begins with three of them.
        QTest::newRow("quotes") << "\"ひろ\"くん" << tokyo << 2 << none
                                << QByteArray("\"\"\"ひろ\"\"くん\",2026/12/01 16:05:09,九九,やさしい,83.4,98,")
                                << "\"ひろ\"くん";
        QTest::newRow("newline") << "ゆう\nき" << tokyo << 2 << none
                                 << QByteArray("\"ゆう\nき\",2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "ゆう\nき";
        // A spreadsheet takes a cell that begins with an equals sign as a formula. The apostrophe
        // in front makes it text, and it stays part of the field for a reader of the file.
        QTest::newRow("equals") << "=1+2" << tokyo << 2 << none
                                << QByteArray("'=1+2,2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "'=1+2";
        QTest::newRow("minus") << "-たろう" << tokyo << 2 << none
                               << QByteArray("'-たろう,2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "'-たろう";
        QTest::newRow("plus") << "+81" << tokyo << 2 << none
                              << QByteArray("'+81,2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "'+81";
        QTest::newRow("at") << "@SUM(A1)" << tokyo << 2 << none
                            << QByteArray("'@SUM(A1),2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "'@SUM(A1)";
        // A leading tab gets the apostrophe but no quotes, since a tab does not separate anything
        // in this format.
        QTest::newRow("tab") << "\t=1" << tokyo << 2 << none
                             << QByteArray("'\t=1,2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "'\t=1";
        QTest::newRow("carriage return, quoted too")
            << "\r=1" << tokyo << 2 << none << QByteArray("\"'\r=1\",2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "'\r=1";
        // The apostrophe goes in before the quoting, so it stands inside the outer quotes. Put
        // outside, the field would no longer begin with a quote and its comma would split it.
        QTest::newRow("formula with quotes and a comma")
            << "=HYPERLINK(\"x\",\"y\")" << tokyo << 2 << none
            << QByteArray("\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",2026/12/01 16:05:09,九九,やさしい,83.4,98,")
            << "'=HYPERLINK(\"x\",\"y\")";
        // The first character alone decides about the apostrophe.
        QTest::newRow("signs inside are left alone")
            << "a=b-c" << tokyo << 2 << none << QByteArray("a=b-c,2026/12/01 16:05:09,九九,やさしい,83.4,98,") << "a=b-c";
    }
    void csvLine()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, when);
        QFETCH(int, operation);
        QFETCH(QList<records::Fact>, missed);
        QFETCH(QByteArray, line);
        QFETCH(QString, readName);
        // The duration of 83456 ms appears as 83.4 in the lines above: the tenths are cut as in
        // the duration texts, where rounding would give 83.5.
        const records::NamedDrill drill{name, {1, {when, operation, 0, 83'456, 98, missed, std::nullopt, false}}};
        const QByteArray bytes = records::csvText({drill});
        const QByteArray header = "なまえ,日時,計算,レベル,秒,点数,まちがえた問題,シート,紙\r\n";
        // The file begins with the UTF-8 byte order mark, which tells spreadsheets how to read the
        // Japanese text. The last two fields are empty here but keep their commas.
        QCOMPARE(bytes, "\xEF\xBB\xBF" + header + line + ",,\r\n"); // no sheet, not on paper

        // The mark's three bytes are dropped first, or they would become part of the first
        // heading.
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].size(), 9);
        QCOMPARE(rows[1][0], readName);
        // The written time has no offset and is read as local time, so the date and the clock time
        // are compared separately and not the two moments.
        const QDateTime read = QDateTime::fromString(rows[1][1], "yyyy/MM/dd HH:mm:ss");
        QCOMPARE(read.date(), when.date());
        QCOMPARE(read.time(), when.time());
    }

    void csvKeepsEveryDrillInOrder()
    {
        const QDateTime tokyo(QDate(2026, 12, 1), QTime(16, 5, 9), Qt::OffsetFromUTC, 9 * 3600);
        // The three seeds are the largest sheet number, 0 and none. Sheet 0 must be written as 0,
        // while no sheet leaves the field empty.
        const QList<records::NamedDrill> drills{
            {"はなこ", {1, {tokyo, 2, 0, 83'456, 98, {{7, 8, 56}}, 4'294'967'295u, false}}},
            {"はなこ", {2, {tokyo.addDays(1), 1, 1, 125'000, 100, {}, 0u, true}}},
            {"=1+2", {3, {tokyo.addDays(2), 0, 1, 61'000, 99, {{19, 8, 27}}, std::nullopt, true}}},
        };
        const QByteArray bytes = records::csvText(drills);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The mark belongs at the start of the file and must not come again with each drill.
        QCOMPARE(bytes.count("\xEF\xBB\xBF"), 1);
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QStringList({"なまえ", "日時", "計算", "レベル", "秒", "点数", "まちがえた問題", "シート", "紙"}));
        QCOMPARE(rows[1], QStringList({"はなこ", "2026/12/01 16:05:09", "九九", "やさしい", "83.4", "98", "7 × 8 = 56",
                                       "4294967295", ""}));
        QCOMPARE(rows[2], QStringList({"はなこ", "2026/12/02 16:05:09", "ひき算", "むずかしい", "125.0", "100", "", "0", "紙"}));
        QCOMPARE(rows[3], QStringList({"'=1+2", "2026/12/03 16:05:09", "たし算", "むずかしい", "61.0", "99", "19 ＋ 8 = 27",
                                       "", "紙"}));
    }

    void csvFileAndItsFailure()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("きろく.csv");
        const QDateTime when(QDate(2026, 12, 1), QTime(16, 0), Qt::OffsetFromUTC, 9 * 3600);
        const QList<records::NamedDrill> drills{{"はなこ", {1, {when, 2, 0, 60'000, 100, {}, std::nullopt, false}}}};
        // An empty text means that the file was written; otherwise the text is the reason for the
        // failure.
        QCOMPARE(records::writeCsvFile(path, drills), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read without text translation, so the line ends on the disk are compared byte for byte
        // too.
        QCOMPARE(file.readAll(), records::csvText(drills));
        file.close();
        // Into a folder that is not there: a reason, and no file.
        const QString nowhere = folder.filePath("none/きろく.csv");
        QVERIFY(!records::writeCsvFile(nowhere, drills).isEmpty());
        QVERIFY(!QFile::exists(nowhere));
    }

    // A FIFO or a folder chosen in the save box ("replace?" answered yes) is left as it is, and
    // the reason comes back for the record window to show.
    void csvLeavesWhatIsNotAFileAlone_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << true << "it is a FIFO (named pipe), not a regular file; it was left as it is";
        QTest::newRow("folder") << false << "it is a folder, not a regular file; it was left as it is";
    }
    void csvLeavesWhatIsNotAFileAlone()
    {
        QFETCH(bool, fifo);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath("きろく.csv");
        // Puts the FIFO or folder in place under the very name to be written. Opening a FIFO for
        // writing waits for a reader, and there is none here, so a writer that opened the path
        // before looking at its kind would hang.
        QVERIFY(fifo ? ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0 : QDir().mkdir(path));
        const QDateTime when(QDate(2026, 12, 1), QTime(16, 0), Qt::OffsetFromUTC, 9 * 3600);
        QCOMPARE(records::writeCsvFile(path, {{"はなこ", {1, {when, 2, 0, 60'000, 100, {}, std::nullopt, false}}}}), reason);
        const QFileInfo after(path);
        QCOMPARE(after.isDir(), !fifo);
        // Neither kind may have been replaced by a regular file or by a link.
        QCOMPARE(after.isFile() || after.isSymLink(), false);
        // Hidden and system entries are listed as well, because a FIFO counts as a system entry
        // and a temporary file left behind might be hidden.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"きろく.csv"});
    }
};

// Runs with a core application and no window system, so these tests need no display.
QTEST_GUILESS_MAIN(TestRecordsLogic)
#include "test_records_logic.moc"
