// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A roster import's plan as the teacher reads it, the same in the window and on the command line.

#include "class_records/roster.h"
#include "class_store/roster_plan.h"

namespace class_records {

// "3 ばん たなか ゆい → たなか ゆいな（ドリル 12 かい は たなか ゆいな さんの きろくに なります）"
QString renameText(const records::RosterRename &rename);
// "めいぼを よみこみました: 30 にん（あたらしく 2 にん、なまえを かえた 1 にん、ばんごうが かわった 3 にん）"
QString importedText(const records::RosterPlan &plan, qsizetype pupils);
// A roster refused whole, its bad line named.
QString rosterRefusedText(const RosterError &error);
// The question before renames are made, its answers "なまえを かえる" and "やめる", led by what
// happened when the class changed while the teacher was being asked; and what is told when the
// teacher stops there.
QString renameQuestionText(const QList<records::RosterRename> &renames, bool changedMeanwhile = false);
QString renamesDeclinedText();

} // namespace class_records
