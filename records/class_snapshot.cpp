// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_snapshot.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace records {

namespace {

// Merges newly read drills into a class's snapshot and works out summaries, daily bests, missed
// facts and totals from plain lists of drills. applyUpdate changes the snapshot in place; the
// queries work on copies and keep nothing between calls. Summaries and daily bests first narrow
// the list to one operation and level here, and every query relies on sortByEnd where the latest
// drills matter.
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

// The names are replaced first, because the marks and the drills below go by the new list of
// children.
void applyUpdate(ClassSnapshot &snapshot, const ClassUpdate &update)
{
    if (update.names) {
        // The names come without drills, so assigning them would wipe those known: they are set
        // aside, then put back for the children still listed.
        QHash<qint64, QList<StoredDrill>> drills;
        drills.swap(snapshot.drills);
        QSet<qint64> read;
        read.swap(snapshot.drillsRead);
        snapshot = *update.names;
        for (const Child &child : std::as_const(snapshot.children)) {
            if (drills.contains(child.id))
                snapshot.drills.insert(child.id, drills.take(child.id));
            if (read.contains(child.id))
                snapshot.drillsRead.insert(child.id);
        }
    }
    // No child marks everyone listed, 0 marks nobody, and another id marks that child even when
    // the read brought no drills.
    if (!update.child)
        for (const Child &child : std::as_const(snapshot.children))
            snapshot.drillsRead.insert(child.id);
    else if (*update.child != 0)
        snapshot.drillsRead.insert(*update.child);
    for (auto read = update.drills.cbegin(); read != update.drills.cend(); ++read) {
        if (update.names && !std::any_of(snapshot.children.cbegin(), snapshot.children.cend(),
                                         [&](const Child &child) { return child.id == read.key(); }))
            continue; // deleted after its drills were read
        QList<StoredDrill> &known = snapshot.drills[read.key()];
        // Reads may overlap: with drills 1 and 2 known, a read of 2 and 3 adds only 3.
        QSet<qint64> ids;
        for (const StoredDrill &drill : std::as_const(known))
            ids.insert(drill.id);
        const qsizetype before = known.size();
        for (const StoredDrill &drill : read.value())
            if (!ids.contains(drill.id))
                known.append(drill);
        if (known.size() != before)
            sortByEnd(known);
    }
}

void sortByEnd(QList<StoredDrill> &drills)
{
    // Stable, so drills that ended at the same moment keep the order they were added in.
    std::stable_sort(drills.begin(), drills.end(), [](const StoredDrill &a, const StoredDrill &b) {
        return a.result.finishedAt < b.result.finishedAt;
    });
}

ModeSummary summaryOf(const QList<StoredDrill> &drills, int operation, int level)
{
    const QList<StoredDrill> found = inMode(drills, operation, level);
    ModeSummary summary;
    summary.count = int(found.size());
    // The first drill is compared with itself, so bestMs stays empty only when there are no
    // drills.
    for (const StoredDrill &drill : found)
        summary.bestMs = std::min(drill.result.durationMs, summary.bestMs.value_or(drill.result.durationMs));
    if (!found.isEmpty())
        summary.last = found.back();
    return summary;
}

QList<DayBest> dailyBestsOf(const QList<StoredDrill> &drills, int operation, int level)
{
    // Keyed by date, so the days come out oldest first and each once, as chartData needs them. A
    // full tie in time and score keeps the earlier drill.
    QMap<QDate, DayBest> days;
    for (const StoredDrill &drill : inMode(drills, operation, level)) {
        const DrillResult &result = drill.result;
        const DayBest day{result.finishedAt.date(), result.durationMs, result.score, result.paper};
        const auto found = days.find(day.day);
        if (found == days.end())
            days.insert(day.day, day);
        else if (day.bestMs < found->bestMs || (day.bestMs == found->bestMs && day.score > found->score))
            *found = day;
    }
    return days.values();
}

QList<FactCount> mostMissedOf(const QList<StoredDrill> &drills, int operation, int limit, int recentDrills)
{
    QList<StoredDrill> ofOperation;
    for (const StoredDrill &drill : drills)
        if (drill.result.operation == operation)
            ofOperation.append(drill);
    sortByEnd(ofOperation);
    QMap<std::tuple<int, int, int>, int> times; // ordered by left, top, result
    // Of 50 drills with recentDrills 20, counting starts at index 30; of 5, at 0 rather than -15.
    for (const StoredDrill &drill : ofOperation.mid(std::max<qsizetype>(0, ofOperation.size() - std::max(0, recentDrills))))
        for (const Fact &fact : drill.result.missed)
            ++times[{fact.left, fact.top, fact.result}];
    QList<FactCount> counts;
    for (auto count = times.cbegin(); count != times.cend(); ++count)
        counts.append({{std::get<0>(count.key()), std::get<1>(count.key()), std::get<2>(count.key())}, count.value()});
    // Stable, so facts missed equally often stay ordered by left, top and result.
    std::stable_sort(counts.begin(), counts.end(), [](const FactCount &a, const FactCount &b) { return a.times > b.times; });
    // A negative limit gives an empty list; passed to mid as it is, it would mean everything.
    return counts.mid(0, std::max(0, limit));
}

QList<ModeTotals> modeTotalsOf(const QList<StoredDrill> &drills)
{
    QList<StoredDrill> byEnd = drills;
    sortByEnd(byEnd);
    QMap<std::pair<int, int>, ModeTotals> modes; // ordered by operation, level
    for (const StoredDrill &drill : byEnd) {
        const DrillResult &result = drill.result;
        ModeTotals &mode = modes[{result.operation, result.level}];
        // The count is still 0 at a mode's first drill, which therefore sets the best time; it
        // must be raised only after this.
        mode.bestMs = mode.count == 0 ? result.durationMs : std::min(mode.bestMs, result.durationMs);
        mode.operation = result.operation;
        mode.level = result.level;
        // Overwritten by each later drill, so the sort by end above is what makes this the latest
        // time.
        mode.lastMs = result.durationMs;
        ++mode.count;
    }
    return modes.values();
}

} // namespace records
