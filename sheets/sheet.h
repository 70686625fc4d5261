// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A printable sheet: the problem that the drill window draws for an operation and level when its
// random source starts from a given seed, so that a seed names one sheet for good.

#include "drill/drill_state.h"
#include "drill/problem.h"

#include <QString>

#include <cstdint>

namespace sheets {

struct Sheet {
    int operationIndex = 0; // 0 たし算, 1 ひき算, 2 九九
    int levelIndex = 0;     // 0 やさしい, 1 むずかしい
    std::uint32_t seed = 0;
    drill::DrillState problem; // RowNums, ColNums and Answers as the drill draws them
    drill::ProblemTexts texts; // the corner sign and the hint
};

// What to print: count sheets from firstSeed on (sheet i from firstSeed + i - 1, modulo 2^32),
// each followed by its answer key when answerKeys is set.
struct SheetRequest {
    int operationIndex = 0;
    int levelIndex = 0;
    std::uint32_t firstSeed = 0;
    int count = 1;
    bool answerKeys = false;
};

// The title of a sheet's document: "たし算 やさしい".
QString SheetTitle(int operationIndex, int levelIndex);

// Draws through the drill's own ResetState and DrawProblem. Throws std::invalid_argument for an
// operation or level outside the window's choices.
Sheet DrawSheet(int operationIndex, int levelIndex, std::uint32_t seed);

} // namespace sheets
