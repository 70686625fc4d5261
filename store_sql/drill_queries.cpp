// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/drill_queries.h"

#include "store_sql/drill_rows.h"

#include "records/class_snapshot.h"

#include <algorithm>

namespace records {


QHash<qint64, QList<Fact>> DrillQueries::missedFacts(const QString &condition, const QVariantList &values) const
{
    QHash<qint64, QList<Fact>> missed;
    QSqlQuery query = m_run(QStringLiteral("SELECT drill_id, left_number, top_number, result FROM missed_facts"
                                           " WHERE %1 ORDER BY drill_id, %2").arg(condition, m_factOrder), values);
    while (query.next())
        missed[query.value(0).toLongLong()].append(factOfRow(query, 1));
    return missed;
}

ModeSummary DrillQueries::summary(qint64 childId, int operation, int level) const
{
    const QVariantList mode{childId, operation, level};
    ModeSummary summary;
    QSqlQuery totals = m_run(QStringLiteral("SELECT count(*), min(duration_ms) FROM drills"
                                            " WHERE child_id = ? AND operation = ? AND level = ?"), mode);
    if (totals.next()) {
        summary.count = totals.value(0).toInt();
        if (!totals.value(1).isNull())
            summary.bestMs = durationOfColumn(totals, 1);
    }
    QSqlQuery last = m_run(QStringLiteral("SELECT %1 FROM drills WHERE child_id = ? AND operation = ? AND level = ?"
                                          " ORDER BY finished_at_ms DESC, id DESC LIMIT 1").arg(DrillColumns), mode);
    if (last.next()) {
        StoredDrill drill = drillOfRow(last);
        drill.result.missed = missedFacts(QStringLiteral("drill_id = ?"), {drill.id}).value(drill.id);
        summary.last = drill;
    }
    return summary;
}

QList<DayBest> DrillQueries::dailyBests(qint64 childId, int operation, int level) const
{
    // Every drill of the mode: a class's are few enough, and the days are those summed up from memory.
    QList<StoredDrill> drills;
    QSqlQuery query = m_run(QStringLiteral("SELECT %1 FROM drills WHERE child_id = ? AND operation = ? AND level = ?"
                                           " ORDER BY finished_at_ms, id").arg(DrillColumns), {childId, operation, level});
    while (query.next())
        drills.append(drillOfRow(query));
    return dailyBestsOf(drills, operation, level);
}

QList<FactCount> DrillQueries::mostMissed(qint64 childId, int operation, int limit, int recentDrills) const
{
    QList<FactCount> counts;
    QSqlQuery query = m_run(QStringLiteral("SELECT left_number, top_number, result, count(*) AS times FROM missed_facts"
                                           " WHERE drill_id IN (SELECT id FROM drills WHERE child_id = ? AND operation = ?"
                                           "  ORDER BY finished_at_ms DESC, id DESC LIMIT ?)"
                                           " GROUP BY left_number, top_number, result"
                                           " ORDER BY times DESC, left_number, top_number LIMIT ?"),
                            {childId, operation, std::max(0, recentDrills), std::max(0, limit)});
    while (query.next())
        counts.append({factOfRow(query), query.value(3).toInt()});
    return counts;
}

QList<ModeTotals> DrillQueries::modeSummaries(qint64 childId) const
{
    QList<ModeTotals> result;
    QSqlQuery query = m_run(QStringLiteral("SELECT operation, level, count(*), min(duration_ms),"
                                           " (SELECT duration_ms FROM drills AS newest WHERE newest.child_id = drills.child_id"
                                           " AND newest.operation = drills.operation AND newest.level = drills.level"
                                           " ORDER BY finished_at_ms DESC, id DESC LIMIT 1)"
                                           " FROM drills WHERE child_id = ? GROUP BY child_id, operation, level"
                                           " ORDER BY operation, level"),
                            {childId});
    while (query.next())
        result.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                       durationOfColumn(query, 4), durationOfColumn(query, 3)});
    return result;
}

qint64 DrillQueries::drillCount(std::optional<qint64> childId) const
{
    QSqlQuery query = childId ? m_run(QStringLiteral("SELECT count(*) FROM drills WHERE child_id = ?"), {*childId})
                              : m_run(QStringLiteral("SELECT count(*) FROM drills"), {});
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
                                .arg(DrillColumns, m_factOrder), {childId});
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
