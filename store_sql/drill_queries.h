// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window's reading queries, written once for both stores: SQLite and PostgreSQL agree
// on all of them but the order of a drill's missed facts (SQLite's rowid, our own column on the
// server). Values are read within the ranges a drill can have, so that rows changed by hand or
// by another program cannot make the window's arithmetic overflow.

#include "records/store.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

#include <functional>

namespace records {

class DrillQueries {
public:
    // Runs one statement with its values bound, or throws StoreError.
    using Run = std::function<QSqlQuery(const QString &sql, const QVariantList &values)>;

    // factOrder: the column of missed_facts that keeps a drill's facts in cell order.
    DrillQueries(Run run, QString factOrder) : m_run(std::move(run)), m_factOrder(std::move(factOrder)) {}

    ModeSummary summary(qint64 childId, int operation, int level) const;
    QList<DayBest> dailyBests(qint64 childId, int operation, int level) const;
    QList<FactCount> mostMissed(qint64 childId, int operation, int limit, int recentDrills) const;
    QList<ModeTotals> modeSummaries(qint64 childId) const;
    qint64 drillCount(std::optional<qint64> childId) const;
    QList<StoredDrill> history(qint64 childId) const;
    QList<NamedDrill> everyonesHistory() const;
    // Every drill, by child, each child's oldest first.
    QHash<qint64, QList<StoredDrill>> everyonesDrills() const;

private:
    // The missed facts of the drills that meet the condition, by drill id, each drill's in cell order.
    QHash<qint64, QList<Fact>> missedFacts(const QString &condition, const QVariantList &values) const;

    Run m_run;
    QString m_factOrder;
};

} // namespace records
