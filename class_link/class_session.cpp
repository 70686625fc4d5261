// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_link/class_session.h"

#include "files/output_file.h"
#include "records/child_name.h"
#include "records/drill_handover.h"
#include "class_link/class_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace records {

// The two shorter constructors fill in the default intervals and the system's clock; the third
// does all the setting up.
ClassSession::ClassSession(const QString &connection, const QString &outboxFolder, QObject *parent)
    : ClassSession(connection, outboxFolder, ClassReadIntervals(), ClassRetryIntervals(), parent)
{
}

ClassSession::ClassSession(const QString &connection, const QString &outboxFolder, ClassReadIntervals intervals,
                           ClassRetryIntervals retry, QObject *parent)
    : ClassSession(connection, outboxFolder, systemClock(), intervals, retry, parent)
{
}

// The state left on disk is loaded first, then the worker is made, connected and started. The
// clock is held by reference on the operations' side, so it must outlive the session.
ClassSession::ClassSession(const QString &connection, const QString &outboxFolder, const Clock &clock,
                           ClassReadIntervals intervals, ClassRetryIntervals retry, QObject *parent)
    : QObject(parent), m_connection(connection), m_outbox(outboxFolder)
{
    // Kept among the drills by earlier versions: moved to a folder of its own, where it is read
    // from; nothing is done in a folder that is not ours alone.
    const QString inFolder = m_outbox.folder() + QStringLiteral("/children.json");
    const bool safe = m_outbox.unsafeBecause(false).isEmpty();
    // A list already in the new folder wins over the old one, which is then removed below instead
    // of moved.
    if (safe && QFileInfo::exists(inFolder) && !QFileInfo::exists(childrenFile())
        && QDir().mkpath(QFileInfo(childrenFile()).absolutePath()))
        QFile::rename(inFolder, childrenFile());
    if (safe)
        QFile::remove(inFolder);
    // The drills left over are numbered from 1 in the order the outbox lists them, so drills filed
    // in this run come after them.
    for (const OutgoingDrill &drill : m_outbox.waiting()) { // left by a run that could not send them
        m_unsent.insert(drill.id, drill.pending);
        m_filingOrder.insert(drill.id, ++m_lastFiled);
    }
    loadChildren();
    m_operations = std::make_unique<store_work::ThreadedStoreOperations<ClassLine>>(
        [connection, &clock, listener = retry.listener] { return std::make_unique<ClassLine>(connection, clock, listener); },
        QStringLiteral("class's server"));
    m_worker = new ClassWorker(*m_operations, m_outbox, intervals, retry);
    if (m_lastUsed)
        m_worker->chooseChild(*m_lastUsed); // not started yet: only noted
    connect(m_worker, &ClassWorker::sent, this, &ClassSession::takeSent);
    connect(m_worker, &ClassWorker::settingsWritten, this, &ClassSession::takeSettingsWritten);
    connect(m_worker, &ClassWorker::readMore, this, &ClassSession::takeUpdate);
    connect(m_worker, &ClassWorker::failed, this, &ClassSession::takeFailure);
    connect(m_worker, &ClassWorker::childDeleted, this, &ClassSession::takeDeleted);
    // A difference within the tolerance counts as none, so that the delay of measuring does not
    // shift the drills' times. addDrill adds what is kept here.
    connect(m_worker, &ClassWorker::clockMeasured, this, [this](qint64 serverAheadMs) {
        m_serverAheadMs = std::abs(serverAheadMs) > ClockToleranceMs ? serverAheadMs : 0;
    });
    connect(m_worker, &ClassWorker::started, this, [this](const ClassStart &start) {
        emit startRequested(start.operation, start.level, start.sheet);
    });
    connect(m_worker, &ClassWorker::listeningChanged, this, [this](bool listening) {
        m_listening = listening;
        emit listeningChanged(listening);
    });
    // Started last, when every signal has its receiver: one emitted before its connect would be
    // lost.
    m_worker->start();
}

ClassSession::~ClassSession()
{
    // The pass under way finishes its statement (libpq's timeouts bound it) and sends nothing
    // more; a change of the names asked is still made. The connections go with the operations'
    // thread, before the worker they answer. The drills not sent wait in the outbox.
    m_worker->stop();
    m_operations.reset();
    delete m_worker;
}

