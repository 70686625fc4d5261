// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one record of all drill data, and the two operations that put it into a known state.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace drill {

// A fixed array of signed 32-bit integers numbered from 1, like the cells and headers it mirrors.
template <std::size_t N>
struct IntArray {
    std::array<std::int32_t, N> items{};

    std::int32_t &operator[](int i)
    {
        assert(i >= 1 && i <= int(N));
        return items[std::size_t(i - 1)];
    }
    std::int32_t operator[](int i) const
    {
        assert(i >= 1 && i <= int(N));
        return items[std::size_t(i - 1)];
    }
    static constexpr int size() { return int(N); }
    bool operator==(const IntArray &) const = default;
};

// Cell-state codes.
inline constexpr std::int32_t Untried = -1;
inline constexpr std::int32_t Missed = 0;
inline constexpr std::int32_t RightLater = 1;
inline constexpr std::int32_t RightFirst = 2;

inline constexpr int HeaderCount = 10;
inline constexpr int CellCount = 100;

// Cell k (1 to 100) runs along the rows: its row and column, each from 1 to 10.
constexpr int RowOfCell(int k) { return (k - 1) / HeaderCount + 1; }
constexpr int ColumnOfCell(int k) { return (k - 1) % HeaderCount + 1; }

// All zero when constructed, as the record is at program load.
struct DrillState {
    IntArray<HeaderCount> RowNums;
    IntArray<HeaderCount> ColNums;
    IntArray<CellCount> Answers;
    IntArray<CellCount> CellState;
    std::int32_t DrillMode = 0;
    std::int32_t CorrectCount = 0;
    std::int32_t GoalCount = 0;
    std::int32_t Score = 0;
    std::int32_t InputValue = 0;
    std::int32_t CurrentCell = 0;
    std::int32_t FinishedFlag = 0;
    std::int32_t ResultFlag = 0;
    std::int32_t RowMark = 0;
    std::int32_t ColMark = 0;

    bool operator==(const DrillState &) const = default;
};

// At window creation: the Ready phase.
void InitState(DrillState &state);
// At every start: every slot free, every cell Untried, counters unset.
void ResetState(DrillState &state);

} // namespace drill
