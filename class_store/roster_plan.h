// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a roster's import does to the class, worked out before anything changes. A rename hands
// a child's drills, settings and reports to the new name: a spelling fix, or another child given
// that number. Only the teacher can tell which, so a rename is made only when the teacher allows it.

#include <QList>
#include <QString>

namespace records {

struct RosterRename {
    int number = 0; // 出席番号, which the child keeps
    QString oldName;
    QString newName;
    qint64 drills = 0; // the child's drills, which go with the new name
    bool operator==(const RosterRename &) const = default;
};

struct RosterPlan {
    int added = 0;    // new children
    int numbered = 0; // children found by name that get a number, or another one
    QList<RosterRename> renamed; // in 出席番号 order
    bool imported = false; // false: there were renames not allowed, and nothing changed
    // The class was changed after the plan shown was made (another teacher's import): the plan is
    // the new one, nothing changed, and the teacher is asked again.
    bool changedMeanwhile = false;
    bool operator==(const RosterPlan &) const = default;
};

// Whether the plan made now does what the one the teacher was shown said: the same renames (of
// the same children to the same names), as many added and given a number. Drills filed meanwhile
// change nothing that was asked.
inline bool samePlan(const RosterPlan &shown, const RosterPlan &now)
{
    if (shown.added != now.added || shown.numbered != now.numbered || shown.renamed.size() != now.renamed.size())
        return false;
    for (qsizetype i = 0; i < shown.renamed.size(); ++i) {
        const RosterRename &a = shown.renamed[i], &b = now.renamed[i];
        if (a.number != b.number || a.oldName != b.oldName || a.newName != b.newName)
            return false;
    }
    return true;
}

} // namespace records
