// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The chart of one child's drill times (and first-try scores) by date, worked out in fractions of
// the plot area, so that the widget drawing it only scales and paints. It shows one point per day,
// or per week or month when the drills span more days than the chart has room for: the best time
// of that period and the first-try score of the drill that made it, marked when that drill was
// played on paper. The best time rather than the mean, because the best is what the window
// celebrates and marks with a star, one slow try left unfinished does not drag a day down, and the
// store finds it from an index without reading the day's drills one by one. A time far slower than
// the others (a paper drill done over an evening, a grid left open) would flatten them all to the
// bottom: the time axis leaves it out, and it is drawn at the top of the plot, marked as beyond it.

#include <QDate>
#include <QList>

namespace records {

// The best drill of one local day (the day on the clock of the computer where it was played).
struct DayBest {
    QDate day;
    qint64 bestMs = 0;
    int score = 0;      // of the drill with the best time
    bool paper = false; // that drill was played on paper
    bool operator==(const DayBest &) const = default;
};

enum class ChartPeriod { Day, Week, Month };

struct ChartData {
    struct Point {
        QDate start;       // the first day of the period
        qint64 bestMs = 0; // the best time in the period
        double x = 0;      // 0 at the first period, 1 at the last, by date
        double timeY = 0;  // 0 at the bottom, 1 at timeAxisMs (and for a time beyond it)
        double scoreY = 0; // 0 at no points, 1 at 100
        bool paper = false; // the period's best drill was played on paper
        bool beyondAxis = false; // slower than timeAxisMs: drawn at the top, marked
    };
    ChartPeriod period = ChartPeriod::Day;
    QList<Point> points; // oldest first
    int bestIndex = -1;  // the first period of the best time; -1 when there is none
    qint64 timeAxisMs = 0; // the time at the top of the plot: a whole number of steps
    qint64 timeStepMs = 0; // between two gridlines
    QDate firstDay, lastDay;
};

// Days, rather than weeks, while the drills span no more days than this; weeks while they span no
// more weeks than this; months beyond. About as many points as a chart a few hundred pixels wide
// can show apart.
constexpr int MostPeriodsByDay = 92;

// A time more than this many times the median of the chart's times is beyond its axis.
constexpr int OutlierTimesMedian = 3;

// The days must be oldest first, each once, as RecordStore::dailyBests gives them.
ChartData chartData(const QList<DayBest> &days);

} // namespace records
