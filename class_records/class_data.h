// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the teacher's window reads and changes its class: the class store on a server, or
// anything else that keeps a roster and the children's drills. Each call may throw a
// PlatformError or another std::exception when the class cannot be reached; the window shows it.

#include "class_records/class_drill.h"
#include "class_records/roster.h"

#include <QDate>

#include <optional>

namespace class_records {

class ClassData {
public:
    virtual ~ClassData() = default;

    virtual QList<Pupil> roster() = 0;
    // Every child's drills, in every mode, that ended on the local days first to last.
    virtual QList<ClassDrill> drills(QDate first, QDate last) = 0;
    // Takes a roster in whole: a number already there takes the new name, a new one is added, and
    // nobody is removed (a child's drills stay).
    virtual void importRoster(const QList<Pupil> &pupils) = 0;
    // Starts a drill of the mode in every child's window at once: on the sheet given, or without
    // one on the sheet each child's own choice draws.
    virtual void startForEveryone(Mode mode, std::optional<quint32> sheet) = 0;
};

} // namespace class_records
