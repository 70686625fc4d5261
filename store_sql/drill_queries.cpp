// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/drill_queries.h"

#include "store_sql/drill_days.h"
#include "store_sql/drill_rows.h"

#include <algorithm>

namespace records {

namespace {

// Qt binds each "?" apart, so a statement that names the mode n times is given it n times.
const QString ModeCondition = QStringLiteral("child_id = ? AND operation = ? AND level = ?");
constexpr int ModesInDaysBySeeks = 2;
// The order in which a mode's last drill comes first.
const QString NewestFirst = QStringLiteral("finished_at_ms DESC, id DESC");

QString modeCountSql(const DrillDialect &dialect)
{
    return QStringLiteral("SELECT drills FROM %1 WHERE %2").arg(dialect.drillCounts, ModeCondition);
}

const QString LastDrill = QStringLiteral("SELECT %1 FROM drills WHERE %2 ORDER BY %3 LIMIT 1")
                              .arg(DrillColumns, ModeCondition, NewestFirst);

// Each day with drills in the mode and its best drill, found by hopping through the family's index
// from day to day: ordered by day and DayBestOrder, the first entry past one day's best is the next
// day's best. One seek a day, whatever the drills in it.
const QString DaysBySeeks =
    QStringLiteral("WITH RECURSIVE day(best) AS ("
                   " SELECT (SELECT id FROM drills WHERE %2 ORDER BY %1, %3 LIMIT 1)"
                   " UNION ALL SELECT (SELECT id FROM drills WHERE %2 AND %1 > (SELECT %1 FROM drills WHERE id = day.best)"
                   "  ORDER BY %1, %3 LIMIT 1)"
                   " FROM day WHERE day.best IS NOT NULL)"
                   " SELECT %1 AS d, duration_ms, score, paper FROM day JOIN drills ON drills.id = day.best ORDER BY d")
        .arg(LocalDaySql, ModeCondition, DayBestOrder);

// The same by ranking every drill of the mode within its day.
const QString DaysByScan =
    QStringLiteral("SELECT d, duration_ms, score, paper FROM ("
                   " SELECT %1 AS d, duration_ms, score, paper, row_number() OVER (PARTITION BY %1 ORDER BY %3) AS place"
                   " FROM drills WHERE %2) AS ranked"
                   " WHERE place = 1 ORDER BY d")
        .arg(LocalDaySql, ModeCondition, DayBestOrder);

// The missed facts of the last `recentDrills` of a child's operation: each level's newest found
// from the index of the mode, the newest of both among those.
const QString RecentMissedFacts = QStringLiteral(
    "SELECT left_number, top_number, result, count(*) AS times FROM missed_facts WHERE drill_id IN ("
    " SELECT id FROM ("
    "  SELECT * FROM (SELECT id, finished_at_ms FROM drills WHERE child_id = ? AND operation = ? AND level = 0"
    "   ORDER BY %1 LIMIT ?) AS easier"
    "  UNION ALL"
    "  SELECT * FROM (SELECT id, finished_at_ms FROM drills WHERE child_id = ? AND operation = ? AND level = 1"
    "   ORDER BY %1 LIMIT ?) AS harder) AS recent"
    " ORDER BY %1 LIMIT ?)"
    " GROUP BY left_number, top_number, result ORDER BY times DESC, left_number, top_number LIMIT ?").arg(NewestFirst);

qint64 fastestOf(const QList<DayBest> &days)
{
    const auto best = std::min_element(days.begin(), days.end(),
                                       [](const DayBest &a, const DayBest &b) { return a.bestMs < b.bestMs; });
    return best == days.end() ? 0 : best->bestMs;
}

} // namespace

QHash<qint64, QList<Fact>> DrillQueries::missedFacts(const QString &condition, const QVariantList &values) const
{
    QHash<qint64, QList<Fact>> missed;
    QSqlQuery query = m_run(QStringLiteral("SELECT drill_id, left_number, top_number, result FROM missed_facts"
                                           " WHERE %1 ORDER BY drill_id, %2").arg(condition, m_dialect.factOrder), values);
    while (query.next())
        missed[query.value(0).toLongLong()].append(factOfRow(query, 1));
    return missed;
}

QStringList DrillQueries::refreshStatements(const DrillDialect &dialect, DayReading reading)
{
    return {modeCountSql(dialect), LastDrill, reading == DayReading::Seeks ? DaysBySeeks : DaysByScan, RecentMissedFacts};
}

ModeSummary DrillQueries::summary(qint64 childId, int operation, int level) const
{
    return summary(childId, operation, level, dailyBests(childId, operation, level));
}

ModeSummary DrillQueries::summary(qint64 childId, int operation, int level, const QList<DayBest> &days) const
{
    const QVariantList mode{childId, operation, level};
    ModeSummary summary;
    QSqlQuery count = m_run(modeCountSql(m_dialect), mode);
    summary.count = count.next() ? count.value(0).toInt() : 0;
    count.finish();
    if (!days.isEmpty())
        summary.bestMs = fastestOf(days);
    QSqlQuery last = m_run(LastDrill, mode);
    if (last.next()) {
        StoredDrill drill = drillOfRow(last);
        drill.result.missed = missedFacts(QStringLiteral("drill_id = ?"), {drill.id}).value(drill.id);
        summary.last = drill;
    }
    return summary;
}

QList<DayBest> DrillQueries::dailyBests(qint64 childId, int operation, int level, DayReading reading) const
{
    QVariantList values;
    for (int i = 0; i < (reading == DayReading::Seeks ? ModesInDaysBySeeks : 1); ++i)
        values << childId << operation << level;
    QList<DayBest> days;
    QSqlQuery query = m_run(reading == DayReading::Seeks ? DaysBySeeks : DaysByScan, values);
    while (query.next()) {
        // A sum beyond 64 bits (a file changed by hand) comes back as a real number.
        const double dayNumber = std::clamp(query.value(0).toDouble(), double(DayShift + FirstMs / MsPerDay),
                                            double(DayShift + LastMs / MsPerDay));
        const DayBest day{dateOfDayNumber(qint64(dayNumber)), durationOfColumn(query, 1), scoreOfColumn(query, 2),
                          query.value(3).toBool()};
        // Days a file changed by hand puts beyond the years 1 to 9999 are drawn at the first or last.
        if (!days.isEmpty() && days.back().day == day.day) {
            if (beatsDayBest(day, days.back()))
                days.back() = day;
        } else
            days.append(day);
    }
    return days;
}

QList<FactCount> DrillQueries::mostMissed(qint64 childId, int operation, int limit, int recentDrills) const
{
    const int recent = std::max(0, recentDrills);
    QList<FactCount> counts;
    QSqlQuery query = m_run(RecentMissedFacts,
                            {childId, operation, recent, childId, operation, recent, recent, std::max(0, limit)});
    while (query.next())
        counts.append({factOfRow(query), query.value(3).toInt()});
    return counts;
}

QList<ModeTotals> DrillQueries::modeSummaries(qint64 childId) const
{
    return modeSummaries(childId, [&](int operation, int level) { return dailyBests(childId, operation, level); });
}

QList<ModeTotals> DrillQueries::modeSummaries(qint64 childId, const DaysOf &daysOf) const
{
    // The modes and counts from the counts, each last drill by a seek, each best from the mode's days.
    QList<ModeTotals> result;
    QSqlQuery query = m_run(QStringLiteral("SELECT operation, level, drills,"
                                           " (SELECT duration_ms FROM drills WHERE drills.child_id = drill_counts.child_id"
                                           "  AND drills.operation = drill_counts.operation AND drills.level = drill_counts.level"
                                           "  ORDER BY %2 LIMIT 1)"
                                           " FROM %1 WHERE child_id = ? AND drills > 0 ORDER BY operation, level")
                                .arg(m_dialect.drillCounts, NewestFirst),
                            {childId});
    while (query.next())
        result.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                       durationOfColumn(query, 3), 0});
    query.finish();
    for (ModeTotals &mode : result)
        mode.bestMs = fastestOf(daysOf(mode.operation, mode.level));
    return result;
}

