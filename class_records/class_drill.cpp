// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_records/class_drill.h"

#include "drill/mode_names.h"

namespace class_records {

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

QDate localDay(const ClassDrill &drill) { return drill.result.finishedAt.toLocalTime().date(); }

} // namespace class_records
