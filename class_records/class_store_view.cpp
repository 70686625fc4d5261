// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_store_view.h"

#include <algorithm>

namespace class_records {

// Turns what the store holds of a class into the class table's roster, its set of playing numbers
// and its drills by local day. The store is asked by end time in UTC over a window wider than the
// days wanted, and each drill's local day then decides whether it belongs. HeldDays keeps one such
// snapshot between calls: the first read fills it, later ones merge newly filed drills into it,
// and both end in drillsOf for the exact days.
QList<Pupil> rosterOf(const QList<records::Child> &children)
{
    QList<Pupil> pupils;
    for (const records::Child &child : children)
        if (child.number)
            pupils << Pupil{*child.number, child.name};
    std::sort(pupils.begin(), pupils.end(), [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    return pupils;
}

QSet<int> playingNumbers(const QList<records::Child> &children, const QList<qint64> &playingIds)
{
    QSet<int> numbers;
    for (const records::Child &child : children)
        if (child.number && playingIds.contains(child.id))
            numbers.insert(*child.number);
    return numbers;
}

// Goes by the snapshot's list of children, so drills held for a child no longer in that list are
// not returned. The result is grouped by child in that list's order, not sorted by date across the
// class.
QList<ClassDrill> drillsOf(const records::ClassSnapshot &snapshot, QDate first, QDate last)
{
    QList<ClassDrill> found;
    for (const records::Child &child : snapshot.children) {
        if (!child.number)
            continue;
        for (const records::StoredDrill &stored : snapshot.drills.value(child.id)) {
            const ClassDrill drill{*child.number, stored.result, stored.result.paper};
            if (const QDate day = localDay(drill); day >= first && day <= last)
                found << drill;
        }
    }
    return found;
}

namespace {

// Widens the UTC window at both ends. For 4 to 10 January it runs from 3 January 06:00 to 11
// January 18:00 UTC, so it also takes in drills of neighbouring days, which localDay sorts out
// afterwards.
constexpr qint64 LargestOffsetMs = 18 * 3600 * 1000;

qint64 fromMsOf(QDate first) { return first.startOfDay(Qt::UTC).toMSecsSinceEpoch() - LargestOffsetMs; }
qint64 toMsOf(QDate last) { return last.addDays(1).startOfDay(Qt::UTC).toMSecsSinceEpoch() + LargestOffsetMs; }

} // namespace

records::ClassSnapshot snapshotOfDays(records::ClassStore &store, QDate first, QDate last)
{
    return store.snapshotBetween(fromMsOf(first), toMsOf(last));
}

void forEachDrillOfDays(records::ClassStore &store, QDate first, QDate last, std::optional<int> number,
                        const std::function<bool(const ClassDrill &)> &take)
{
    std::optional<qint64> childId;
    if (number) {
        const QList<records::Child> children = store.children();
        // Both sides are optional, and number has a value here, so a child without a number cannot
        // match.
        const auto child = std::find_if(children.cbegin(), children.cend(), [&](const records::Child &c) { return c.number == number; });
        if (child == children.cend())
            return;
        childId = child->id;
    }
    store.readDrillsBetween(fromMsOf(first), toMsOf(last), childId, [&](int pupilNumber, const records::StoredDrill &stored) {
        const ClassDrill drill{pupilNumber, stored.result, stored.result.paper};
        const QDate day = localDay(drill);
        // A drill from the window's margin answers true without reaching take, so that reading
        // goes on past it; for the others take's own answer is passed back.
        return day < first || day > last || take(drill);
    });
}

qint64 HeldDays::merge(records::ClassSnapshot &snapshot, const QHash<qint64, QList<records::StoredDrill>> &newer,
                       qint64 fromMs, qint64 toMs, qint64 newest)
{
    for (auto child = newer.cbegin(); child != newer.cend(); ++child) {
        // Makes an empty entry for a child the snapshot has no drills of yet; it is removed again
        // below if nothing was merged into it.
        QList<records::StoredDrill> &held = snapshot.drills[child.key()];
        bool added = false;
        for (const records::StoredDrill &drill : child.value()) {
            // Raised before the range is checked, so that drills of other days move the mark on
            // too and are not read again for ever.
            newest = std::max(newest, drill.id);
            const qint64 endMs = drill.result.finishedAt.toMSecsSinceEpoch();
            if (endMs < fromMs || endMs > toMs)
                continue;
            // Drills already held are expected here, since each read goes back over a margin of
            // ids; without this they would count twice.
            if (std::any_of(held.cbegin(), held.cend(), [&](const records::StoredDrill &h) { return h.id == drill.id; }))
                continue;
            held.append(drill);
            added = true;
        }
        if (added)
            std::stable_sort(held.begin(), held.end(), [](const records::StoredDrill &a, const records::StoredDrill &b) {
                const qint64 aMs = a.result.finishedAt.toMSecsSinceEpoch(), bMs = b.result.finishedAt.toMSecsSinceEpoch();
                return aMs != bMs ? aMs < bMs : a.id < b.id;
            });
        if (held.isEmpty())
            snapshot.drills.remove(child.key());
    }
    return newest;
}

QList<ClassDrill> HeldDays::drills(records::ClassStore &store, QDate first, QDate last)
{
    // Held days are reused for exactly the same first and last day; a shorter range inside them is
    // still read whole.
    if (!m_held || m_held->first != first || m_held->last != last) {
        m_held.reset(); // a failure below leaves nothing half read
        Held held{first, last, snapshotOfDays(store, first, last), 0};
        for (const QList<records::StoredDrill> &childs : std::as_const(held.snapshot.drills))
            for (const records::StoredDrill &drill : childs)
                held.seenUpTo = std::max(held.seenUpTo, drill.id);
        m_held = std::move(held);
    } else {
        // With 5000 as the newest id seen, drills after 4000 are read; with 300, those after 0.
        const auto newer = store.drillsAfter(std::max<qint64>(0, m_held->seenUpTo - IdsReadAgain));
        // The merge works on a copy, so that a failure while reading the children leaves the held
        // snapshot and its mark as they were.
        records::ClassSnapshot snapshot = m_held->snapshot;
        snapshot.children = store.children(); // a child renamed, numbered or gone
        m_held->seenUpTo = merge(snapshot, newer, fromMsOf(first), toMsOf(last), m_held->seenUpTo);
        m_held->snapshot = std::move(snapshot);
    }
    return drillsOf(m_held->snapshot, first, last);
}

} // namespace class_records
