// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/drill_state.h"

namespace drill {

void InitState(DrillState &state)
{
    state.CorrectCount = -1;
    state.GoalCount = -1;
    state.ResultFlag = -1;
    state.InputValue = 0;
    state.CurrentCell = 0;
    state.FinishedFlag = -1;
}

void ResetState(DrillState &state)
{
    state.RowNums.items.fill(-1);
    state.ColNums.items.fill(-1);
    state.Answers.items.fill(-1);
    state.CellState.items.fill(Untried);
    state.CorrectCount = -1;
    state.GoalCount = -1;
    state.InputValue = 0;
    state.CurrentCell = 0;
    state.FinishedFlag = -1;
    state.ResultFlag = -1;
    // DrillMode, Score, RowMark and ColMark keep their values.
}

} // namespace drill
