// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/drill_commands.h"

#include "drill/check_answer.h"
#include "drill/parse_integer.h"
#include "drill/problem.h"

#include <string>

using namespace drill;

// Runs a drill from its start to its end screen, keeping the state and the view in step. A start
// must reset the state before drawing, because the draw fills only slots holding a negative
// number, and must seed before it, because the seed fixes the problem. Each Enter is then judged
// by CheckAnswer, whose flags decide whether to stay, move on or end.
void StartDrill(DrillState &state, RandomSource &random, DrillView &view, int operationIndex, int levelIndex)
{
    ResetState(state);
    view.SetStatusText(ReadyText);
    view.SetScoreText("");
    SeedRandomForStart(random);
    if (const auto texts = DrawProblem(state, random, operationIndex, levelIndex)) {
        view.SetCornerText(texts->cornerSign);
        view.SetStatusText(texts->hint);
    }
    for (int c = 1; c <= HeaderCount; ++c)
        view.SetColumnHeaderText(c, std::to_string(state.ColNums[c]));
    for (int r = 1; r <= HeaderCount; ++r)
        view.SetRowHeaderText(r, std::to_string(state.RowNums[r]));
    for (int r = 1; r <= HeaderCount; ++r)
        view.SetRowHeaderColour(r, White);
    for (int c = 1; c <= HeaderCount; ++c)
        view.SetColumnHeaderColour(c, White);
    view.SetColumnHeaderColour(1, SkyBlue);
    view.SetRowHeaderColour(1, SkyBlue);
    view.SetCellColour(1, MoneyGreen);
    for (int k = 2; k <= CellCount; ++k)
        view.SetCellColour(k, White);
    for (int k = 1; k <= CellCount; ++k)
        view.SetCellText(k, "");
    view.ShowPicture(StartPicture); // a failure leaves the marks and the focus as they were
    state.RowMark = 0;
    state.ColMark = 0;
    view.FocusCell(1);
}

namespace {

// The score counts cells right at the first try, so 100 right answers with 3 cells missed at first
// show 97.
void showEnd(const DrillState &state, DrillView &view)
{
    view.SetStatusText(FinishedText);
    view.SetScoreText(std::to_string(state.Score) + ScoreSuffix);
    view.ShowPicture(RewardPicture);
}

} // namespace

void EnterAnswer(DrillState &state, DrillView &view, int k)
{
    state.CurrentCell = k;
    const std::string text = view.GetCellText(k);
    // An empty cell throws here, before judging, so its state and the status line stay as they
    // were.
    state.InputValue = ParseInteger(text);
    CheckAnswer(state, view);
    // After a wrong answer the focus stays, so the same cell can be tried again.
    if (state.ResultFlag != 1)
        return;

    if (k == CellCount) {
        // The last cell moves nowhere; it only ends the drill, with the sound.
        if (state.FinishedFlag != 1)
            return;
        showEnd(state, view);
        view.SetCellColour(k, White);
        view.PlaySound(RewardSound);
        return;
    }

    // Cells can be answered in any order, so the hundredth right answer may fall before the last
    // cell; this end plays no sound.
    if (state.FinishedFlag == 1) {
        showEnd(state, view);
        return;
    }
    view.SetCellColour(k, White);
    view.FocusCell(k + 1);
    view.SetCellColour(k + 1, MoneyGreen);
}
