// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/chart_data.h"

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

    qint64 slowest = 0;
    for (int i = 0; i < times.size(); ++i) {
        slowest = std::max(slowest, times[i].durationMs);
        if (chart.bestIndex < 0 || times[i].durationMs < times[chart.bestIndex].durationMs)
            chart.bestIndex = i;
    }
    chart.timeStepMs = timeStep(slowest);
    chart.timeAxisMs = std::max<qint64>(1, (slowest + chart.timeStepMs - 1) / chart.timeStepMs) * chart.timeStepMs;

    const qint64 first = times.front().finishedAt.toMSecsSinceEpoch();
    const qint64 span = times.back().finishedAt.toMSecsSinceEpoch() - first;
    chart.firstDay = times.front().finishedAt.date();
    chart.lastDay = times.back().finishedAt.date();
    for (const TimePoint &time : times) {
        ChartData::Point point;
        point.x = span > 0 ? double(time.finishedAt.toMSecsSinceEpoch() - first) / double(span) : 0.5;
        point.timeY = double(time.durationMs) / double(chart.timeAxisMs);
        point.scoreY = std::clamp(time.score, 0, 100) / 100.0;
        chart.points.append(point);
    }
    return chart;
}

} // namespace records
