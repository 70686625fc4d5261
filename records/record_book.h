// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The rules of keeping records, apart from any window: a drill is timed from its start to its end
// and belongs to the child chosen when it ends; it waits in memory until the store takes it, in
// the order the drills were played; a drill ended while no child was chosen, or whose child was
// deleted meanwhile, is only shown, never filed under anyone else; a first drill and a new best
// time are celebrated.

#include "records/drill_timer.h"
#include "records/pending_drills.h"
#include "records/record_store.h"

#include <QList>

#include <functional>
#include <optional>

namespace records {

enum class Celebration { None, FirstRecord, NewBest };

// What the drill is worth, against the child's drills in its mode before it.
Celebration celebrationFor(const DrillResult &drill, const ModeSummary &before);

class RecordBook {
public:
    // Files one drill for a child: true when filed, false when the child is no longer there;
    // throws StoreError when the store does not take it now.
    using FileDrill = std::function<bool(qint64 childId, const DrillResult &drill)>;

    explicit RecordBook(const Clock &clock) : m_timer(clock) {}

    // From now on the drills that wait are kept on disk too, so that the next start files them if
    // this one cannot; those a run before left there wait again, first.
    void keepOnDisk(const PendingDrills &pending);

    void drillStarted() { m_timer.start(); }
    // The timed drill has ended while this child (or none) was chosen: its result, which waits to
    // be filed for the child, or is kept aside as the nameless drill. Nothing when no timed drill
    // was running.
    std::optional<DrillResult> drillFinished(const drill::DrillState &state, std::optional<qint64> childId);

    // Files the waiting drills, oldest first, until one is refused; that one and the rest go on
    // waiting (on disk too, when kept there), and the store's error goes on to the caller. A drill
    // whose child is gone becomes the nameless drill. Returns whether that happened.
    bool fileWaiting(const FileDrill &file);
    bool hasWaiting() const { return !m_waiting.isEmpty(); }

    // A child was added: the nameless drill was played before the name existed, so it is not theirs.
    void childAdded() { m_nameless.reset(); }
    // A child's records were deleted: their waiting drills go too.
    void childDeleted(qint64 childId);

    // The child's newest drill in this mode that the store does not hold yet (with no child, the
    // nameless drill): it stands in for the store's last drill.
    std::optional<DrillResult> unfiledLast(std::optional<qint64> childId, int operation, int level) const;

private:
    void keepWaitingOnDisk() const;

    DrillTimer m_timer;
    QList<PendingDrill> m_waiting;
    std::optional<PendingDrills> m_onDisk;
    std::optional<DrillResult> m_nameless;
};

} // namespace records
