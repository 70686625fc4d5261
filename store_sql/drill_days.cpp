// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/drill_days.h"

#include "store_sql/drill_rows.h"

#include <algorithm>

namespace records {

namespace {

// Turns instants and shifted day numbers into dates and ranks two drills of a day. localDayOf
// repeats the arithmetic of LocalDaySql, so the two must change together, or a drill is filed
// under another day than the queries find.
constexpr qint64 JulianDayOfEpoch = 2'440'588; // 1970-01-01

} // namespace

QDate dateOfDayNumber(qint64 dayNumber)
{
    const qint64 firstDay = FirstMs / MsPerDay, lastDay = LastMs / MsPerDay;
    // Day number 3000000 is 1970-01-01.
    return QDate::fromJulianDay(std::clamp(dayNumber - DayShift, firstDay, lastDay) + JulianDayOfEpoch);
}

QDate localDayOf(const QDateTime &when)
{
    // The shift keeps the sum positive, as C++ division rounds towards zero: 1 ms before the epoch
    // at UTC gives 2999999, the day before.
    return dateOfDayNumber((when.toMSecsSinceEpoch() + qint64(when.offsetFromUtc()) * 1000 + DayShift * MsPerDay)
                           / MsPerDay);
}

bool beatsDayBest(const DayBest &drill, const DayBest &best)
{
    // Equal in both, the earlier drill stays.
    return drill.bestMs < best.bestMs || (drill.bestMs == best.bestMs && drill.score > best.score);
}

} // namespace records
