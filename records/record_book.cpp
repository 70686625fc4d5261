// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_book.h"

#include <QScopeGuard>

namespace records {

// Judges a finished drill against the earlier ones in its mode, and keeps finished drills until
// they are filed. RecordBook holds two lists in playing order: m_waiting for drills with a child,
// m_unowned for those without. drillStarted notes the child and sheet that drillFinished uses to
// complete the result and choose its list. fileWaiting empties the first list through the caller's
// function and moves a drill whose child is gone to the second. Once keepOnDisk has been called,
// keepWaitingOnDisk writes both lists as one file.
Celebration celebrationFor(const DrillResult &drill, const ModeSummary &before)
{
    if (before.count == 0)
        return Celebration::FirstRecord;
    // Strictly less, so equalling the best is no new best. This compares milliseconds, not the
    // tenths that are shown.
    if (drill.durationMs < before.bestMs.value_or(0))
        return Celebration::NewBest;
    return Celebration::None;
}

QString finishText(const DrillResult &drill, const ModeSummary &before, std::optional<qint64> targetMs)
{
    // As the two times are shown: tenths cut, so that the texts agree with the figures beside them.
    const bool targetReached = targetMs && drill.durationMs / 100 <= *targetMs / 100;
    switch (celebrationFor(drill, before)) {
    case Celebration::FirstRecord:
        return targetReached ? QStringLiteral("はじめてで めあて クリア!") : QStringLiteral("はじめての きろく!");
    case Celebration::NewBest:
        return targetReached ? QStringLiteral("しんきろく! めあて クリア!") : QStringLiteral("しんきろく!");
    case Celebration::None: break;
    }
    if (targetReached)
        return QStringLiteral("めあて クリア!");
    // Each time is cut to tenths before subtracting: 85930 against 83480 gives 859 - 834 = 25,
    // shown as 2.5, while the bare difference of 2450 ms would show 2.4. A drill slower by less
    // than a tenth can come out as 0 and is then called equal.
    const qint64 behindTenths = drill.durationMs / 100 - before.bestMs.value_or(0) / 100;
    if (behindTenths <= 0)
        return QStringLiteral("ベストと おなじ!");
    return QStringLiteral("ベストまで あと %1.%2 びょう").arg(behindTenths / 10).arg(behindTenths % 10);
}

void RecordBook::drillStarted(std::optional<qint64> childId, std::optional<std::uint32_t> seed)
{
    // A new start also replaces the child and sheet of a drill it abandons.
    m_timer.start();
    m_player = childId;
    m_seed = seed;
}

std::optional<DrillResult> RecordBook::drillFinished(const drill::DrillState &state)
{
    std::optional<DrillResult> result = m_timer.finish(state);
    if (!result)
        return std::nullopt;
    result->seed = m_seed;
    if (m_player) {
        m_waiting.append({*m_player, *result}); // on disk only when the store refuses it
    } else {
        m_unowned.append(*result);
        keepWaitingOnDisk(); // nothing else would keep it
    }
    return result;
}

void RecordBook::keepOnDisk(const PendingDrills &pending)
{
    m_onDisk = pending;
    QList<PendingDrill> waiting;
    QList<DrillResult> unowned;
    for (const PendingDrill &drill : pending.load()) {
        if (drill.childId)
            waiting.append(drill);
        else
            unowned.append(drill.drill);
    }
    // The drills read from disk are older, so they go in front.
    m_waiting = waiting + m_waiting;
    m_unowned = unowned + m_unowned;
}

void RecordBook::keepWaitingOnDisk() const
{
    if (!m_onDisk)
        return;
    // The two kinds need no order between them, since keepOnDisk sorts them apart again by whether
    // they have a child.
    QList<PendingDrill> all = m_waiting;
    for (const DrillResult &drill : m_unowned)
        all.append({std::nullopt, drill});
    m_onDisk->save(all); // where even that fails, the drills still wait in memory
}

bool RecordBook::fileWaiting(const FileDrill &file)
{
    const bool wasWaiting = !m_waiting.isEmpty();
    // A guard, so that the file on disk is also brought up to date when `file` throws. With
    // nothing waiting at the start there is no change to write.
    const auto keep = qScopeGuard([&] {
        if (wasWaiting)
            keepWaitingOnDisk();
    });
    bool setAside = false;
    while (!m_waiting.isEmpty()) {
        // The drill leaves the list only after `file` has returned, so one refused by a throw is
        // still at the front for the next try.
        if (!file(*m_waiting.front().childId, m_waiting.front().drill)) {
            m_unowned.append(m_waiting.front().drill);
            setAside = true;
        }
        m_waiting.removeFirst();
    }
    return setAside;
}

void RecordBook::giveUnowned(qint64 childId)
{
    if (m_unowned.isEmpty())
        return;
    // It joins at the end, behind the drills already waiting, and is filed by the next
    // fileWaiting.
    m_waiting.append({childId, m_unowned.takeFirst()});
    keepWaitingOnDisk();
}

void RecordBook::dropUnowned()
{
    if (m_unowned.isEmpty())
        return;
    m_unowned.removeFirst();
    keepWaitingOnDisk();
}

void RecordBook::childDeleted(qint64 childId)
{
    // The disk is written only when a drill was really removed; drills that are nobody's stay.
    if (m_waiting.removeIf([&](const PendingDrill &waiting) { return waiting.childId == childId; }) > 0)
        keepWaitingOnDisk();
}

std::optional<DrillResult> RecordBook::unfiledLast(std::optional<qint64> childId, int operation, int level) const
{
    const auto inMode = [&](const DrillResult &drill) { return drill.operation == operation && drill.level == level; };
    if (!childId) {
        // New drills are appended, so walking backwards meets the newest first.
        for (auto drill = m_unowned.crbegin(); drill != m_unowned.crend(); ++drill)
            if (inMode(*drill))
                return *drill;
        return std::nullopt;
    }
    for (auto waiting = m_waiting.crbegin(); waiting != m_waiting.crend(); ++waiting)
        if (waiting->childId == *childId && inMode(waiting->drill))
            return waiting->drill;
    return std::nullopt;
}

} // namespace records
