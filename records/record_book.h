// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The rules of keeping records, apart from any window: a drill is timed from its start to its end
// and belongs to the child chosen when it started, with the sheet it was drawn from; it waits in
// memory until the store takes it, in the order the drills were played. A drill started while no
// child was chosen, or whose child was deleted meanwhile, is nobody's until it is given to a
// child, never filed under anyone on its own. A first drill, a new best time and a target time
// reached are celebrated.

#include "records/drill_timer.h"
#include "records/pending_drills.h"
#include "records/store.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

namespace records {

enum class Celebration { None, FirstRecord, NewBest };

// What the drill is worth, against the child's drills in its mode before it.
Celebration celebrationFor(const DrillResult &drill, const ModeSummary &before);
// What the child is told at the end: the celebration, or how far the best still is
// ("ベストまで あと 2.5 びょう"), by the times as they are shown (in tenths); and a target time
// (めあて) reached, with the celebration or in place of the distance to the best.
QString finishText(const DrillResult &drill, const ModeSummary &before, std::optional<qint64> targetMs = std::nullopt);

class RecordBook {
public:
    // Files one drill for a child: true when filed, false when the child is no longer there;
    // throws StoreError when the store does not take it now.
    using FileDrill = std::function<bool(qint64 childId, const DrillResult &drill)>;

    explicit RecordBook(const Clock &clock) : m_timer(clock) {}

    // From now on the drills that wait, and those that are nobody's, are kept on disk too, so that
    // the next start has them if this one cannot file them; those a run before left there wait
    // again, first.
    void keepOnDisk(const PendingDrills &pending);

    // A drill starts for this child (or none), drawn from this sheet.
    void drillStarted(std::optional<qint64> childId, std::optional<std::uint32_t> seed);
    // The child the running drill belongs to; none when no drill runs or it is nobody's.
    std::optional<qint64> player() const { return m_timer.running() ? m_player : std::nullopt; }
    bool running() const { return m_timer.running(); }
    std::optional<qint64> runningMs() const { return m_timer.elapsedMs(); }
    // The timed drill has ended: its result, which waits to be filed for the child chosen at its
    // start, or is nobody's. Nothing when no timed drill was running.
    std::optional<DrillResult> drillFinished(const drill::DrillState &state);

    // A drill not timed here (played on paper) waits to be filed for the child.
    void fileLater(qint64 childId, const DrillResult &drill) { m_waiting.append({childId, drill}); }

    // Files the waiting drills, oldest first, until one is refused; that one and the rest go on
    // waiting (on disk too, when kept there), and the store's error goes on to the caller. A drill
    // whose child is gone becomes nobody's. Returns whether that happened.
    bool fileWaiting(const FileDrill &file);
    bool hasWaiting() const { return !m_waiting.isEmpty(); }
    const QList<PendingDrill> &waiting() const { return m_waiting; } // oldest first

    // The drills that are nobody's, oldest first.
    const QList<DrillResult> &unowned() const { return m_unowned; }
    // The oldest of them is this child's: it waits to be filed. Or it is thrown away.
    void giveUnowned(qint64 childId);
    void dropUnowned();

    // A child's records were deleted: their waiting drills go too.
    void childDeleted(qint64 childId);

    // The child's newest drill in this mode that the store does not hold yet (with no child, the
    // newest that is nobody's): it stands in for the store's last drill.
    std::optional<DrillResult> unfiledLast(std::optional<qint64> childId, int operation, int level) const;

private:
    void keepWaitingOnDisk() const;

    DrillTimer m_timer;
    std::optional<qint64> m_player;
    std::optional<std::uint32_t> m_seed;
    QList<PendingDrill> m_waiting; // each with its child
    QList<DrillResult> m_unowned;
    std::optional<PendingDrills> m_onDisk;
};

} // namespace records
