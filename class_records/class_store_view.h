// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class on its server as the class table reads it: the children with a 出席番号 as the
// roster (children without one are left out), who of them is playing, and their drills by day.

#include "class_records/class_drill.h"
#include "class_records/roster.h"
#include "records/class_snapshot.h"
#include "class_store/class_store.h"

#include <QDate>
#include <QSet>

#include <functional>
#include <optional>

namespace class_records {

QList<Pupil> rosterOf(const QList<records::Child> &children); // by 出席番号
QSet<int> playingNumbers(const QList<records::Child> &children, const QList<qint64> &playingIds);
// The drills that ended on the local days first to last.
QList<ClassDrill> drillsOf(const records::ClassSnapshot &snapshot, QDate first, QDate last);
// The children and the drills that may have ended on the local days first to last, read through
// the drills' end (a day on any computer's clock lies within 18 hours of the same day in UTC):
// what drillsOf picks those days' drills from, whatever the class's past. Throws StoreError.
records::ClassSnapshot snapshotOfDays(records::ClassStore &store, QDate first, QDate last);
// The drills that ended on the local days first to last, as ClassData::forEachDrill hands them
// over: read as they come, through the drills' end (or the child's drills). Throws StoreError.
void forEachDrillOfDays(records::ClassStore &store, QDate first, QDate last, std::optional<int> number,
                        const std::function<bool(const ClassDrill &)> &take);

// The days' drills read whole once, then kept up to date from the drills filed since: at each
// read after the first, only those after the newest id seen (less a margin, for a drill filed
// late on another computer) are read and merged in. Days other than those held, or a store
// other than the last one (connected afresh), are read whole. Throws StoreError.
class HeldDays {
public:
    // Drills are read again from this many ids before the newest one seen.
    static constexpr qint64 IdsReadAgain = 1000;

    QList<ClassDrill> drills(records::ClassStore &store, QDate first, QDate last);
    void forget() { m_held.reset(); } // the next read is whole

    // Merges drills read by id into the snapshot, each child's drills kept in the order the
    // store gives them (by end, then id): only those ending between fromMs and toMs, each once.
    // Returns the newest id among them and newest.
    static qint64 merge(records::ClassSnapshot &snapshot, const QHash<qint64, QList<records::StoredDrill>> &newer,
                        qint64 fromMs, qint64 toMs, qint64 newest);

private:
    struct Held {
        QDate first, last;
        records::ClassSnapshot snapshot;
        qint64 seenUpTo = 0;
    };
    std::optional<Held> m_held;
};

} // namespace class_records
