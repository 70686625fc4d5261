// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/drill_queries.h"

#include <algorithm>

namespace records {

namespace {

// Local dates in the years 1 to 9999 (a day within them, so that no offset takes a date out),
// offsets up to 14 hours, times up to LongestDurationMs, scores 0 to 100.
constexpr qint64 FirstMs = -62'135'510'400'000; // 0001-01-02T00:00:00Z
constexpr qint64 LastMs = 253'402'214'399'999;  // 9999-12-30T23:59:59.999Z
// 14 hours are 50400 seconds, so a stored offset of 60000 is read as 50400.
constexpr qint64 LargestOffsetS = 14 * 3600;

// The date and time in the columns finished_at_ms, utc_offset_s, found from the column `first` on.
QDateTime dateTimeOfColumns(const QSqlQuery &row, int first)
{
    // Both values are clamped as 64-bit numbers, before the offset is narrowed to int, so that a
    // huge stored value ends at a limit and does not wrap round to a plausible one.
    const qint64 ms = std::clamp(row.value(first).toLongLong(), FirstMs, LastMs);
    const qint64 offset = std::clamp(row.value(first + 1).toLongLong(), -LargestOffsetS, LargestOffsetS);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, int(offset));
}

// A negative time is read as 0, and one beyond LongestDurationMs as that limit.
qint64 durationOfColumn(const QSqlQuery &row, int column)
{
    return std::clamp<qint64>(row.value(column).toLongLong(), 0, LongestDurationMs);
}

int scoreOfColumn(const QSqlQuery &row, int column)
{
    // Clamped before the cast: 4294967300 is read as 100, where narrowing it first would give 4.
    return int(std::clamp<qint64>(row.value(column).toLongLong(), 0, 100));
}

// The columns drillOfRow reads, in its order; a query selects them first.
const QString DrillColumns = QStringLiteral("id, finished_at_ms, utc_offset_s, operation, level, duration_ms, score");

// The positions 0 to 6 follow DrillColumns, so the two must change together, and a query's own
// extra column starts at 7. `missed` is left empty for the caller to fill from missed_facts; the
// seed and paper flag are not among the columns and keep their defaults.
StoredDrill drillOfRow(const QSqlQuery &row)
{
    StoredDrill drill;
    drill.id = row.value(0).toLongLong();
    drill.result.finishedAt = dateTimeOfColumns(row, 1);
    drill.result.operation = row.value(3).toInt();
    drill.result.level = row.value(4).toInt();
    drill.result.durationMs = durationOfColumn(row, 5);
    drill.result.score = scoreOfColumn(row, 6);
    return drill;
}

// Reads three neighbouring columns: left, top, result. `first` is 1 where the drill's id comes
// before them.
Fact factOfRow(const QSqlQuery &row, int first = 0)
{
    return {row.value(first).toInt(), row.value(first + 1).toInt(), row.value(first + 2).toInt()};
}

} // namespace

// The condition becomes part of the SQL text, so it must be fixed text with a ? for each of
// `values`. Rows come sorted by drill and then by m_factOrder, which sets the order of the facts
// in each list. A drill without mistakes has no key, and value() gives callers an empty list for
// it.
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
    // An aggregate without GROUP BY gives a row even when no drill matches, with a count of 0 and
    // a NULL minimum. Without the NULL test that would be read as a best time of 0 ms.
    if (totals.next()) {
        summary.count = totals.value(0).toInt();
        if (!totals.value(1).isNull())
            summary.bestMs = durationOfColumn(totals, 1);
    }
    // The id decides between drills finished at the same millisecond: the higher one counts as the
    // last.
    QSqlQuery last = m_run(QStringLiteral("SELECT %1 FROM drills WHERE child_id = ? AND operation = ? AND level = ?"
                                          " ORDER BY finished_at_ms DESC, id DESC LIMIT 1").arg(DrillColumns), mode);
    if (last.next()) {
        StoredDrill drill = drillOfRow(last);
        // Fetches the facts of this one drill only, not the child's whole list.
        drill.result.missed = missedFacts(QStringLiteral("drill_id = ?"), {drill.id}).value(drill.id);
        summary.last = drill;
    }
    return summary;
}

