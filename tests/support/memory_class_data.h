// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A class kept in memory, for the teacher's window's tests: what it was asked to do is kept, and
// it can be told to fail as a class store out of reach would.

#include "class_records/class_data.h"

#include <algorithm>

class MemoryClassData : public class_records::ClassData {
public:
    struct Start {
        class_records::Mode mode;
        std::optional<quint32> sheet;
    };

    QList<class_records::Pupil> pupils;
    QList<class_records::ClassDrill> allDrills;
    QList<Start> starts;
    QSet<int> playing; // by 出席番号
    int imports = 0;
    int reads = 0; // of the drills
    bool unreachable = false;

    QList<class_records::Pupil> roster() override
    {
        failIfUnreachable();
        return pupils;
    }
    QSet<int> playingNow() override
    {
        failIfUnreachable();
        return playing;
    }
    QList<class_records::ClassDrill> drills(QDate first, QDate last) override
    {
        ++reads;
        failIfUnreachable();
        QList<class_records::ClassDrill> found;
        for (const auto &drill : allDrills)
            if (class_records::localDay(drill) >= first && class_records::localDay(drill) <= last)
                found << drill;
        return found;
    }
    // Found by number only (drills here carry the number, not a child): a number there with
    // another name is a rename, carrying the drills of that number.
    records::RosterPlan importRoster(const QList<class_records::Pupil> &imported, bool renames) override
    {
        failIfUnreachable();
        records::RosterPlan plan;
        for (const auto &pupil : imported) {
            const auto known = std::find_if(pupils.cbegin(), pupils.cend(),
                                            [&](const auto &p) { return p.number == pupil.number; });
            if (known == pupils.cend())
                ++plan.added;
            else if (known->name != pupil.name)
                plan.renamed << records::RosterRename{pupil.number, known->name, pupil.name, drillsOf(pupil.number)};
        }
        plan.imported = renames || plan.renamed.isEmpty();
        if (!plan.imported)
            return plan;
        ++imports;
        for (const auto &pupil : imported) {
            const auto known = std::find_if(pupils.begin(), pupils.end(),
                                            [&](const auto &p) { return p.number == pupil.number; });
            if (known != pupils.end())
                known->name = pupil.name;
            else
                pupils << pupil;
        }
        return plan;
    }
    void startForEveryone(class_records::Mode mode, std::optional<quint32> sheet) override
    {
        failIfUnreachable();
        starts << Start{mode, sheet};
    }

private:
    qint64 drillsOf(int number) const
    {
        return std::count_if(allDrills.cbegin(), allDrills.cend(),
                             [&](const auto &drill) { return drill.pupilNumber == number; });
    }
    void failIfUnreachable() const
    {
        if (unreachable) // as ServerClassData says it, with words of libpq's kind apart
            throw class_records::ClassUnavailable(QStringLiteral("クラスの サーバーに つながりません"),
                                                  QStringLiteral("connection to server at \"server.school\" failed: "
                                                                 "the class's server cannot be reached"));
    }
};
