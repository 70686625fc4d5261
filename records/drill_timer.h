// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Times drills from the start command to the Enter that ends them. A new start abandons the drill
// in progress; a drill that ended is reported once, however often Enter is pressed afterwards.

#include "records/clock.h"
#include "records/drill_result.h"

#include <optional>

namespace records {

class DrillTimer {
public:
    explicit DrillTimer(const Clock &clock) : m_clock(clock) {}

    void start() { m_startedAt = m_clock.monotonic(); }
    bool running() const { return m_startedAt.has_value(); }
    // How long the running drill has lasted so far; none when no drill is running.
    std::optional<qint64> elapsedMs() const;

    // The drill has ended with this state: its result, or nothing when no timed drill was running.
    std::optional<DrillResult> finish(const drill::DrillState &state);

private:
    const Clock &m_clock;
    std::optional<std::chrono::milliseconds> m_startedAt;
};

} // namespace records