// A drill sent moves from m_unsent to m_sentUnread, where drillsOf still finds it until a read
// brings it back from the server.
void ClassSession::takeSent(const QUuid &id)
{
    // take() on an unknown id would give an empty drill, which would then be listed as sent.
    if (m_unsent.contains(id))
        m_sentUnread.insert(id, m_unsent.take(id));
    // Noted before the problem is cleared. While a backlog goes out without trouble, listeners
    // hear of the last drill sent and not of each one before it.
    const bool wasProblem = !m_problem.isEmpty();
    m_problem.clear();
    m_problemSummary.clear();
    if (wasProblem || m_unsent.isEmpty())
        emit connectionChanged();
}

// Settings the server now has are the snapshot's: a snapshot read before them (already here) is
// not allowed to undo them, and the next one read has them.
void ClassSession::takeSettingsWritten(quint64 number)
{
    // The numbers grow with each change, so the one reported covers all up to it. With a child's
    // settings kept as 3 and a mode's as 5, a report of 4 moves the first into the snapshot and
    // leaves the second waiting.
    for (auto kept = m_unsentChildSettings.begin(); kept != m_unsentChildSettings.end();) {
        if (kept->first > number) {
            ++kept;
            continue;
        }
        m_snapshot.childSettings.insert(kept.key(), kept->second);
        // erase() gives the entry that follows, so the loop steps on by itself just for entries it
        // keeps.
        kept = m_unsentChildSettings.erase(kept);
    }
    for (auto kept = m_unsentModeSettings.begin(); kept != m_unsentModeSettings.end();) {
        if (kept->second.first > number) {
            ++kept;
            continue;
        }
        m_snapshot.modeSettings[kept->first] = kept->second.second;
        kept = m_unsentModeSettings.erase(kept);
    }
}

// Merges what was read into the snapshot, then lets go of the sent drills that the read must
// contain.
void ClassSession::takeUpdate(const ClassUpdate &update)
{
    const QList<Child> before = m_snapshot.children;
    applyUpdate(m_snapshot, update);
    // Before the lists are compared: a deleted child that a late read brought back would otherwise
    // look like a change of the children.
    leaveOutDeleted();
    // Read after they were sent: the snapshot has those of the children read.
    m_sentUnread.removeIf([&](const auto &sent) {
        // An update without a child covers everyone. One for child 7 releases the sent drills of
        // child 7, and those of the others stay until they are read too.
        const bool read = !update.child || sent.value().childId == *update.child;
        // The snapshot has the drill now, so its place among the drills on their way is no longer
        // needed.
        if (read)
            m_filingOrder.remove(sent.key());
        return read;
    });
    // The first read counts as new children even when it equals the list loaded from disk.
    tookRead(m_snapshot.children != before || !m_hasRead);
}

// The state is complete and the names are kept before anything is emitted, so a listener that asks
// the session gets the new answers. Those waiting for an added child are called last.
void ClassSession::tookRead(bool newChildren)
{
    // From now on a child missing from the list counts as deleted, in addDrill and drillsOf. Until
    // then the list is just the copy on disk, which may be out of date.
    m_hasRead = true;
    keepChildren();
    const bool wasProblem = !m_problem.isEmpty();
    m_problem.clear();
    m_problemSummary.clear();
    if (newChildren)
        emit childrenChanged();
    emit changed();
    if (wasProblem)
        emit connectionChanged();
    answerAdded();
}

// A read the worker made before it deleted a child must not bring the child back.
void ClassSession::leaveOutDeleted()
{
    // An id stays here from deleteChild until takeDeleted, so every read taken in between is
    // filtered.
    for (auto deleted = m_deletionsAwaited.keyBegin(); deleted != m_deletionsAwaited.keyEnd(); ++deleted) {
        m_snapshot.children.removeIf([&](const Child &child) { return child.id == *deleted; });
        m_snapshot.drills.remove(*deleted);
    }
}

// An added child is recognised by its normalised name, as the request to the worker carries no
// callback. A name not yet in the snapshot waits for a later read; two requests for the same name
// both get the same id.
void ClassSession::answerAdded()
{
    QList<std::pair<qint64, ChildAdded>> answered;
    m_addsAwaited.removeIf([&](const std::pair<QString, ChildAdded> &awaited) {
        for (const Child &child : std::as_const(m_snapshot.children))
            if (normalName(child.name) == awaited.first) {
                answered.append({child.id, awaited.second});
                return true;
            }
        return false;
    });
    for (const auto &[id, added] : std::as_const(answered)) // after: an answer may ask the session again
        if (added)
            added(id);
}

void ClassSession::takeDeleted(qint64 childId)
{
    // Copied and removed before the calls, since a callback may ask the session for something that
    // changes m_deletionsAwaited. A child whose deletion was asked twice has both requests
    // answered here.
    const QList<std::pair<Done, Progress>> answers = m_deletionsAwaited.values(childId);
    m_deletionsAwaited.remove(childId);
    for (const auto &[deleted, progress] : answers) {
        if (progress)
            progress(1, 1);
        if (deleted)
            deleted();
    }
}

