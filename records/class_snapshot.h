// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A class's records as last read from its server, with the drills of this computer that are on
// their way there: what the record window shows in a class, answered from memory, so that the
// window never waits for the network. The answers are those of the store's own queries.

#include "records/store.h"

#include <QHash>
#include <QMetaType>

namespace records {

struct ClassSnapshot {
    QList<Child> children;                    // in the order they were added
    QHash<qint64, QList<StoredDrill>> drills; // by child, each child's oldest first
    bool canChangeChildren = false;
};

ModeSummary summaryOf(const QList<StoredDrill> &drills, int operation, int level);
QList<TimePoint> timesOf(const QList<StoredDrill> &drills, int operation, int level);
QList<FactCount> mostMissedOf(const QList<StoredDrill> &drills, int operation, int limit);
// Oldest first, as the store orders them: by end, then as they were filed.
void sortByEnd(QList<StoredDrill> &drills);

} // namespace records

Q_DECLARE_METATYPE(records::ClassSnapshot)
