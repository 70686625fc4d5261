// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_store_view.h"

#include <algorithm>

namespace class_records {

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

records::ClassSnapshot snapshotOfDays(records::ClassStore &store, QDate first, QDate last)
{
    constexpr qint64 LargestOffsetMs = 18 * 3600 * 1000;
    return store.snapshotBetween(first.startOfDay(Qt::UTC).toMSecsSinceEpoch() - LargestOffsetMs,
                                 last.addDays(1).startOfDay(Qt::UTC).toMSecsSinceEpoch() + LargestOffsetMs);
}

} // namespace class_records