// The same message coming again, as with repeated attempts, is logged once, but connectionChanged
// is emitted each time. takeSent and tookRead clear the problem.
void ClassSession::takeFailure(const QString &message, const QString &summary)
{
    if (message != m_problem)
        qWarning("pelmora: %s", qUtf8Printable(message.simplified()));
    m_problem = message;
    m_problemSummary = summary;
    emit connectionChanged();
}

QString ClassSession::childrenFile() const
{
    return m_outbox.folder() + QStringLiteral("/names/children.json");
}

// The names last read, apart from the drills.
void ClassSession::keepChildren() const
{
    QJsonArray children;
    for (const Child &child : m_snapshot.children) {
        // The id is kept as text, because a JSON number read as a double is exact only up to 2^53.
        QJsonObject kept{{"id", QString::number(child.id)}, {"name", child.name}};
        if (child.number)
            kept.insert(QStringLiteral("number"), *child.number);
        children.append(kept);
    }
    QJsonObject kept{{"children", children}, {"canChangeChildren", m_snapshot.canChangeChildren}};
    if (m_lastUsed)
        kept.insert(QStringLiteral("lastUsed"), QString::number(*m_lastUsed));
    const QByteArray bytes = QJsonDocument(kept).toJson(QJsonDocument::Compact);
    const QString path = childrenFile();
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return; // unchanged: no write every few seconds
    if (m_outbox.unsafeBecause(true).isEmpty() // the names are nobody else's to read
        && QDir().mkpath(QFileInfo(path).absolutePath()))
        files::writeWholeFile(path, bytes); // a copy only: the server has the names
}

// Fills the snapshot with the names last kept, so that there are children to choose before the
// server answers. m_hasRead stays false. A missing or unreadable file leaves the list empty.
void ClassSession::loadChildren()
{
    QFile file(childrenFile());
    if (!m_outbox.unsafeBecause(false).isEmpty() || files::notAFile(file.fileName()) || !file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &value : kept.value(QStringLiteral("children")).toArray()) {
        bool ok = false;
        const qint64 id = value[QStringLiteral("id")].toString().toLongLong(&ok);
        const QJsonValue number = value[QStringLiteral("number")];
        // An entry whose id is not a whole number is left out; one without a child's number is
        // kept without it.
        if (ok)
            m_snapshot.children.append({id, value[QStringLiteral("name")].toString(),
                                        number.isDouble() ? std::optional<int>(number.toInt()) : std::nullopt});
    }
    // False when the file lacks it, so adding and deleting children are refused until a read
    // allows them.
    m_snapshot.canChangeChildren = kept.value(QStringLiteral("canChangeChildren")).toBool();
    bool ok = false;
    const qint64 lastUsed = kept.value(QStringLiteral("lastUsed")).toString().toLongLong(&ok);
    if (ok)
        m_lastUsed = lastUsed;
}

QList<Child> ClassSession::children()
{
    return m_snapshot.children;
}

// A name already listed is answered at once, without the server. Otherwise the call returns first,
// and `added` is called from answerAdded once a read shows the name.
void ClassSession::addChild(const QString &typed, const ChildAdded &added)
{
    const QString name = normalName(typed); // as the server keeps it, and as it is read back
    if (!m_snapshot.canChangeChildren)
        throw StoreError(StoreError::Kind::NotPermitted, QString(), QString());
    for (const Child &child : std::as_const(m_snapshot.children))
        if (normalName(child.name) == name) {
            if (added)
                added(child.id);
            return;
        }
    m_addsAwaited.append({name, added});
    m_worker->addChild(name);
}

// The id remembered may be of a child deleted on another computer, so it is given only while that
// child is listed.
std::optional<qint64> ClassSession::lastUsedChild()
{
    return m_lastUsed && isListed(*m_lastUsed) ? m_lastUsed : std::nullopt;
}

bool ClassSession::isListed(qint64 childId) const
{
    return std::any_of(m_snapshot.children.cbegin(), m_snapshot.children.cend(),
                       [&](const Child &child) { return child.id == childId; });
}

// choose() changes the state in memory and tells the worker; this also writes the choice to disk.
void ClassSession::setLastUsedChild(qint64 childId)
{
    choose(childId);
    keepChildren(); // this computer's choice, for its next start
}

