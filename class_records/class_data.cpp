// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_data.h"

#include <algorithm>

namespace class_records {

// Holds what any ClassData can share: the wording of a failure, and reading drills one at a time
// on top of the whole-list calls drills() and roster(). drillStream wraps forEachDrill, so an
// override of it serves the stream as well.
QString problemLine(const std::exception &error)
{
    QString line;
    if (const auto *platform = dynamic_cast<const PlatformError *>(&error))
        line = QString::fromStdString(platform->message());
    else
        line = QString::fromUtf8(error.what());
    // A ClassUnavailable is a PlatformError too, so its short line is already in place and only
    // the detail is added.
    const auto *unavailable = dynamic_cast<const ClassUnavailable *>(&error);
    if (unavailable && !unavailable->detail().isEmpty())
        line += QStringLiteral(" (%1)").arg(unavailable->detail());
    return line.simplified();
}

void ClassData::forEachDrill(QDate first, QDate last, std::optional<int> number,
                             const std::function<bool(const ClassDrill &)> &take)
{
    QList<ClassDrill> found = drills(first, last);
    std::stable_sort(found.begin(), found.end(), [](const ClassDrill &a, const ClassDrill &b) {
        // By number, then by finishing time: the sort callers of the stream count on.
        return a.pupilNumber != b.pupilNumber ? a.pupilNumber < b.pupilNumber : a.result.finishedAt < b.result.finishedAt;
    });
    const QList<Pupil> pupils = roster();
    for (const ClassDrill &drill : std::as_const(found)) {
        const bool onRoster = std::any_of(pupils.cbegin(), pupils.cend(), [&](const Pupil &p) { return p.number == drill.pupilNumber; });
        // The tests come before take(), so a drill that is filtered out can't end the read.
        if (onRoster && (!number || *number == drill.pupilNumber) && !take(drill))
            return;
    }
}

ClassDrillStream drillStream(ClassData &data, QDate first, QDate last, std::optional<int> number)
{
    // The data is held by reference and must outlive the stream; each call of the stream reads the
    // class anew.
    return [&data, first, last, number](const std::function<bool(const ClassDrill &)> &take) {
        data.forEachDrill(first, last, number, take);
    };
}

} // namespace class_records
