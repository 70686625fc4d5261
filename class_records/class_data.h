// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the teacher's window reads and changes its class: the class store on a server, or
// anything else that keeps a roster and the children's drills. Each call may throw a
// ClassUnavailable, a PlatformError or another std::exception when the class cannot be reached;
// the window shows it.

#include "class_records/class_drill.h"
#include "class_records/roster.h"
#include "errors/platform_error.h"
#include "class_store/roster_plan.h"

#include <QDate>
#include <QSet>

#include <functional>
#include <optional>

namespace class_records {

// The class could not be read or changed: the message is a short line for a screen, naming no
// server (a connection string is not for a screen); the server's own words are kept apart, for
// standard error.
class ClassUnavailable : public PlatformError {
public:
    ClassUnavailable(const QString &line, QString detail)
        : PlatformError(line.toStdString()), m_detail(std::move(detail))
    {
    }
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

// A failure on one line, for standard error: a ClassUnavailable's line with the detail after it
// in parentheses, a PlatformError's message, or what() of any other.
QString problemLine(const std::exception &error);

class ClassData {
public:
    virtual ~ClassData() = default;

    virtual QList<Pupil> roster() = 0;
    // The 出席番号 of the children playing now: a drill started on a pupil's computer in the last
    // hour and not yet finished.
    virtual QSet<int> playingNow() = 0;
    // Every child's drills, in every mode, that ended on the local days first to last.
    virtual QList<ClassDrill> drills(QDate first, QDate last) = 0;
    // The roster's drills that ended on the local days first to last (of one child, when its
    // number is given), handed to `take` one at a time by 出席番号, each child's oldest first;
    // `take` returning false ends the read. This one reads them whole through drills(); a class
    // on a server hands them over as they come, so that a term's report or CSV holds one drill.
    virtual void forEachDrill(QDate first, QDate last, std::optional<int> number,
                              const std::function<bool(const ClassDrill &)> &take);
    // Takes a roster in whole, as ClassStore::importRoster does: a child is found by name, else by
    // number (renamed), else added; nobody is removed (a child's drills stay). Returns the plan;
    // with renames in it and `renames` false, nothing changes. With the plan the teacher was
    // shown, only that one is carried out (see records::samePlan).
    virtual records::RosterPlan importRoster(const QList<Pupil> &pupils, bool renames,
                                             const std::optional<records::RosterPlan> &shown) = 0;
    // Starts a drill of the mode in every child's window at once: on the sheet given, or without
    // one on the sheet each child's own choice draws.
    virtual void startForEveryone(Mode mode, std::optional<quint32> sheet) = 0;
};

// The class's forEachDrill of those days (and child) as a stream to read, and read again.
ClassDrillStream drillStream(ClassData &data, QDate first, QDate last, std::optional<int> number = std::nullopt);

} // namespace class_records