void ClassSession::choose(qint64 childId)
{
    // m_usedBefore has each child once, the latest at the end: choosing 3 from 3, 5, 7 leaves 5,
    // 7, 3. This is done before the check below, because after a start m_lastUsed may be set while
    // the list is still empty.
    m_usedBefore.removeAll(childId);
    m_usedBefore.append(childId);
    if (m_lastUsed == childId)
        return;
    m_lastUsed = childId;
    m_worker->chooseChild(childId);
}

// The child leaves the session's own lists at once, while `progress` and `deleted` wait for the
// worker's childDeleted. Without permission it throws before anything has changed.
void ClassSession::deleteChild(qint64 childId, const Done &deleted, const Progress &progress)
{
    if (!m_snapshot.canChangeChildren)
        throw StoreError(StoreError::Kind::NotPermitted, QString(), QString());
    m_snapshot.children.removeIf([&](const Child &child) { return child.id == childId; });
    m_snapshot.drills.remove(childId);
    m_sentUnread.removeIf([&](const auto &sent) { return sent.value().childId == childId; });
    m_snapshot.childSettings.remove(childId);
    m_unsentChildSettings.remove(childId);
    std::erase_if(m_snapshot.modeSettings, [&](const auto &kept) { return std::get<0>(kept.first) == childId; });
    std::erase_if(m_unsentModeSettings, [&](const auto &kept) { return std::get<0>(kept.first) == childId; });
    m_usedBefore.removeAll(childId);
    if (m_lastUsed == childId) { // the one used before it, as a family's file has it
        // Searched from the latest back: with 5, 7, 3 used and 3 deleted, 7 is chosen if it is
        // still listed, else 5. If none is, m_lastUsed keeps the old id and lastUsedChild gives
        // nothing.
        const auto before = std::find_if(m_usedBefore.crbegin(), m_usedBefore.crend(),
                                         [&](qint64 id) { return isListed(id); });
        if (before != m_usedBefore.crend())
            setLastUsedChild(qint64(*before));
    }
    // Noted before the worker is asked, so that leaveOutDeleted already knows the child when the
    // next read arrives.
    m_deletionsAwaited.insert(childId, {deleted, progress});
    m_worker->deleteChild(childId);
}

// The worker is told 0 when no child is playing.
void ClassSession::setPlaying(std::optional<qint64> childId)
{
    m_worker->setPlaying(childId.value_or(0));
}

// Files the drill on disk and in memory, then sets the worker going; it does not wait for the
// server. Throws when the child is gone or the outbox cannot take the drill.
qint64 ClassSession::addDrill(qint64 childId, const DrillResult &played)
{
    // The teacher deleted the child since this computer listed it: the drill is nobody's.
    if (m_hasRead && !isListed(childId))
        throw StoreError::childGone(QString(), childId);
    DrillResult drill = played;
    // A drill played here gets the server's time: with m_serverAheadMs at 90000, an end at
    // 10:00:00 is filed as 10:01:30. A drill on paper keeps the time it came with.
    if (!drill.paper)
        drill.finishedAt = drill.finishedAt.addMSecs(m_serverAheadMs); // the local offset stays
    // The id made here names the drill in the outbox, in m_unsent and in the worker's report that
    // it was sent.
    const OutgoingDrill outgoing{QUuid::createUuid(), {childId, drill}};
    // On this computer's disk before anything is sent: a program killed from here on loses nothing.
    if (const QString failure = m_outbox.put(outgoing); !failure.isEmpty())
        throw StoreError(StoreError::Kind::Unavailable, m_outbox.folder(), failure);
    // Reached only when the outbox has the drill: a failed put has thrown by now and left these
    // lists as they were.
    m_unsent.insert(outgoing.id, outgoing.pending);
    m_filingOrder.insert(outgoing.id, ++m_lastFiled);
    m_lastDrillId = outgoing.id;
    // Not setLastUsedChild: the choice reaches the disk with the next keepChildren.
    choose(childId);
    m_worker->pass();
    emit connectionChanged();
    // No id of the server's is known yet; drillsOf lists drills on their way with 0 too.
    return 0;
}

