// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A fixed workload of the engine for callgrind: DRAWS draws of a problem, each followed by a
// whole drill answered right. bench/run.sh runs it under callgrind, collecting only inside
// CheckAnswer or only inside DrawProblem, and divides the instructions by the number of calls.
//
// Usage: bench_engine_counts [DRAWS]   (default 100)

#include "bench/null_view.h"
#include "drill/check_answer.h"
#include "drill/problem.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    const int draws = argc > 1 ? std::atoi(argv[1]) : 100;
    drill::RandomSource random{12345};
    NullView view;
    long finished = 0;
    for (int i = 0; i < draws; ++i) {
        drill::DrillState state;
        drill::ResetState(state);
        drill::DrawProblem(state, random, i % 3, i / 3 % 2);
        state.RowMark = 0;
        state.ColMark = 0;
        for (int k = 1; k <= drill::CellCount; ++k) {
            state.CurrentCell = k;
            state.InputValue = state.Answers[k];
            drill::CheckAnswer(state, view);
        }
        finished += state.FinishedFlag;
    }
    // Printed so that the work cannot be left out, and to show every drill ended.
    std::printf("draws %d, checks %d, finished drills %ld\n", draws, draws * drill::CellCount, finished);
    return finished == draws ? 0 : 1;
}
