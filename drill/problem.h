// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drawing a new problem: the row and column numbers and the hundred expected results of a mode.

#include "drill/drill_state.h"
#include "drill/random_source.h"

#include <array>
#include <optional>
#include <string>

namespace drill {

// What the start command shows of a drawn problem.
struct ProblemTexts {
    std::string cornerSign; // "＋", "－" or empty
    std::string hint;       // "左＋上", "左－上" or "左×上"
};

// Lays the values, in their order, into random free (negative) slots of the array. Values for
// which no free slot is left are not placed.
void PlaceInFreeSlots(RandomSource &source, IntArray<HeaderCount> &slots,
                      const std::array<std::int32_t, HeaderCount> &values);

// A mode code packs the operation's index (0 たし算, 1 ひき算, 2 九九) in its tens and the level's
// (0 やさしい, 1 むずかしい) in its units.
constexpr std::int32_t ModeCode(int operationIndex, int levelIndex) { return operationIndex * 10 + levelIndex; }
constexpr int OperationOfMode(std::int32_t drillMode) { return drillMode / 10; }
constexpr int LevelOfMode(std::int32_t drillMode) { return drillMode % 10; }

// Stores DrillMode = ModeCode(operationIndex, levelIndex) and, for a known mode, draws the problem.
// Every slot of RowNums and ColNums must be free (ResetState sees to it).
// Returns nothing when the mode code is not a known one; the record then keeps all but DrillMode.
std::optional<ProblemTexts> DrawProblem(DrillState &state, RandomSource &source,
                                        int operationIndex, int levelIndex);

// The sign of the mode's operation as the problems read: "＋", "－" or "×" (the corner cell leaves
// the times table's sign out). Empty for a mode code that is not a known one.
std::string OperationSign(std::int32_t drillMode);
// The same sign by the operation's index; empty for an index that is not a known one.
std::string SignOfOperation(int operationIndex);

} // namespace drill
