// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class on its server as the class table reads it: the children with a 出席番号 as the
// roster (children without one are left out), who of them is playing, and their drills by day.

#include "class_records/class_drill.h"
#include "class_records/roster.h"
#include "records/class_snapshot.h"
#include "records/class_store.h"

#include <QDate>
#include <QSet>

namespace class_records {

QList<Pupil> rosterOf(const QList<records::Child> &children); // by 出席番号
QSet<int> playingNumbers(const QList<records::Child> &children, const QList<qint64> &playingIds);
// The drills that ended on the local days first to last.
QList<ClassDrill> drillsOf(const records::ClassSnapshot &snapshot, QDate first, QDate last);
// The children and the drills that may have ended on the local days first to last, read through
// the drills' end (a day on any computer's clock lies within 18 hours of the same day in UTC):
// what drillsOf picks those days' drills from, whatever the class's past. Throws StoreError.
records::ClassSnapshot snapshotOfDays(records::ClassStore &store, QDate first, QDate last);

} // namespace class_records
