// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_link/class_line.h"

namespace records {

ClassLine::ClassLine(QString connection, const Clock &clock, ClassListenerIntervals listener)
    : m_connection(std::move(connection)), m_clock(clock), m_listenerIntervals(listener)
{
}

ClassLine::~ClassLine() = default;

ClassStore &ClassLine::server(std::optional<qint64> &measuredAheadMs)
{
    if (!m_store) {
        auto store = std::make_unique<ClassStore>(m_connection);
        // The server's clock against ours, halfway through the round trip: a pupil's computer
        // set a day wrong would otherwise file its drills on the wrong day for the whole class.
        const qint64 before = m_clock.now().toMSecsSinceEpoch();
        const qint64 server = store->serverTimeMs();
        const qint64 after = m_clock.now().toMSecsSinceEpoch();
        measuredAheadMs = server - (before + after) / 2;
        m_store = std::move(store);
    }
    return *m_store;
}

void ClassLine::drop()
{
    m_store.reset();
}

ClassListener &ClassLine::listener()
{
    if (!m_listener)
        m_listener = std::make_unique<ClassListener>(m_connection, m_listenerIntervals);
    return *m_listener;
}

} // namespace records
