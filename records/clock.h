// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where drill times come from: a monotonic reading for the length of a drill (a clock change in
// the middle of a drill does not touch it) and the wall clock for the date it is filed under.

#include <QDateTime>

#include <chrono>

namespace records {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::milliseconds monotonic() const = 0;
    virtual QDateTime now() const = 0; // local time, with its offset from UTC
};

class SystemClock : public Clock {
public:
    std::chrono::milliseconds monotonic() const override;
    QDateTime now() const override;
};

// The one SystemClock, for those not handed another.
const Clock &systemClock();

} // namespace records
