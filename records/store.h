// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the record window asks of a store of drills, whichever keeps them: a family's SQLite file
// (RecordStore) or a class's PostgreSQL database (ClassStore). Every failure is a StoreError.

#include "records/chart_data.h"
#include "records/drill_result.h"
#include "records/store_error.h"

#include <QList>
#include <QString>

#include <optional>

namespace records {

struct Child {
    qint64 id = 0;
    QString name;
    bool operator==(const Child &) const = default;
};

struct StoredDrill {
    qint64 id = 0;
    DrillResult result;
};

// A drill with the name of the child who played it, as a CSV lists it.
struct NamedDrill {
    QString childName;
    StoredDrill drill;
};

// What the record window shows of one child, operation and level.
struct ModeSummary {
    int count = 0;
    std::optional<qint64> bestMs;
    std::optional<StoredDrill> last; // the latest drill, with its missed facts
};

struct FactCount {
    Fact fact;
    int times = 0;
};

class Store {
public:
    virtual ~Store() = default;

    virtual QList<Child> children() = 0;              // in the order they were added
    virtual qint64 addChild(const QString &name) = 0; // the id of the child of that name, added if new
    virtual std::optional<qint64> lastUsedChild() = 0;
    virtual void setLastUsedChild(qint64 childId) = 0;
    virtual void deleteChild(qint64 childId) = 0;     // the child and all its drills

    // Files one finished drill; the child becomes the last used. Returns its id. A child deleted
    // meanwhile throws StoreError::Kind::ChildGone, with nothing written.
    virtual qint64 addDrill(qint64 childId, const DrillResult &drill) = 0;

    virtual ModeSummary summary(qint64 childId, int operation, int level) = 0;
    virtual QList<TimePoint> times(qint64 childId, int operation, int level) = 0; // oldest first
    virtual QList<FactCount> mostMissed(qint64 childId, int operation, int limit) = 0;
    virtual QList<StoredDrill> history(qint64 childId) = 0; // every drill, oldest first
    virtual QList<NamedDrill> everyonesHistory() = 0; // every child's drills, by name, each child's oldest first

    // Whether this user may add, rename and delete children (a class's pupils may not).
    virtual bool canChangeChildren() { return true; }
};

} // namespace records
