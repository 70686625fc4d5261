// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window's store in a class: answers at once from what was last read from the server
// (ClassSnapshot) and the drills of this computer still on their way; a finished drill is
// written to the outbox on this computer's disk and handed to the worker, whose store operations
// send it on a thread of their own.
// The window's thread never waits for the network. What is read is what the window shows: the
// names, the settings, and the drills of each child chosen here (hasReadDrillsOf), the chosen
// one's kept fresh as the server tells of them (changed() follows each read); everyone's drills,
// for a CSV, are read from the server by a job of their own, not from here. The names last read
// are kept in a folder of their own in the outbox (not among the drills, where every pass would
// take them for one), with the one chosen last on this computer, so that a pupil finds theirs
// while the server is away.

#include "records/class_snapshot.h"
#include "class_link/class_worker.h"
#include "class_link/outbox.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace records {

class ClassSession : public QObject, public Store {
    Q_OBJECT
public:
    ClassSession(const QString &connection, const QString &outboxFolder, QObject *parent = nullptr);
    // With other intervals for reading the class unasked, and for trying again (tests, benches).
    ClassSession(const QString &connection, const QString &outboxFolder, ClassReadIntervals intervals,
                 ClassRetryIntervals retry = {}, QObject *parent = nullptr);
    // With the clock drills are timed by (the record window's), against which the server's is measured.
    ClassSession(const QString &connection, const QString &outboxFolder, const Clock &clock,
                 ClassReadIntervals intervals = {}, ClassRetryIntervals retry = {}, QObject *parent = nullptr);

    // A drill's moment is moved by the server's clock only where the two differ by more than this:
    // a round trip, and two clocks kept by NTP, are well within it.
    static constexpr qint64 ClockToleranceMs = 2000;
    ~ClassSession() override;

    QString connection() const { return m_connection; } // the server's, for a job's own connection
    QString outboxFolder() const { return m_outbox.folder(); }
    // Why this computer's outbox may not be used (made at need), or nothing.
    QString outboxProblem() const { return m_outbox.unsafeBecause(true); }
    // The names last read and this computer's choice: "names/children.json" in the outbox folder.
    QString childrenFile() const;
    bool hasRead() const { return m_hasRead; }        // the server has been read at least once
    // The child's drills have been read from the server: its figures are the class's own.
    bool hasReadDrillsOf(qint64 childId) const { return m_snapshot.drillsRead.contains(childId); }
    bool reachable() const { return m_problem.isEmpty(); }
    // The server's last failure, or nothing: in whole (on standard error too, once for each new
    // one), and as a short line for a screen, naming no server.
    QString problem() const { return m_problem; }
    QString problemSummary() const { return m_problemSummary; }
    int waitingCount() const { return int(m_unsent.size()); } // drills the server does not have yet
    // Settings set here that the server does not have yet.
    int settingsWaiting() const { return int(m_unsentChildSettings.size() + m_unsentModeSettings.size()); }
    QUuid lastDrillId() const { return m_lastDrillId; }       // of the drill added last
    // The server's notices are heard: other computers' drills come at once, and the teacher's start.
    bool listening() const { return m_listening; }

