// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/clock.h"

namespace records {

// Only the difference between two readings means anything; setting the computer's clock does not
// disturb it.
std::chrono::milliseconds SystemClock::monotonic() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

const Clock &systemClock()
{
    // Made on the first call, and only once even if threads race.
    static const SystemClock clock;
    return clock;
}

} // namespace records
