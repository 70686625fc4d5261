// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_snapshot.h"

#include <QMap>

#include <algorithm>

namespace records {

namespace {

QList<StoredDrill> inMode(const QList<StoredDrill> &drills, int operation, int level)
{
    QList<StoredDrill> found;
    for (const StoredDrill &drill : drills)
        if (drill.result.operation == operation && drill.result.level == level)
            found.append(drill);
    sortByEnd(found);
    return found;
}

} // namespace

void sortByEnd(QList<StoredDrill> &drills)
{
    std::stable_sort(drills.begin(), drills.end(), [](const StoredDrill &a, const StoredDrill &b) {
        return a.result.finishedAt < b.result.finishedAt;
    });
}

ModeSummary summaryOf(const QList<StoredDrill> &drills, int operation, int level)
{
    const QList<StoredDrill> found = inMode(drills, operation, level);
    ModeSummary summary;
    summary.count = int(found.size());
    for (const StoredDrill &drill : found)
        summary.bestMs = std::min(drill.result.durationMs, summary.bestMs.value_or(drill.result.durationMs));
    if (!found.isEmpty())
        summary.last = found.back();
    return summary;
}

QList<TimePoint> timesOf(const QList<StoredDrill> &drills, int operation, int level)
{
    QList<TimePoint> points;
    for (const StoredDrill &drill : inMode(drills, operation, level))
        points.append({drill.result.finishedAt, drill.result.durationMs, drill.result.score});
    return points;
}

QList<FactCount> mostMissedOf(const QList<StoredDrill> &drills, int operation, int limit)
{
    QMap<std::tuple<int, int, int>, int> times; // ordered by left, top, result
    for (const StoredDrill &drill : drills)
        if (drill.result.operation == operation)
            for (const Fact &fact : drill.result.missed)
                ++times[{fact.left, fact.top, fact.result}];
    QList<FactCount> counts;
    for (auto count = times.cbegin(); count != times.cend(); ++count)
        counts.append({{std::get<0>(count.key()), std::get<1>(count.key()), std::get<2>(count.key())}, count.value()});
    std::stable_sort(counts.begin(), counts.end(), [](const FactCount &a, const FactCount &b) { return a.times > b.times; });
    return counts.mid(0, std::max(0, limit));
}

} // namespace records
