// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_book.h"

#include <QScopeGuard>

namespace records {

Celebration celebrationFor(const DrillResult &drill, const ModeSummary &before)
{
    if (before.count == 0)
        return Celebration::FirstRecord;
    if (drill.durationMs < before.bestMs.value_or(0))
        return Celebration::NewBest;
    return Celebration::None;
}

std::optional<DrillResult> RecordBook::drillFinished(const drill::DrillState &state, std::optional<qint64> childId)
{
    std::optional<DrillResult> result = m_timer.finish(state);
    if (!result)
        return std::nullopt;
    if (childId)
        m_waiting.append({*childId, *result});
    else
        m_nameless = result;
    return result;
}

void RecordBook::keepOnDisk(const PendingDrills &pending)
{
    m_onDisk = pending;
    m_waiting = pending.load() + m_waiting;
}

void RecordBook::keepWaitingOnDisk() const
{
    if (m_onDisk)
        m_onDisk->save(m_waiting); // where even that fails, the drills still wait in memory
}

bool RecordBook::fileWaiting(const FileDrill &file)
{
    const bool wasWaiting = !m_waiting.isEmpty();
    const auto keep = qScopeGuard([&] {
        if (wasWaiting)
            keepWaitingOnDisk();
    });
    bool setAside = false;
    while (!m_waiting.isEmpty()) {
        if (!file(m_waiting.front().childId, m_waiting.front().drill)) {
            m_nameless = m_waiting.front().drill;
            setAside = true;
        }
        m_waiting.removeFirst();
    }
    return setAside;
}

void RecordBook::childDeleted(qint64 childId)
{
    if (m_waiting.removeIf([&](const PendingDrill &waiting) { return waiting.childId == childId; }) > 0)
        keepWaitingOnDisk();
}

std::optional<DrillResult> RecordBook::unfiledLast(std::optional<qint64> childId, int operation, int level) const
{
    const auto inMode = [&](const DrillResult &drill) { return drill.operation == operation && drill.level == level; };
    if (!childId)
        return m_nameless && inMode(*m_nameless) ? m_nameless : std::nullopt;
    for (auto waiting = m_waiting.crbegin(); waiting != m_waiting.crend(); ++waiting)
        if (waiting->childId == *childId && inMode(waiting->drill))
            return waiting->drill;
    return std::nullopt;
}

} // namespace records