    QList<Child> children() override;
    // The teacher's: the name is added on the server; `added` is told once it is read back (at
    // once for a name listed already).
    void addChild(const QString &name, const ChildAdded &added) override;
    std::optional<qint64> lastUsedChild() override;
    void setLastUsedChild(qint64 childId) override;
    // The teacher's: the child is no longer listed here at once; the progress and `deleted` are
    // told once the server has deleted it.
    void deleteChild(qint64 childId, const Done &deleted, const Progress &progress = {}) override;
    // A drill of the child started here, or (none) the drill under way here ended or is nobody's:
    // the server is told, for the teacher's window, as soon as it can be.
    void setPlaying(std::optional<qint64> childId);
    // Kept in the outbox, then sent; returns 0 (the server gives the row its id). A drill played
    // here is filed at its moment by the server's clock, as last measured (a paper drill keeps
    // the date given); one that waited in the outbox keeps the moment it was kept with.
    qint64 addDrill(qint64 childId, const DrillResult &drill) override;
    // The figures and drills of the drills read (see hasReadDrillsOf) and those on their way;
    // with no child, of the children whose drills were read.
    ModeSummary summary(qint64 childId, int operation, int level) override;
    QList<DayBest> dailyBests(qint64 childId, int operation, int level) override;
    QList<FactCount> mostMissed(qint64 childId, int operation, int limit, int recentDrills = 100) override;
    QList<ModeTotals> modeSummaries(qint64 childId) override;
    bool readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take) override;
    qint64 drillCount(std::optional<qint64> childId) override;
    QList<StoredDrill> history(qint64 childId) override;
    QList<NamedDrill> everyonesHistory() override;
    // On the server (see ClassStore); shown as set at once, sent by the worker.
    ChildSettings childSettings(qint64 childId) override;
    void setChildSettings(qint64 childId, const ChildSettings &settings) override;
    ModeSetting modeSetting(qint64 childId, int operation, int level) override;
    void setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting) override;
    bool canChangeChildren() override { return m_snapshot.canChangeChildren; }

signals:
    // The class was read afresh from the server.
    void changed();
    // The names read differ from those before (sent before changed()).
    void childrenChanged();
    // The server became reachable or not, or a drill reached it.
    void connectionChanged();
    // The teacher started this drill for the whole class: the mode, and the sheet when one was
    // chosen (otherwise the child's own choice draws it).
    void startRequested(int operation, int level, std::optional<std::uint32_t> sheet);
    void listeningChanged(bool listening);

private:
    void takeSent(const QUuid &id);
    void takeSettingsWritten(quint64 number);
    void takeUpdate(const records::ClassUpdate &update);
    void tookRead(bool newChildren); // after the snapshot took what was read
    void takeFailure(const QString &message, const QString &summary);
    void takeDeleted(qint64 childId);
    void leaveOutDeleted();
    void answerAdded(); // the names awaited that were read
    QList<StoredDrill> drillsOf(qint64 childId) const; // read and on their way
    bool isListed(qint64 childId) const;
    void keepChildren() const; // into childrenFile()
    void choose(qint64 childId); // this computer's child, told to the worker
    void loadChildren();

    QString m_connection;
    Outbox m_outbox;
    ClassSnapshot m_snapshot;
    QHash<QUuid, PendingDrill> m_unsent;
    QHash<QUuid, PendingDrill> m_sentUnread; // on the server, and shown from here until read back
    QHash<QUuid, quint64> m_filingOrder;     // of the drills of both, as they were filed here
    quint64 m_lastFiled = 0;
    // Settings set here that the server may not have yet, each with its number for the worker.
    QHash<qint64, std::pair<quint64, ChildSettings>> m_unsentChildSettings;
    std::map<std::tuple<qint64, int, int>, std::pair<quint64, ModeSetting>> m_unsentModeSettings;
    quint64 m_lastSettingNumber = 0;
    std::optional<qint64> m_lastUsed;
    QList<qint64> m_usedBefore; // the children chosen in this run, the last one last
    QUuid m_lastDrillId;
    // The names the teacher added that the server has not been read with yet, each with its answer.
    QList<std::pair<QString, ChildAdded>> m_addsAwaited;
    // The children the teacher deleted that the server may have yet, each with its answers.
    QMultiHash<qint64, std::pair<Done, Progress>> m_deletionsAwaited;
    QString m_problem;
    qint64 m_serverAheadMs = 0;
    QString m_problemSummary;
    bool m_hasRead = false;
    bool m_listening = false;
    std::unique_ptr<store_work::ThreadedStoreOperations<ClassLine>> m_operations;
    ClassWorker *m_worker = nullptr; // on this thread; gone after the operations that answer it
};

} // namespace records
