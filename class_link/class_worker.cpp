// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_link/class_worker.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace records {

ClassWorker::ClassWorker(QString connection, Outbox outbox, const Clock &clock, ClassReadIntervals intervals,
                         ClassRetryIntervals retry)
    : m_connection(std::move(connection)), m_outbox(std::move(outbox)), m_clock(clock), m_intervals(intervals),
      m_retry(retry)
{
}

ClassWorker::~ClassWorker() = default;

void ClassWorker::start()
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ClassWorker::pass);
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, this, &ClassWorker::passAndRead);
    pass();
    if (m_stopping)
        return;
    m_listener = new ClassListener(m_connection, m_retry.listener, this);
    connect(m_listener, &ClassListener::classChanged, this, &ClassWorker::takeNotice);
    connect(m_listener, &ClassListener::startHeard, this, &ClassWorker::takeStart);
    connect(m_listener, &ClassListener::listeningChanged, this, [this](bool listening) {
        if (listening) { // what was filed while nobody listened
            m_wanted.names = m_wanted.chosen = true;
            readSoon();
        }
        else if (m_timer && m_timer->remainingTime() > m_intervals.deafMs)
            again(m_intervals.deafMs);
        emit listeningChanged(listening);
    });
    m_listener->start();
}

int ClassWorker::readMs() const
{
    return m_listener && m_listener->listening() ? m_intervals.listeningMs : m_intervals.deafMs;
}

void ClassWorker::readSoon()
{
    if (m_stopping || m_noticeTimer->isActive())
        return;
    const qint64 since = m_sinceRead.isValid() ? m_sinceRead.elapsed() : NoticeReadGapMs;
    m_noticeTimer->start(int(std::max<qint64>(0, NoticeReadGapMs - since)));
}

void ClassWorker::takeNotice(qint64 childId)
{
    if (childId != 0 && childId != m_chosenChild)
        return;
    m_wanted.chosen = true; // the class as a whole covers the chosen child's drills too
    m_wanted.names = m_wanted.names || childId == 0;
    readSoon();
}

void ClassWorker::chooseChild(qint64 childId)
{
    if (childId == m_chosenChild)
        return;
    m_chosenChild = childId;
    m_wanted.chosen = true;
    if (m_timer) // started: the newly chosen child's figures are read now, not at the fallback
        passAndRead();
}

void ClassWorker::takeStart()
{
    // A notice's payload is only a hint (anyone may NOTIFY): every notice of a burst asks for the
    // same one read of the newest start, after the driver has handed over the whole burst.
    if (m_stopping || m_startReadAsked)
        return;
    m_startReadAsked = true;
    QMetaObject::invokeMethod(this, &ClassWorker::readNewestStart, Qt::QueuedConnection);
}

void ClassWorker::readNewestStart()
{
    m_startReadAsked = false;
    if (m_stopping)
        return;
    try {
        const std::optional<ClassStore::NewestStart> newest = store().newestStart(m_lastStartRead);
        if (!newest)
            return;
        m_lastStartRead = newest->id; // its row is read: each start is handed on once
        if (newest->start)
            emit started(*newest->start);
    } catch (const StoreError &error) {
        failedWith(error);
    }
}

ClassStore &ClassWorker::store()
{
    if (!m_store) {
        m_store = std::make_unique<ClassStore>(m_connection);
        // The server's clock against ours, halfway through the round trip: a pupil's computer
        // set a day wrong would otherwise file its drills on the wrong day for the whole class.
        const qint64 before = m_clock.now().toMSecsSinceEpoch();
        const qint64 server = m_store->serverTimeMs();
        const qint64 after = m_clock.now().toMSecsSinceEpoch();
        emit clockMeasured(server - (before + after) / 2);
    }
    return *m_store;
}

void ClassWorker::again(int ms)
{
    if (m_timer)
        m_timer->start(ms);
}

void ClassWorker::failedWith(const StoreError &error)
{
    // A broken connection is made afresh at the next pass.
    m_store.reset();
    emit failed(error.oneLine(), error.summary());
    again(m_retry.retryMs);
}

void ClassWorker::pass()
{
    sendAndRead(false);
}

void ClassWorker::passAndRead()
{
    sendAndRead(true);
}

// Sends what waits, each drill in a transaction of its own; then reads what was asked for, and
// the names and the chosen child's new drills when the last such read is ReadMs old: not after
// every drill, which forty computers would pay for.
void ClassWorker::sendAndRead(bool readNow)
{
    try {
        ClassStore &server = store();
        writePlaying(server);
        while (!m_settings.isEmpty()) {
            try {
                m_settings.front().second(server);
            } catch (const StoreError &error) {
                if (error.kind() != StoreError::Kind::Refused)
                    throw;
                // One the server takes no such value of: dropped, not tried for ever.
            }
            emit settingsWritten(m_settings.takeFirst().first);
        }
        sendWaitingDrills(server);
        if (m_stopping)
            return;
        const int readEvery = readMs();
        const bool due = !m_sinceFallbackRead.isValid() || m_sinceFallbackRead.hasExpired(readEvery);
        if (due) {
            m_wanted.names = m_wanted.chosen = true;
            m_sinceFallbackRead.start();
        }
        if (readNow || due)
            readWanted(server);
        again(int(readEvery - std::min<qint64>(m_sinceFallbackRead.elapsed(), readEvery)));
    } catch (const StoreError &error) {
        failedWith(error);
    }
}

