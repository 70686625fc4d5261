// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A clock the tests move by hand: the monotonic reading and the wall clock step together, unless
// a test sets the wall clock on its own (as when the computer's clock is changed).

#include "records/clock.h"

class ManualClock : public records::Clock {
public:
    explicit ManualClock(QDateTime wall = QDateTime(QDate(2026, 12, 1), QTime(16, 0), Qt::OffsetFromUTC, 9 * 3600))
        : m_wall(std::move(wall))
    {
    }
    std::chrono::milliseconds monotonic() const override { return m_monotonic; }
    QDateTime now() const override { return m_wall; }

    void advance(std::chrono::milliseconds step)
    {
        m_monotonic += step;
        m_wall = m_wall.addMSecs(step.count());
    }
    void setWall(const QDateTime &wall) { m_wall = wall; }

private:
    std::chrono::milliseconds m_monotonic{1'000'000};
    QDateTime m_wall;
};