qint64 DrillQueries::drillCount(std::optional<qint64> childId) const
{
    QSqlQuery query = childId ? m_run(QStringLiteral("SELECT coalesce(sum(drills), 0) FROM %1 WHERE child_id = ?")
                                          .arg(m_dialect.drillCounts), {*childId})
                              : m_run(QStringLiteral("SELECT coalesce(sum(drills), 0) FROM %1").arg(m_dialect.drillCounts), {});
    return query.next() ? query.value(0).toLongLong() : 0;
}

QList<StoredDrill> DrillQueries::history(qint64 childId) const
{
    // One statement, so one snapshot: a drill filed meanwhile elsewhere comes whole or not at all.
    // A row per missed fact (one with none for a drill without), each drill's in cell order.
    QList<StoredDrill> drills;
    QSqlQuery query = m_run(QStringLiteral("SELECT drill.*, fact.left_number, fact.top_number, fact.result"
                                           " FROM (SELECT %1 FROM drills WHERE child_id = ?) AS drill"
                                           " LEFT JOIN missed_facts AS fact ON fact.drill_id = drill.id"
                                           " ORDER BY drill.finished_at_ms, drill.id, fact.%2")
                                .arg(DrillColumns, m_dialect.factOrder), {childId});
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (drills.isEmpty() || drills.back().id != id)
            drills.append(drillOfRow(query));
        if (!query.value(DrillColumnCount).isNull())
            drills.back().result.missed.append(factOfRow(query, DrillColumnCount));
    }
    return drills;
}

QList<NamedDrill> DrillQueries::everyonesHistory() const
{
    QList<NamedDrill> drills;
    QSqlQuery query = m_run(QStringLiteral("SELECT %1, (SELECT name FROM children WHERE children.id = child_id) AS name"
                                           " FROM drills ORDER BY name, child_id, finished_at_ms, id")
                                .arg(DrillColumns), {});
    while (query.next())
        drills.append({query.value(DrillColumnCount).toString(), drillOfRow(query)});
    // Read after the drills, so that a drill filed meanwhile elsewhere cannot lose its facts.
    const QHash<qint64, QList<Fact>> missed = missedFacts(QStringLiteral("drill_id IS NOT NULL"), {}); // every drill's
    for (NamedDrill &named : drills)
        named.drill.result.missed = missed.value(named.drill.id);
    return drills;
}

QHash<qint64, QList<StoredDrill>> DrillQueries::everyonesDrills() const
{
    QHash<qint64, QList<StoredDrill>> drills;
    QSqlQuery query = m_run(QStringLiteral("SELECT %1, child_id FROM drills ORDER BY child_id, finished_at_ms, id")
                                .arg(DrillColumns), {});
    while (query.next())
        drills[query.value(DrillColumnCount).toLongLong()].append(drillOfRow(query));
    const QHash<qint64, QList<Fact>> missed = missedFacts(QStringLiteral("drill_id IS NOT NULL"), {});
    for (QList<StoredDrill> &childs : drills)
        for (StoredDrill &drill : childs)
            drill.result.missed = missed.value(drill.id);
    return drills;
}

} // namespace records
