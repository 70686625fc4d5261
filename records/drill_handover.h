// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drills read whole handed over one at a time, as Store::readDrills hands them: for the stores
// that hold them in memory before handing them over.

#include "records/store.h"

#include <functional>

namespace records {

// The child's drills under its name, in their order.
QList<NamedDrill> namedDrills(const QString &name, const QList<StoredDrill> &drills);
// Hands the drills to `take` in order until it returns false; returns whether every drill was taken.
bool handOver(const QList<NamedDrill> &drills, const std::function<bool(const NamedDrill &)> &take);

} // namespace records
