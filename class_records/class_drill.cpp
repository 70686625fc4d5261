// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_drill.h"

#include "drill/mode_names.h"

#include <algorithm>

namespace class_records {

// Lists the modes in a fixed order, and finds the most played one by counting a stream of drills
// against that list. The list overload feeds its drills through the same counting.
QList<Mode> allModes()
{
    QList<Mode> modes;
    for (int operation = 0; operation < int(drill::OperationNames.size()); ++operation)
        for (int level = 0; level < int(drill::LevelNames.size()); ++level)
            modes << Mode{operation, level};
    return modes;
}

QString modeName(Mode mode)
{
    return records::operationName(mode.operation) + u' ' + records::levelName(mode.level);
}

Mode mostPlayedMode(const QList<ClassDrill> &drills)
{
    return mostPlayedMode([&](const std::function<bool(const ClassDrill &)> &take) {
        // The answer of take can be ignored here, since the counting below returns true for each
        // drill.
        for (const ClassDrill &drill : drills)
            take(drill);
    });
}

Mode mostPlayedMode(const ClassDrillStream &drills)
{
    const QList<Mode> modes = allModes();
    // Runs parallel to modes: counts of 0, 2, 2, 0 give index 1.
    QList<int> counts(modes.size(), 0);
    drills([&](const ClassDrill &drill) {
        // A mode outside allModes() has index -1 and isn't counted.
        if (const qsizetype index = modes.indexOf(drill.mode()); index >= 0)
            ++counts[index];
        return true;
    });
    // max_element keeps the first of equal counts.
    return modes[std::max_element(counts.cbegin(), counts.cend()) - counts.cbegin()];
}

// A drill finished at 23:30 UTC counts for the next day on a computer at UTC+9.
QDate localDay(const ClassDrill &drill) { return drill.result.finishedAt.toLocalTime().date(); }

} // namespace class_records
