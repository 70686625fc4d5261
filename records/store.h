// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the record window asks of a store of drills, whichever keeps them: a family's SQLite file
// (RecordStore), a class's PostgreSQL database (ClassStore), or a class's server seen from a
// pupil's computer (ClassSession). Every failure is a StoreError.

#include "records/chart_data.h"
#include "records/drill_result.h"
#include "records/store_error.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace records {

struct Child {
    qint64 id = 0;
    QString name;
    std::optional<int> number; // 出席番号, for a child of a class's roster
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

// One line of a child's table of every mode played.
struct ModeTotals {
    int operation = 0;
    int level = 0;
    int count = 0;
    qint64 lastMs = 0;
    qint64 bestMs = 0;
    bool operator==(const ModeTotals &) const = default;
};

// What is kept for a child apart from the drills.
struct ChildSettings {
    bool hideTime = false; // the running time is not shown during the drill
    bool operator==(const ChildSettings &) const = default;
};

// What is kept for a child in one operation and level.
struct ModeSetting {
    std::optional<qint64> targetMs;       // めあて
    std::optional<std::uint32_t> sheet;   // the sheet every start draws from; none for the clock's
    bool operator==(const ModeSetting &) const = default;
};

struct FactCount {
    Fact fact;
    int times = 0;
};

// Told how far a long piece of work has come (done of total rows); returns false to stop it.
using Progress = std::function<bool(qint64 done, qint64 total)>;
// Told that a child was added: its id.
using ChildAdded = std::function<void(qint64 childId)>;
// Told that a piece of work is done.
using Done = std::function<void()>;

class Store {
public:
    virtual ~Store() = default;

    virtual QList<Child> children() = 0; // in the order they were added
    virtual std::optional<qint64> lastUsedChild() = 0;
    virtual void setLastUsedChild(qint64 childId) = 0;

    // Adding and deleting a child may be finished later than asked (a class's session waits for
    // its server). The store calls `added` or `deleted` on the caller's thread once the work is
    // done: before returning, for a store that does the work itself. A failure is thrown, or, for
    // work finished later, told as the store's own problem; the answer then never comes.
    // The child of that name, added if new; `added` is called once children() lists it.
    virtual void addChild(const QString &name, const ChildAdded &added) = 0;
    // The child and all its drills, in one transaction, telling how far it has come.
    virtual void deleteChild(qint64 childId, const Done &deleted, const Progress &progress = {}) = 0;

    // Files one finished drill; the child becomes the last used. Returns its id. A child deleted
    // meanwhile throws StoreError::Kind::ChildGone, with nothing written.
    virtual qint64 addDrill(qint64 childId, const DrillResult &drill) = 0;

    virtual ModeSummary summary(qint64 childId, int operation, int level) = 0;
    virtual QList<DayBest> dailyBests(qint64 childId, int operation, int level) = 0; // oldest first
    // The facts missed most often in the child's last `recentDrills` drills of the operation (both levels).
    virtual QList<FactCount> mostMissed(qint64 childId, int operation, int limit, int recentDrills = 100) = 0;
    virtual QList<ModeTotals> modeSummaries(qint64 childId) = 0; // the modes played, by operation and level

    // Every drill of the child, or with no child everyone's (by name, each child's oldest first),
    // handed over one at a time with their missed facts, until `take` returns false. Returns
    // whether every drill was handed over.
    virtual bool readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take) = 0;
    virtual qint64 drillCount(std::optional<qint64> childId) = 0; // the child's drills, or everyone's
    virtual QList<StoredDrill> history(qint64 childId) = 0; // every drill, oldest first
    virtual QList<NamedDrill> everyonesHistory() = 0; // every child's drills, by name, each child's oldest first

    virtual ChildSettings childSettings(qint64 childId) = 0; // the defaults for a child not there
    virtual void setChildSettings(qint64 childId, const ChildSettings &settings) = 0;
    virtual ModeSetting modeSetting(qint64 childId, int operation, int level) = 0;
    virtual void setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting) = 0;

    // Whether this user may add, rename and delete children (a class's pupils may not).
    virtual bool canChangeChildren() { return true; }
};

// A store that does its work itself, there and then: every answer comes before the call returns.
class DirectStore : public Store {
public:
    virtual qint64 addChild(const QString &name) = 0; // the id of the child of that name, added if new
    virtual void deleteChild(qint64 childId, const Progress &progress = {}) = 0;

    void addChild(const QString &name, const ChildAdded &added) final
    {
        const qint64 id = addChild(name);
        if (added)
            added(id);
    }
    void deleteChild(qint64 childId, const Done &deleted, const Progress &progress) final
    {
        deleteChild(childId, progress);
        if (deleted)
            deleted();
    }
};

} // namespace records
