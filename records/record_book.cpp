// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_book.h"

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

bool RecordBook::fileWaiting(const FileDrill &file)
{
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
    m_waiting.removeIf([&](const Waiting &waiting) { return waiting.childId == childId; });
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
