// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet.h"

#include "drill/mode_names.h"
#include "drill/random_source.h"

#include <stdexcept>

namespace sheets {

namespace {

QString qString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

} // namespace

QString OperationName(int operationIndex) { return qString(drill::OperationNames.at(std::size_t(operationIndex))); }
QString LevelName(int levelIndex) { return qString(drill::LevelNames.at(std::size_t(levelIndex))); }

Sheet DrawSheet(int operationIndex, int levelIndex, std::uint32_t seed)
{
    if (operationIndex < 0 || operationIndex > 2 || levelIndex < 0 || levelIndex > 1)
        throw std::invalid_argument("no such operation and level");
    Sheet sheet;
    sheet.operationIndex = operationIndex;
    sheet.levelIndex = levelIndex;
    sheet.seed = seed;
    drill::ResetState(sheet.problem);
    drill::RandomSource random{seed};
    const auto texts = drill::DrawProblem(sheet.problem, random, operationIndex, levelIndex);
    if (!texts)
        throw std::invalid_argument("no such operation and level");
    sheet.texts = *texts;
    return sheet;
}

} // namespace sheets
