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

} // namespace

ChartData chartData(const QList<TimePoint> &times)
{
    ChartData chart;
    if (times.isEmpty())
        return chart;

    // Times outside what a drill can take are drawn at its bounds, so that no sum below overflows.
    const auto durationOf = [&](int i) { return std::clamp<qint64>(times[i].durationMs, 0, LongestDurationMs); };
    qint64 slowest = 0;
    for (int i = 0; i < times.size(); ++i) {
        slowest = std::max(slowest, durationOf(i));
        if (chart.bestIndex < 0 || durationOf(i) < durationOf(chart.bestIndex))
            chart.bestIndex = i;
    }
    chart.timeStepMs = timeStep(slowest);
    chart.timeAxisMs = std::max<qint64>(1, (slowest + chart.timeStepMs - 1) / chart.timeStepMs) * chart.timeStepMs;

    // In doubles: the distance between two dates far apart does not fit in 64 bits.
    const double first = double(times.front().finishedAt.toMSecsSinceEpoch());
    const double span = double(times.back().finishedAt.toMSecsSinceEpoch()) - first;
    chart.firstDay = times.front().finishedAt.date();
    chart.lastDay = times.back().finishedAt.date();
    for (int i = 0; i < times.size(); ++i) {
        ChartData::Point point;
        point.x = span > 0 ? std::clamp((double(times[i].finishedAt.toMSecsSinceEpoch()) - first) / span, 0.0, 1.0)
                           : 0.5;
        point.timeY = double(durationOf(i)) / double(chart.timeAxisMs);
        point.scoreY = std::clamp(times[i].score, 0, 100) / 100.0;
        point.paper = times[i].paper;
        chart.points.append(point);
    }
    return chart;
}

} // namespace records
