// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Judging one entered answer: InputValue for the cell CurrentCell.

#include "drill/drill_state.h"
#include "drill/drill_view.h"

namespace drill {

inline constexpr const char *AlreadyAnsweredText = "こたえずみ";
inline constexpr const char *RightText = "せいかい";
inline constexpr const char *WrongText = "ちがいます";

// Updates the cell, the counters, the score and the end flag, writes the verdict to the
// status line and moves the header highlight. The caller reads ResultFlag and FinishedFlag.
void CheckAnswer(DrillState &state, DrillView &view);

} // namespace drill