// Joins the drills read with those still on their way. The summaries, counts and histories below
// all go through here, so a drill counts as soon as it is filed, with or without a connection.
QList<StoredDrill> ClassSession::drillsOf(qint64 childId) const
{
    if (m_hasRead && !isListed(childId)) // deleted: its drills on their way are nobody's
        return {};
    // Those on their way after those read, in the order they were filed: drills that end
    // together are the store's in that order.
    QList<std::pair<quint64, DrillResult>> mine;
    // Both lists are needed: without m_sentUnread a drill would vanish between its sending and the
    // next read.
    for (const QHash<QUuid, PendingDrill> *pendings : {&m_unsent, &m_sentUnread})
        for (auto pending = pendings->cbegin(); pending != pendings->cend(); ++pending)
            if (pending->childId == childId)
                mine.append({m_filingOrder.value(pending.key()), pending->drill});
    // A QHash gives its entries in no particular order, so the filing numbers restore it.
    std::sort(mine.begin(), mine.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<StoredDrill> drills = m_snapshot.drills.value(childId);
    for (const auto &[order, drill] : std::as_const(mine))
        drills.append({0, drill});
    sortByEnd(drills);
    return drills;
}

// Worked out afresh from drillsOf at each call, as are the three below; nothing is stored that a
// new drill would make stale.
ModeSummary ClassSession::summary(qint64 childId, int operation, int level)
{
    return summaryOf(drillsOf(childId), operation, level);
}

QList<DayBest> ClassSession::dailyBests(qint64 childId, int operation, int level)
{
    return dailyBestsOf(drillsOf(childId), operation, level);
}

QList<FactCount> ClassSession::mostMissed(qint64 childId, int operation, int limit, int recentDrills)
{
    return mostMissedOf(drillsOf(childId), operation, limit, recentDrills);
}

QList<ModeTotals> ClassSession::modeSummaries(qint64 childId)
{
    return modeTotalsOf(drillsOf(childId));
}

bool ClassSession::readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take)
{
    // Without an id, everyone's drills are handed over, child by child in the order of their
    // names.
    if (!childId)
        return handOver(everyonesHistory(), take);
    const auto child = std::find_if(m_snapshot.children.cbegin(), m_snapshot.children.cend(),
                                    [&](const Child &known) { return known.id == *childId; });
    // A child not in the list has an empty name here, and once a read was made drillsOf gives no
    // drills for it.
    return handOver(namedDrills(child == m_snapshot.children.cend() ? QString() : child->name, drillsOf(*childId)), take);
}

qint64 ClassSession::drillCount(std::optional<qint64> childId)
{
    if (childId)
        return drillsOf(*childId).size();
    // Added up through drillsOf, so that the count includes the drills on their way, as readDrills
    // does.
    qint64 count = 0;
    for (const Child &child : m_snapshot.children)
        count += drillsOf(child.id).size();
    return count;
}

// A change not yet written comes before the snapshot, which may still have the older settings. A
// child without settings gets the defaults.
ChildSettings ClassSession::childSettings(qint64 childId)
{
    if (const auto unsent = m_unsentChildSettings.constFind(childId); unsent != m_unsentChildSettings.cend())
        return unsent->second;
    return m_snapshot.childSettings.value(childId);
}

// A second change before the first is written replaces it under a higher number: after changes 4
// and 5, the report of 4 leaves 5 waiting in takeSettingsWritten.
void ClassSession::setChildSettings(qint64 childId, const ChildSettings &settings)
{
    const quint64 number = ++m_lastSettingNumber;
    m_unsentChildSettings.insert(childId, {number, settings});
    m_worker->setChildSettings(number, childId, settings);
}

// Looked up as in childSettings, but by child, operation and level together; a mode that was not
// set gives a default ModeSetting.
ModeSetting ClassSession::modeSetting(qint64 childId, int operation, int level)
{
    const std::tuple<qint64, int, int> key{childId, operation, level};
    if (const auto unsent = m_unsentModeSettings.find(key); unsent != m_unsentModeSettings.end())
        return unsent->second.second;
    const auto read = m_snapshot.modeSettings.find(key);
    return read == m_snapshot.modeSettings.end() ? ModeSetting() : read->second;
}

void ClassSession::setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting)
{
    // The same counter as for the children's settings, so that one reported number settles both
    // kinds.
    const quint64 number = ++m_lastSettingNumber;
    m_unsentModeSettings[{childId, operation, level}] = {number, setting};
    m_worker->setModeSetting(number, childId, operation, level, setting);
}

QList<StoredDrill> ClassSession::history(qint64 childId)
{
    return drillsOf(childId);
}

// Children of the same name keep the order of the snapshot's list, as the sort is stable, and each
// child's drills stay together in the order drillsOf gives.
QList<NamedDrill> ClassSession::everyonesHistory()
{
    QList<Child> byName = m_snapshot.children;
    // By code point, as SQLite and the class's server order names (UTF-16 units put 𠮷 before Ｋ).
    std::stable_sort(byName.begin(), byName.end(),
                     [](const Child &a, const Child &b) { return a.name.toUcs4() < b.name.toUcs4(); });
    QList<NamedDrill> drills;
    for (const Child &child : byName)
        for (const StoredDrill &drill : drillsOf(child.id))
            drills.append({child.name, drill});
    return drills;
}

} // namespace records
