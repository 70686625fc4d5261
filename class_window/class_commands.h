// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's windowless commands (pelmora --class --import-roster / --report), over any
// ClassData. Each returns the program's exit status: 0 done, 1 the class could not be read or
// changed, or the file not written, 2 a roster file that cannot be taken (nothing is imported).

#include "class_records/class_data.h"

#include <QDate>
#include <QTextStream>

namespace class_window {

// Imports the roster file whole and tells how many children were added, renamed and given
// another number. A roster that renames a child is imported only with `renames` (--rename);
// without, it lists the renames, imports nothing and returns 2.
int importRosterCommand(class_records::ClassData &data, const QString &file, bool renames, QTextStream &out,
                        QTextStream &err);

// The reports for parents of the term of `today`: the whole class, a page per child in 出席番号
// order, each chart in the mode the class played most that term.
int classReportCommand(class_records::ClassData &data, const QString &file, QDate today, QTextStream &out,
                       QTextStream &err);

} // namespace class_window
