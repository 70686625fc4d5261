// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_week.h"

#include <QHash>

#include <algorithm>

namespace class_records {

// Works out one week's table for one mode, with a row for each pupil given, whether or not they
// drilled. Drills may come in any order: each is matched to its row by number and placed by its
// local day's distance from the week's Monday. The change against the week before is taken once
// all drills are in.
QDate weekStart(QDate day) { return day.addDays(1 - day.dayOfWeek()); }

QList<WeekRow> weekTable(const QList<Pupil> &roster, const QList<ClassDrill> &drills, Mode mode, QDate dayInWeek)
{
    QList<Pupil> pupils = roster;
    std::stable_sort(pupils.begin(), pupils.end(),
                     [](const Pupil &a, const Pupil &b) { return a.number < b.number; });
    QList<WeekRow> rows;
    QHash<int, qsizetype> rowOfNumber;
    for (const Pupil &pupil : pupils) {
        // The size before the row is appended is that row's index. If a number comes twice, the
        // later row replaces the earlier one here and gets the drills.
        rowOfNumber.insert(pupil.number, rows.size());
        rows << WeekRow{pupil, 0, 0, {}, {}, {}, {}, {}};
    }

    const QDate monday = weekStart(dayInWeek);
    QHash<int, QDateTime> lastAt;
    for (const ClassDrill &drill : drills) {
        const auto row = rowOfNumber.constFind(drill.pupilNumber);
        if (row == rowOfNumber.cend() || drill.mode() != mode)
            continue;
        WeekRow &week = rows[*row];
        const qint64 ms = std::clamp<qint64>(drill.result.durationMs, 0, records::LongestDurationMs);
        // Monday gives 0 and Sunday 6; the Sunday before gives -1 and the Monday before -7. Those
        // from -7 to -1 count towards the previous best and nothing else.
        const qint64 daysIn = monday.daysTo(localDay(drill));
        if (daysIn >= -7 && daysIn < 0) {
            week.previousBestMs = std::min(week.previousBestMs.value_or(ms), ms);
            continue;
        }
        if (daysIn < 0 || daysIn >= 7)
            continue;
        ++week.drills;
        if (drill.onPaper)
            ++week.paperDrills;
        const WeekTime time{ms, drill.onPaper};
        if (!week.best || ms < week.best->ms)
            week.best = time;
        // The latest by the clock; of two at the same moment, the one given later.
        if (!week.last || drill.result.finishedAt >= lastAt.value(drill.pupilNumber)) {
            week.last = time;
            week.lastScore = drill.result.score;
            lastAt.insert(drill.pupilNumber, drill.result.finishedAt);
        }
    }
    // Done after the loop, since either best may fall until the last drill. A best of 58000 ms
    // after 61400 ms gives -3400, which is faster.
    for (WeekRow &week : rows)
        if (week.best && week.previousBestMs)
            week.changeMs = week.best->ms - *week.previousBestMs;
    return rows;
}

} // namespace class_records
