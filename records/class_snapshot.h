// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A class's records as last read from its server (the names, the settings, and the drills of
// the children read), with the drills of this computer that are on their way there: what the
// record window shows in a class, answered from memory, so that the window never waits for the
// network. The answers are those of the store's own queries.

#include "records/store.h"

#include <QHash>
#include <QMetaType>
#include <QSet>

#include <map>
#include <optional>
#include <tuple>

namespace records {

struct ClassSnapshot {
    QList<Child> children;                    // in the order they were added
    QHash<qint64, QList<StoredDrill>> drills; // by child, each child's oldest first
    QSet<qint64> drillsRead;                  // the children whose drills are all in it
    bool canChangeChildren = false;
    QHash<qint64, ChildSettings> childSettings;                          // children without are at the defaults
    std::map<std::tuple<qint64, int, int>, ModeSetting> modeSettings; // by child, operation and level
};

// What a read after the first brings: the drills filed since an earlier read, of one child or of
// everyone, some of which may be known already; and the names and settings when they were read too.
struct ClassUpdate {
    std::optional<qint64> child;              // whose drills were read (0: nobody's); none: everyone's
    QHash<qint64, QList<StoredDrill>> drills; // by child, each child's oldest first
    std::optional<ClassSnapshot> names;       // the children and settings (no drills in it)
};

// The snapshot with the update in it: the drills it knows (by id) are not added again, and the
// children whose drills were read are marked so; a child no longer among the names read goes with
// its drills.
void applyUpdate(ClassSnapshot &snapshot, const ClassUpdate &update);

ModeSummary summaryOf(const QList<StoredDrill> &drills, int operation, int level);
// Each day's fastest drill (the better score among equal times), by the drill's own local day.
QList<DayBest> dailyBestsOf(const QList<StoredDrill> &drills, int operation, int level);
// Counted in the last `recentDrills` drills of the operation, both levels.
QList<FactCount> mostMissedOf(const QList<StoredDrill> &drills, int operation, int limit, int recentDrills);
QList<ModeTotals> modeTotalsOf(const QList<StoredDrill> &drills); // by operation and level
// Oldest first, as the store orders them: by end, then as they were filed.
void sortByEnd(QList<StoredDrill> &drills);

} // namespace records

Q_DECLARE_METATYPE(records::ClassSnapshot)
Q_DECLARE_METATYPE(records::ClassUpdate)
