// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/chart_data.h"

#include "records/drill_result.h"

#include <algorithm>
#include <array>

namespace records {

namespace {

constexpr int MaxGridlines = 6;

// The smallest round step that needs no more than MaxGridlines lines up to the slowest time.
qint64 timeStep(qint64 slowestMs)
{
    constexpr std::array<qint64, 11> steps{10'000, 15'000, 30'000, 60'000, 120'000, 300'000,
                                           600'000, 900'000, 1'800'000, 3'600'000, 7'200'000};
    for (qint64 step : steps)
        if (slowestMs <= step * MaxGridlines)
            return step;
    return (slowestMs / MaxGridlines / steps.back() + 1) * steps.back();
}

ChartPeriod periodFor(QDate first, QDate last)
{
    const qint64 days = first.daysTo(last) + 1;
    if (days <= MostPeriodsByDay)
        return ChartPeriod::Day;
    if (days <= qint64(MostPeriodsByDay) * 7)
        return ChartPeriod::Week;
    return ChartPeriod::Month;
}

// The first day of the period the day is in: weeks begin on Monday, as in a Japanese school diary.
QDate periodStart(QDate day, ChartPeriod period)
{
    switch (period) {
    case ChartPeriod::Day: return day;
    case ChartPeriod::Week: return day.addDays(1 - day.dayOfWeek());
    case ChartPeriod::Month: return QDate(day.year(), day.month(), 1);
    }
    return day;
}

} // namespace

ChartData chartData(const QList<DayBest> &days)
{
    ChartData chart;
    if (days.isEmpty())
        return chart;
    chart.firstDay = days.front().day;
    chart.lastDay = days.back().day;
    chart.period = periodFor(chart.firstDay, chart.lastDay);

    // Each period keeps its best day's time, that drill's score and whether it was on paper.
    // Times outside what a drill can take are drawn at its bounds, so that nothing below overflows.
    QList<int> scores;
    for (const DayBest &day : days) {
        const QDate start = periodStart(day.day, chart.period);
        const qint64 best = std::clamp<qint64>(day.bestMs, 0, LongestDurationMs);
        if (chart.points.isEmpty() || chart.points.back().start != start) {
            ChartData::Point point;
            point.start = start;
            point.bestMs = best;
            point.paper = day.paper;
            chart.points.append(point);
            scores.append(day.score);
        } else if (best < chart.points.back().bestMs) {
            chart.points.back().bestMs = best;
            chart.points.back().paper = day.paper;
            scores.back() = day.score;
        }
    }

    // The median (the upper of the two middle times): never an outlier itself, so that at least
    // half the points, the best among them, stay within the axis.
    QList<qint64> times;
    for (const ChartData::Point &point : chart.points)
        times.append(point.bestMs);
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const qint64 outlierAbove = times[times.size() / 2] * OutlierTimesMedian;
    qint64 slowest = 0;
    for (int i = 0; i < chart.points.size(); ++i) {
        ChartData::Point &point = chart.points[i];
        point.beyondAxis = point.bestMs > outlierAbove;
        if (!point.beyondAxis)
            slowest = std::max(slowest, point.bestMs);
        if (chart.bestIndex < 0 || point.bestMs < chart.points[chart.bestIndex].bestMs)
            chart.bestIndex = i;
    }
    chart.timeStepMs = timeStep(slowest);
    chart.timeAxisMs = std::max<qint64>(1, (slowest + chart.timeStepMs - 1) / chart.timeStepMs) * chart.timeStepMs;

    const QDate first = chart.points.front().start;
    const double span = double(first.daysTo(chart.points.back().start));
    for (int i = 0; i < chart.points.size(); ++i) {
        ChartData::Point &point = chart.points[i];
        point.x = span > 0 ? double(first.daysTo(point.start)) / span : 0.5;
        point.timeY = point.beyondAxis ? 1.0 : double(point.bestMs) / double(chart.timeAxisMs);
        point.scoreY = std::clamp(scores[i], 0, 100) / 100.0;
    }
    return chart;
}

} // namespace records
