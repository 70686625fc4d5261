// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/drill_handover.h"

#include <algorithm>

namespace records {

// Pairs one child's drills with its name and offers such a list, drill by drill, to a callback
// that can end the walk.
QList<NamedDrill> namedDrills(const QString &name, const QList<StoredDrill> &drills)
{
    QList<NamedDrill> named;
    named.reserve(drills.size());
    for (const StoredDrill &drill : drills)
        named.append({name, drill});
    return named;
}

bool handOver(const QList<NamedDrill> &drills, const std::function<bool(const NamedDrill &)> &take)
{
    // all_of stops at the first false, and gives true for an empty list.
    return std::all_of(drills.begin(), drills.end(), take);
}

} // namespace records
