// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine alone, without a window: drawing a problem and judging answers.

#include "bench/median_reporter.h"
#include "bench/null_view.h"
#include "drill/check_answer.h"
#include "drill/problem.h"

#include <cstdio>

namespace {

// A drawn drill of the given mode, ready for its first answer.
drill::DrillState drawnDrill(int operation, int level)
{
    drill::DrillState state;
    drill::RandomSource random{12345};
    drill::ResetState(state);
    drill::DrawProblem(state, random, operation, level);
    state.RowMark = 0;
    state.ColMark = 0;
    return state;
}

// ResetState and DrawProblem, as the start command runs them, for each of the six modes.
void drawProblemOfMode(benchmark::State &bench)
{
    const int operation = int(bench.range(0)) / 10;
    const int level = int(bench.range(0)) % 10;
    drill::DrillState state;
    drill::RandomSource random{12345};
    for (auto _ : bench) {
        drill::ResetState(state);
        benchmark::DoNotOptimize(drill::DrawProblem(state, random, operation, level));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawProblemOfMode)->ArgName("mode")->Arg(0)->Arg(1)->Arg(10)->Arg(11)->Arg(20)->Arg(21);

// A whole drill answered right in cell order: 100 calls per iteration, counted as items.
void checkAnswerWholeDrill(benchmark::State &bench)
{
    const drill::DrillState drawn = drawnDrill(2, 1);
    NullView view;
    for (auto _ : bench) {
        drill::DrillState state = drawn;
        for (int k = 1; k <= drill::CellCount; ++k) {
            state.CurrentCell = k;
            state.InputValue = state.Answers[k];
            drill::CheckAnswer(state, view);
        }
        benchmark::DoNotOptimize(state.FinishedFlag);
    }
    bench.SetItemsProcessed(bench.iterations() * drill::CellCount);
}
BENCHMARK(checkAnswerWholeDrill);

// One wrong answer, again and again in the same cell.
void checkAnswerWrong(benchmark::State &bench)
{
    drill::DrillState state = drawnDrill(0, 0);
    NullView view;
    state.CurrentCell = 37;
    state.InputValue = state.Answers[37] + 1;
    for (auto _ : bench) {
        drill::CheckAnswer(state, view);
        benchmark::DoNotOptimize(state.ResultFlag);
    }
}
BENCHMARK(checkAnswerWrong);

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ROW|engine|CheckAnswer, right answer|%.1f\n",
                reporter.nanoseconds("checkAnswerWholeDrill") / drill::CellCount);
    std::printf("ROW|engine|CheckAnswer, wrong answer|%.1f\n", reporter.nanoseconds("checkAnswerWrong"));
    for (const char *mode : {"0", "1", "10", "11", "20", "21"})
        std::printf("ROW|engine|DrawProblem, mode %s|%.1f\n", mode,
                    reporter.nanoseconds(std::string("drawProblemOfMode/mode:") + mode));
    benchmark::Shutdown();
    return 0;
}
