// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One drill of a class as the teacher's window sees it: whose (by 出席番号), the drill itself,
// and whether it was done on a printed sheet and its time typed in afterwards.

#include "records/drill_result.h"

#include <functional>

namespace class_records {

// An operation and a level, as the drill window offers them.
struct Mode {
    int operation = 0;
    int level = 0;
    bool operator==(const Mode &) const = default;
};

struct ClassDrill {
    int pupilNumber = 0;
    records::DrillResult result;
    bool onPaper = false;

    Mode mode() const { return {result.operation, result.level}; }
};

// A class's drills as they are read, by 出席番号, each child's oldest first: each handed to
// `take`, until it returns false (ClassData::forEachDrill and the like).
using ClassDrillStream = std::function<void(const std::function<bool(const ClassDrill &)> &take)>;

// The mark beside a time or a count that comes from paper drills, wherever one is shown.
inline QString paperMark() { return QStringLiteral("プリント"); }

// The modes in the drill window's order: each operation easy, then hard.
QList<Mode> allModes();
QString modeName(Mode mode); // "たし算 やさしい"

// The mode with the most drills; of equal counts the first in allModes() order, and the first
// mode when there are none.
Mode mostPlayedMode(const QList<ClassDrill> &drills);
Mode mostPlayedMode(const ClassDrillStream &drills); // counted as they come

// The day a drill counts for: its date in the computer's own time zone, whatever offset its
// clock had.
QDate localDay(const ClassDrill &drill);

} // namespace class_records
