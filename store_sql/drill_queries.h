// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window's reading queries, written once for both stores: the figures (a mode's
// summary, each day's best, the facts missed most, each mode's totals) and the drills' history.
// SQLite and PostgreSQL differ only where the dialect says: where a drill's missed facts keep
// their cell order, and where each mode's count of drills is kept; the family's file alone has
// the index by which each day's best is found with one seek a day. Values are read within the
// ranges a drill can have (drill_rows.h).

#include "records/store.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace records {

// What the figures read that each store keeps its own way.
struct DrillDialect {
    QString factOrder;   // the column of missed_facts that keeps a drill's facts in cell order
    // A table named drill_counts, of child_id, operation, level and drills (their number): each
    // mode's count of drills. The family's file keeps one by triggers; else it is counted.
    QString drillCounts = QStringLiteral("(SELECT child_id, operation, level, count(*) AS drills FROM drills"
                                         " GROUP BY child_id, operation, level) AS drill_counts");
};

class DrillQueries {
public:
    // Runs one statement with its values bound, or throws StoreError.
    using Run = std::function<QSqlQuery(const QString &sql, const QVariantList &values)>;
    // A mode's daily bests, for the stores that remember them.
    using DaysOf = std::function<QList<DayBest>(int operation, int level)>;

    // How each day's best is found: among every drill of the mode, or by seeks through the
    // family's index of each day's best (drills_by_child_mode_day).
    enum class DayReading { Scan, Seeks };

    DrillQueries(Run run, DrillDialect dialect) : m_run(std::move(run)), m_dialect(std::move(dialect)) {}
    // factOrder: the column of missed_facts that keeps a drill's facts in cell order.
    DrillQueries(Run run, QString factOrder) : DrillQueries(std::move(run), DrillDialect{std::move(factOrder)}) {}

    // The count, the best (the fastest of the mode's days) and the last drill with its missed facts.
    ModeSummary summary(qint64 childId, int operation, int level) const;
    ModeSummary summary(qint64 childId, int operation, int level, const QList<DayBest> &days) const;
    QList<DayBest> dailyBests(qint64 childId, int operation, int level, DayReading reading = DayReading::Scan) const;
    // Counted in the child's last `recentDrills` drills of the operation (both levels), the most
    // missed first, then by the fact's numbers.
    QList<FactCount> mostMissed(qint64 childId, int operation, int limit, int recentDrills) const;
    QList<ModeTotals> modeSummaries(qint64 childId) const;
    QList<ModeTotals> modeSummaries(qint64 childId, const DaysOf &daysOf) const;
    qint64 drillCount(std::optional<qint64> childId) const;
    QList<StoredDrill> history(qint64 childId) const;
    QList<NamedDrill> everyonesHistory() const;
    // Every drill, by child, each child's oldest first.
    QHash<qint64, QList<StoredDrill>> everyonesDrills() const;

    // The statements a refresh of the record window runs: a mode's count, its last drill, its
    // days' bests and the facts missed most; for a look at their query plans.
    static QStringList refreshStatements(const DrillDialect &dialect, DayReading reading);

private:
    // The missed facts of the drills that meet the condition, by drill id, each drill's in cell order.
    QHash<qint64, QList<Fact>> missedFacts(const QString &condition, const QVariantList &values) const;

    Run m_run;
    DrillDialect m_dialect;
};

} // namespace records
