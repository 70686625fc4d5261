// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet.h"

#include "drill/mode_names.h"
#include "drill/random_source.h"

#include <stdexcept>

namespace sheets {

QString SheetTitle(int operationIndex, int levelIndex)
{
    return QUtf8StringView(drill::OperationName(operationIndex)).toString() + u' '
        + QUtf8StringView(drill::LevelName(levelIndex)).toString();
}

Sheet DrawSheet(int operationIndex, int levelIndex, std::uint32_t seed)
{
    if (operationIndex < 0 || operationIndex >= int(drill::OperationNames.size()) || levelIndex < 0
        || levelIndex >= int(drill::LevelNames.size()))
        throw std::invalid_argument("no such operation and level");
    Sheet sheet;
    sheet.operationIndex = operationIndex;
    sheet.levelIndex = levelIndex;
    sheet.seed = seed;
    drill::ResetState(sheet.problem);
    drill::RandomSource random{seed};
    // Every operation and level of the window's choices is a mode the drill knows.
    sheet.texts = drill::DrawProblem(sheet.problem, random, operationIndex, levelIndex).value();
    return sheet;
}

} // namespace sheets
