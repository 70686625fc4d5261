// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class table's numbers: for each child on the roster, for one mode and one week (Monday to
// Sunday, local dates), the drills that week, the last time and its first-try score, the best
// time, and how the best compares with the week before. Paper drills count like any other and are marked as such.

#include "class_records/class_drill.h"
#include "class_records/roster.h"

#include <QDate>

#include <optional>

namespace class_records {

// The Monday of the day's week.
QDate weekStart(QDate day);

struct WeekTime {
    qint64 ms = 0;
    bool onPaper = false;
    bool operator==(const WeekTime &) const = default;
};

struct WeekRow {
    Pupil pupil;
    int drills = 0;      // that week, paper ones included
    int paperDrills = 0;
    std::optional<WeekTime> last; // the latest drill of the week
    std::optional<int> lastScore; // its first-try score
    std::optional<WeekTime> best; // the fastest; of equal times, the first
    std::optional<qint64> previousBestMs; // the week before's best
    // The best against the week before's: negative when faster. Only when both weeks have one.
    std::optional<qint64> changeMs;
};

// One row per child on the roster, by 出席番号 and in no other order; drills of numbers not on
// the roster are left out.
QList<WeekRow> weekTable(const QList<Pupil> &roster, const QList<ClassDrill> &drills, Mode mode, QDate dayInWeek);

} // namespace class_records