// Every drill in the outbox, a drill put there while others were sent too: a drill never waits
// behind a read.
void ClassWorker::sendWaitingDrills(ClassStore &server)
{
    QSet<QUuid> tried;
    for (bool more = true; more;) {
        more = false;
        for (const OutgoingDrill &drill : m_outbox.waiting()) {
            if (m_stopping)
                return;
            if (tried.contains(drill.id))
                continue;
            tried.insert(drill.id);
            more = true;
            try {
                if (!drill.pending.childId) // an outbox file written by hand: nobody's, never sent
                    throw StoreError::childGone(QString(), 0);
                server.addDrill(*drill.pending.childId, drill.pending.drill, drill.id);
                m_outbox.remove(drill.id); // only now: the server has it
            } catch (const StoreError &error) {
                if (error.kind() != StoreError::Kind::ChildGone && error.kind() != StoreError::Kind::Refused)
                    throw;
                // The teacher deleted the child, or the server takes no such drill (one left
                // over an hour): kept, never sent, and the drills after it go on.
                m_outbox.setAside(drill.id);
            }
            emit sent(drill.id);
        }
    }
}

namespace {

qint64 newestId(const QHash<qint64, QList<StoredDrill>> &drills, qint64 newest)
{
    for (const QList<StoredDrill> &childs : drills)
        for (const StoredDrill &drill : childs)
            newest = std::max(newest, drill.id);
    return newest;
}

} // namespace

// The names the first time and when asked; the chosen child's drills whole the first time it is
// chosen, then only from a little before the newest one read, so that none filed late is missed.
void ClassWorker::readWanted(ClassStore &server)
{
    const Wanted wanted = m_wanted;
    m_wanted = {};
    ClassUpdate update;
    update.child = 0; // nobody's drills, unless the chosen child's are read below
    if (wanted.names || !m_namesRead)
        update.names = server.namesAndSettings();
    const auto seen = m_seenUpTo.constFind(m_chosenChild);
    const bool known = seen != m_seenUpTo.cend();
    if (m_chosenChild != 0 && (wanted.chosen || !known)) {
        const qint64 upTo = known ? *seen : 0;
        update.child = m_chosenChild;
        update.drills = server.drillsAfter(known ? std::max<qint64>(0, upTo - IdsReadAgain) : 0, m_chosenChild);
        m_seenUpTo.insert(m_chosenChild, newestId(update.drills, upTo));
    } else if (!update.names) {
        return; // nothing asked for
    }
    m_namesRead = true;
    m_sinceRead.start();
    emit readMore(update);
}

void ClassWorker::addChild(const QString &name)
{
    try {
        store().addChild(name);
    } catch (const StoreError &error) {
        return failedWith(error);
    }
    m_wanted.names = true;
    passAndRead();
}

void ClassWorker::deleteChild(qint64 childId)
{
    try {
        store().deleteChild(childId);
    } catch (const StoreError &error) {
        return failedWith(error);
    }
    emit childDeleted(childId);
    m_wanted.names = true;
    passAndRead();
}

void ClassWorker::setPlaying(qint64 childId)
{
    m_playing = childId;
    m_playingToWrite = true;
    if (m_stopping || !m_timer) // not started yet: written by the first pass
        return;
    try {
        writePlaying(store());
    } catch (const StoreError &error) {
        failedWith(error);
    }
}

void ClassWorker::writePlaying(ClassStore &server)
{
    if (!m_playingToWrite)
        return;
    if (m_playingOnServer != 0 && m_playingOnServer != m_playing) {
        server.setPlaying(m_playingOnServer, false);
        m_playingOnServer = 0;
    }
    if (m_playing != 0) {
        server.setPlaying(m_playing, true);
        m_playingOnServer = m_playing;
    }
    m_playingToWrite = false;
}

void ClassWorker::setChildSettings(quint64 number, qint64 childId, const ChildSettings &settings)
{
    m_settings.append({number, [=](ClassStore &server) { server.setChildSettings(childId, settings); }});
    pass();
}

void ClassWorker::setModeSetting(quint64 number, qint64 childId, int operation, int level, const ModeSetting &setting)
{
    m_settings.append(
        {number, [=](ClassStore &server) { server.setModeSetting(childId, operation, level, setting); }});
    pass();
}

} // namespace records
