// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/drill_timer.h"

#include "drill/problem.h"

namespace records {

// Measures a drill on the monotonic clock and builds its result once the state is finished; the
// stored start instant doubles as the running flag.
std::optional<qint64> DrillTimer::elapsedMs() const
{
    if (!m_startedAt)
        return std::nullopt;
    return (m_clock.monotonic() - *m_startedAt).count();
}

std::optional<DrillResult> DrillTimer::finish(const drill::DrillState &state)
{
    if (!m_startedAt || state.FinishedFlag != 1)
        return std::nullopt;
    DrillResult result;
    result.finishedAt = m_clock.now();
    result.operation = drill::OperationOfMode(state.DrillMode);
    result.level = drill::LevelOfMode(state.DrillMode);
    result.durationMs = (m_clock.monotonic() - *m_startedAt).count();
    result.score = state.Score;
    result.missed = missedFacts(state);
    // Cleared last, since the duration needs it; the next finish then returns nothing until start
    // is called.
    m_startedAt.reset();
    return result;
}

} // namespace records