// Oldest first, with the id settling equal times. This query selects its own columns, so the
// positions here are not those of DrillColumns.
QList<TimePoint> DrillQueries::times(qint64 childId, int operation, int level) const
{
    QList<TimePoint> points;
    QSqlQuery query = m_run(QStringLiteral("SELECT finished_at_ms, utc_offset_s, duration_ms, score FROM drills"
                                           " WHERE child_id = ? AND operation = ? AND level = ?"
                                           " ORDER BY finished_at_ms, id"), {childId, operation, level});
    while (query.next())
        points.append({dateTimeOfColumns(query, 0), durationOfColumn(query, 2), scoreOfColumn(query, 3)});
    return points;
}

// Each row of missed_facts is one miss, so counting the rows of a group tells how often that fact
// was missed. Equal counts are ordered by the smaller left and then top number, which keeps the
// list, and what LIMIT cuts off, steady between calls.
QList<FactCount> DrillQueries::mostMissed(qint64 childId, int operation, int limit) const
{
    QList<FactCount> counts;
    QSqlQuery query = m_run(QStringLiteral("SELECT left_number, top_number, result, count(*) AS times FROM missed_facts"
                                           " WHERE child_id = ? AND operation = ?"
                                           " GROUP BY left_number, top_number, result"
                                           " ORDER BY times DESC, left_number, top_number LIMIT ?"),
                            {childId, operation, limit});
    while (query.next())
        counts.append({factOfRow(query), query.value(3).toInt()});
    return counts;
}

QList<StoredDrill> DrillQueries::history(qint64 childId) const
{
    // One query for all the child's facts, looked up by drill id below, instead of a query for
    // each drill.
    const QHash<qint64, QList<Fact>> missed = missedFacts(QStringLiteral("child_id = ?"), {childId});
    QList<StoredDrill> drills;
    QSqlQuery query = m_run(QStringLiteral("SELECT %1 FROM drills WHERE child_id = ? ORDER BY finished_at_ms, id")
                                .arg(DrillColumns), {childId});
    while (query.next()) {
        StoredDrill drill = drillOfRow(query);
        drill.result.missed = missed.value(drill.id);
        drills.append(drill);
    }
    return drills;
}

QList<NamedDrill> DrillQueries::everyonesHistory() const
{
    QList<NamedDrill> drills;
    // The name is selected after the seven drill columns and so is column 7. Sorting by child_id
    // after the name keeps two children of the same name apart, each with their drills in order of
    // time.
    QSqlQuery query = m_run(QStringLiteral("SELECT %1, (SELECT name FROM children WHERE children.id = child_id) AS name"
                                           " FROM drills ORDER BY name, child_id, finished_at_ms, id")
                                .arg(DrillColumns), {});
    while (query.next())
        drills.append({query.value(7).toString(), drillOfRow(query)});
    // Read after the drills, so that a drill filed meanwhile elsewhere cannot lose its facts.
    const QHash<qint64, QList<Fact>> missed = missedFacts(QStringLiteral("drill_id IS NOT NULL"), {}); // every drill's
    // The reference must not be const, as the facts are put into the listed drills themselves.
    for (NamedDrill &named : drills)
        named.drill.result.missed = missed.value(named.drill.id);
    return drills;
}

QHash<qint64, QList<StoredDrill>> DrillQueries::everyonesDrills() const
{
    QHash<qint64, QList<StoredDrill>> drills;
    // Here column 7 is the child's id, the key of the hash. The hash has no order of its own, but
    // each child's list is filled oldest first. A child without drills has no entry.
    QSqlQuery query = m_run(QStringLiteral("SELECT %1, child_id FROM drills ORDER BY child_id, finished_at_ms, id")
                                .arg(DrillColumns), {});
    while (query.next())
        drills[query.value(7).toLongLong()].append(drillOfRow(query));
    const QHash<qint64, QList<Fact>> missed = missedFacts(QStringLiteral("drill_id IS NOT NULL"), {});
    // Two levels of references, so that the facts land in the stored lists and not in copies.
    for (QList<StoredDrill> &childs : drills)
        for (StoredDrill &drill : childs)
            drill.result.missed = missed.value(drill.id);
    return drills;
}

} // namespace records
