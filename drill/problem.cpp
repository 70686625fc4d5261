// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/problem.h"

#include <algorithm>

namespace drill {

namespace {

enum class Operation { Add, Subtract, Multiply };

struct Mode {
    std::int32_t code;
    Operation operation;
    std::int32_t firstRowNumber; // the rows are this and the nine numbers after it
    bool randomColumns;          // ten independent draws from 0 to 20 instead of 0 to 9 once each
};

constexpr std::array<Mode, 6> Modes{{
    {0, Operation::Add, 0, false},
    {1, Operation::Add, 10, false},
    {10, Operation::Subtract, 10, false},
    {11, Operation::Subtract, 20, true},
    {20, Operation::Multiply, 0, false},
    {21, Operation::Multiply, 0, false},
}};

const Mode *findMode(std::int32_t code)
{
    for (const Mode &mode : Modes)
        if (mode.code == code)
            return &mode;
    return nullptr;
}

std::array<std::int32_t, HeaderCount> run(std::int32_t first)
{
    std::array<std::int32_t, HeaderCount> values{};
    for (int i = 0; i < HeaderCount; ++i)
        values[std::size_t(i)] = first + i;
    return values;
}

std::int32_t apply(Operation operation, std::int32_t left, std::int32_t top)
{
    switch (operation) {
    case Operation::Add: return left + top;
    case Operation::Subtract: return left - top;
    case Operation::Multiply: return left * top;
    }
    return 0;
}

std::string signOf(Operation operation)
{
    switch (operation) {
    case Operation::Add: return "＋";
    case Operation::Subtract: return "－";
    case Operation::Multiply: return "×";
    }
    return {};
}

ProblemTexts textsOf(Operation operation)
{
    // The corner shows no sign for the times table; the hint always does.
    const std::string sign = signOf(operation);
    return {operation == Operation::Multiply ? std::string() : sign, "左" + sign + "上"};
}

} // namespace

void PlaceInFreeSlots(RandomSource &source, IntArray<HeaderCount> &slots,
                      const std::array<std::int32_t, HeaderCount> &values)
{
    for (std::int32_t value : values) {
        // The draws below end only at a free slot: with none left, the rest stays unplaced.
        if (std::none_of(slots.items.begin(), slots.items.end(), [](std::int32_t v) { return v < 0; }))
            return;
        for (;;) {
            const int slot = RandomBelow(source, HeaderCount) + 1;
            if (slots[slot] < 0) {
                slots[slot] = value;
                break;
            }
        }
    }
}

std::optional<ProblemTexts> DrawProblem(DrillState &state, RandomSource &source,
                                        int operationIndex, int levelIndex)
{
    state.DrillMode = ModeCode(operationIndex, levelIndex);
    const Mode *mode = findMode(state.DrillMode);
    if (!mode)
        return std::nullopt;

    // Columns first, then rows: the order of the draws fixes the problem a seed gives.
    std::array<std::int32_t, HeaderCount> columnValues = run(0);
    if (mode->randomColumns)
        for (std::int32_t &value : columnValues)
            value = RandomBelow(source, 21);
    PlaceInFreeSlots(source, state.ColNums, columnValues);
    PlaceInFreeSlots(source, state.RowNums, run(mode->firstRowNumber));

    state.CorrectCount = 0;
    state.GoalCount = 100;
    state.Score = 0;

    for (int r = 1; r <= HeaderCount; ++r)
        for (int c = 1; c <= HeaderCount; ++c)
            state.Answers[(r - 1) * HeaderCount + c] =
                apply(mode->operation, state.RowNums[r], state.ColNums[c]);

    return textsOf(mode->operation);
}

std::string OperationSign(std::int32_t drillMode)
{
    const Mode *mode = findMode(drillMode);
    return mode ? signOf(mode->operation) : std::string();
}

std::string SignOfOperation(int operationIndex)
{
    return OperationSign(ModeCode(operationIndex, 0)); // every operation has an easy level
}

} // namespace drill
