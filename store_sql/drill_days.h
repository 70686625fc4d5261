// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A drill's local day as SQL works it out from its columns, and which drill is a day's best:
// the rules every query of the days and the family's index of them share.

#include "records/chart_data.h"

#include <QDateTime>
#include <QString>

namespace records {

// The drill's instant moved by its own UTC offset, as a day number shifted so that every date of
// the years 1 to 9999 gives a positive number, which integer division rounds down (in SQLite and
// PostgreSQL alike). Inline, so that it is made before the statements built from it.
inline constexpr qint64 MsPerDay = 86'400'000;
inline constexpr qint64 DayShift = 3'000'000;
inline const QString LocalDaySql = QStringLiteral("((finished_at_ms + utc_offset_s * 1000 + %1) / %2)")
                                       .arg(DayShift * MsPerDay).arg(MsPerDay);

// A day's best drill comes first in this order: the fastest, the better score among equal times,
// the first filed among equal both.
inline const QString DayBestOrder = QStringLiteral("duration_ms, score DESC, id");

// The date of a day number of LocalDaySql, within the years 1 to 9999.
QDate dateOfDayNumber(qint64 dayNumber);
// The same day for a drill about to be filed, as the SQL will find it.
QDate localDayOf(const QDateTime &when);
// Whether `drill` takes the place of `best` as its day's best (its id being the later).
bool beatsDayBest(const DayBest &drill, const DayBest &best);

} // namespace records
