// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The two drill commands of the window, written against the DrillView alone: the start button's
// command and the Enter key in an answer cell. Platform errors (a picture or sound that cannot be
// loaded, a text that is no integer) end the command where they occur.

#include "drill/drill_state.h"
#include "drill/drill_view.h"
#include "drill/random_source.h"

inline constexpr const char *ReadyText = "じゅんびOK?";
inline constexpr const char *FinishedText = "おしまい";
inline constexpr const char *ScoreSuffix = "てん";
inline constexpr const char *StartPicture = "mascot.bmp";
inline constexpr const char *RewardPicture = "maru1.bmp";
inline constexpr const char *RewardSound = "maru1.wav";
inline constexpr const char *HelpFile = "PELMORA.HLP";

// A new drill for the chosen operation (0 to 2) and level (0 or 1), drawn from the random
// source's sheet number when it has one, else from the clock.
void StartDrill(drill::DrillState &state, drill::RandomSource &random, drill::DrillView &view,
                int operationIndex, int levelIndex);

// Enter in answer cell k (1 to 100): judges the cell's text and moves on or ends the drill.
void EnterAnswer(drill::DrillState &state, drill::DrillView &view, int k);
