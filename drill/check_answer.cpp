// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/check_answer.h"

namespace drill {

namespace {

// The highlight follows the cell after the one last answered right, but only when the column
// (or row) of that cell differs from the stored mark, not from what the headers show.
void moveColumnHighlight(DrillState &state, DrillView &view, int k)
{
    const int b = k % 10; // 0 in grid column 10
    if (b == state.ColMark)
        return;
    state.ColMark = b;
    const int white = b == 0 ? 10 : b;
    const int skyBlue = b == 0 ? 1 : b + 1;
    view.SetColumnHeaderColour(white, White);
    view.SetColumnHeaderColour(skyBlue, SkyBlue);
}

void moveRowHighlight(DrillState &state, DrillView &view, int k)
{
    const int t = k / 10; // 0 for cells 1 to 9, 10 for cell 100
    if (t == state.RowMark)
        return;
    state.RowMark = t;
    if (t == 0 || t == 10)
        return;
    view.SetRowHeaderColour(t, White);
    view.SetRowHeaderColour(t + 1, SkyBlue);
}

} // namespace

void CheckAnswer(DrillState &state, DrillView &view)
{
    const int k = state.CurrentCell;
    view.SetStatusText("");

    if (state.CellState[k] > 0) {
        view.SetStatusText(AlreadyAnsweredText);
        return;
    }

    if (state.Answers[k] != state.InputValue) {
        state.ResultFlag = -1;
        state.CellState[k] = Missed;
        view.SetStatusText(WrongText);
        return;
    }

    state.CorrectCount += 1;
    state.ResultFlag = 1;
    if (state.CellState[k] == Untried) {
        state.Score += 1;
        state.CellState[k] = RightFirst;
    } else {
        state.CellState[k] = RightLater;
    }
    if (state.CorrectCount == state.GoalCount)
        state.FinishedFlag = 1;
    view.SetStatusText(RightText);
    moveColumnHighlight(state, view, k);
    moveRowHighlight(state, view, k);
}

} // namespace drill
