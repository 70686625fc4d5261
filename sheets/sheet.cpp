// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet.h"

#include "drill/mode_names.h"
#include "drill/random_source.h"

#include <stdexcept>

namespace sheets {

QString OperationName(int operationIndex)
{
    return QUtf8StringView(drill::OperationNames.at(std::size_t(operationIndex))).toString();
}

QString LevelName(int levelIndex) { return QUtf8StringView(drill::LevelNames.at(std::size_t(levelIndex))).toString(); }

QString SheetTitle(int operationIndex, int levelIndex)
{
    return OperationName(operationIndex) + u' ' + LevelName(levelIndex);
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
