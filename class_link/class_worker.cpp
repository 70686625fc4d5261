// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_link/class_worker.h"
#include "store_texts/store_error_texts.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace records {

// What a pass asks of the server, decided on the worker's thread before it goes.
namespace {

struct PassRequest {
    QList<std::function<void(ClassStore &)>> namesChanges;
    bool writePlaying = false;
    qint64 playing = 0;
    qint64 playingOnServer = 0;
    QList<std::pair<quint64, std::function<void(ClassStore &)>>> settings;
    bool read = false;
    bool due = false; // the read is the fallback's
    bool names = false;
    qint64 child = 0;  // whose drills are read (0: nobody's)
    qint64 afterId = 0;
};

// A failure of the server's reach, or of the moment: a change refused for what it is is not
// tried again.
bool worthTryingAgain(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreError &error) {
        using Kind = StoreError::Kind;
        return error.kind() == Kind::NoServer || error.kind() == Kind::Busy || error.kind() == Kind::Unavailable
            || error.kind() == Kind::ChangedMeanwhile;
    } catch (...) {
        return false;
    }
}

qint64 newestId(const QHash<qint64, QList<StoredDrill>> &drills, qint64 newest)
{
    for (const QList<StoredDrill> &childs : drills)
        for (const StoredDrill &drill : childs)
            newest = std::max(newest, drill.id);
    return newest;
}

} // namespace

// What a pass did, as far as it came: filled on the operations' thread, taken on the worker's.
struct ClassWorker::PassResult {
    PassRequest request;
    std::optional<qint64> serverAheadMs; // measured at a new connection
    int namesChangesMade = 0; // of the request's, from the first
    std::optional<qint64> playingOnServer; // as written
    std::optional<quint64> settingsWritten; // up to this number
    QList<QUuid> sent;
    std::optional<ClassUpdate> update;
};

ClassWorker::ClassWorker(ClassLineOperations &operations, Outbox outbox, ClassReadIntervals intervals,
                         ClassRetryIntervals retry)
    : m_operations(operations), m_outbox(std::move(outbox)), m_intervals(intervals), m_retry(retry)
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
    // After the first pass, on the operations' thread, whose event loop hears the notices.
    m_operations.run(
        [worker = this, stopping = m_stopping](ClassLine &line) {
            if (*stopping)
                return;
            ClassListener &listener = line.listener();
            connect(&listener, &ClassListener::classChanged, worker, &ClassWorker::takeNotice);
            connect(&listener, &ClassListener::startHeard, worker, &ClassWorker::takeStart);
            connect(&listener, &ClassListener::listeningChanged, worker, &ClassWorker::takeListening);
            listener.start();
        },
        this, [](const std::exception_ptr &) {});
}

void ClassWorker::takeListening(bool listening)
{
    m_listening = listening;
    if (listening) { // what was filed while nobody listened
        m_wanted.names = m_wanted.chosen = true;
        readSoon();
    } else if (m_timer && m_timer->remainingTime() > m_intervals.deafMs) {
        again(m_intervals.deafMs);
    }
    emit listeningChanged(listening);
}

int ClassWorker::readMs() const
{
    return m_listening ? m_intervals.listeningMs : m_intervals.deafMs;
}

void ClassWorker::readSoon()
{
    if (*m_stopping || m_noticeTimer->isActive())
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
    if (*m_stopping || m_startReadAsked)
        return;
    m_startReadAsked = true;
    QMetaObject::invokeMethod(this, &ClassWorker::readNewestStart, Qt::QueuedConnection);
}

void ClassWorker::readNewestStart()
{
    m_startReadAsked = false;
    if (*m_stopping)
        return;
    auto newest = std::make_shared<std::optional<ClassStore::NewestStart>>();
    auto measured = std::make_shared<std::optional<qint64>>();
    m_operations.run(
        [after = m_lastStartRead, newest, measured](ClassLine &line) {
            try {
                *newest = line.server(*measured).newestStart(after);
            } catch (const StoreError &) {
                line.drop();
                throw;
            }
        },
        this, [this, newest, measured](const std::exception_ptr &failure) {
            if (*measured)
                emit clockMeasured(**measured);
            if (failure)
                return failedWith(failure);
            if (!*newest)
                return;
            // Reads asked while another was under way ask after the same start and may answer the
            // same one: each start is handed on once, by the first answer that brings it.
            const bool unseen = (*newest)->id > m_lastStartRead;
            m_lastStartRead = std::max(m_lastStartRead, (*newest)->id);
            if (unseen && (*newest)->start)
                emit started(*(*newest)->start);
        });
}

void ClassWorker::again(int ms)
{
    if (m_timer)
        m_timer->start(ms);
}

void ClassWorker::failedWith(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreError &error) {
        emit failed(store_texts::oneLine(error), store_texts::summary(error));
    } catch (const std::exception &error) {
        emit failed(QString::fromLocal8Bit(error.what()), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        emit failed(QStringLiteral("unknown failure"), QStringLiteral("unknown failure"));
    }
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

namespace {

// Every drill in the outbox, a drill put there while others were sent too: a drill never waits
// behind a read.
void sendWaitingDrills(ClassStore &server, const Outbox &outbox, const std::atomic<bool> &stopping, QList<QUuid> &sent)
{
    QSet<QUuid> tried;
    for (bool more = true; more;) {
        more = false;
        for (const OutgoingDrill &drill : outbox.waiting()) {
            if (stopping)
                return;
            if (tried.contains(drill.id))
                continue;
            tried.insert(drill.id);
            more = true;
            try {
                if (!drill.pending.childId) // an outbox file written by hand: nobody's, never sent
                    throw StoreError::childGone(QString(), 0);
                server.addDrill(*drill.pending.childId, drill.pending.drill, drill.id);
                outbox.remove(drill.id); // only now: the server has it
            } catch (const StoreError &error) {
                if (error.kind() != StoreError::Kind::ChildGone && error.kind() != StoreError::Kind::Refused)
                    throw;
                // The teacher deleted the child, or the server takes no such drill (one left
                // over an hour): kept, never sent, and the drills after it go on.
                outbox.setAside(drill.id);
            }
            sent.append(drill.id);
        }
    }
}

} // namespace

// Sends what waits, each drill in a transaction of its own; then reads what was asked for, and
// the names and the chosen child's new drills when the last such read is ReadMs old: not after
// every drill, which forty computers would pay for. One pass at a time: one asked meanwhile
// follows it.
void ClassWorker::sendAndRead(bool readNow)
{
    if (*m_stopping)
        return;
    if (m_passing) {
        m_passAgain = true;
        m_readAgain = m_readAgain || readNow;
        return;
    }
    auto result = std::make_shared<PassResult>();
    PassRequest &request = result->request;
    for (const NamesChange &change : std::as_const(m_namesChanges))
        request.namesChanges.append(change.change);
    if (!m_namesChanges.isEmpty()) // the names as changed
        m_wanted.names = readNow = true;
    request.writePlaying = m_playingToWrite;
    request.playing = m_playing;
    request.playingOnServer = m_playingOnServer;
    request.settings = m_settings;
    request.due = !m_sinceFallbackRead.isValid() || m_sinceFallbackRead.hasExpired(readMs());
    request.read = readNow || request.due;
    if (request.read) {
        // The names the first time and when asked; the chosen child's drills whole the first
        // time it is chosen, then only from a little before the newest one read, so that none
        // filed late is missed.
        request.names = m_wanted.names || request.due || !m_namesRead;
        const auto seen = m_seenUpTo.constFind(m_chosenChild);
        const bool known = seen != m_seenUpTo.cend();
        if (m_chosenChild != 0 && (m_wanted.chosen || request.due || !known)) {
            request.child = m_chosenChild;
            request.afterId = known ? std::max<qint64>(0, *seen - IdsReadAgain) : 0;
        }
        m_wanted = {};
    }
    m_passing = true;
    m_operations.run(
        [result, outbox = m_outbox, stopping = m_stopping](ClassLine &line) {
            const PassRequest &request = result->request;
            if (*stopping)
                return;
            try {
                ClassStore &server = line.server(result->serverAheadMs);
                for (const auto &change : request.namesChanges) {
                    change(server);
                    ++result->namesChangesMade;
                }
                if (request.writePlaying) {
                    if (request.playingOnServer != 0 && request.playingOnServer != request.playing) {
                        server.setPlaying(request.playingOnServer, false);
                        result->playingOnServer = 0;
                    }
                    if (request.playing != 0)
                        server.setPlaying(request.playing, true);
                    result->playingOnServer = request.playing;
                }
                for (const auto &[number, write] : request.settings) {
                    try {
                        write(server);
                    } catch (const StoreError &error) {
                        if (error.kind() != StoreError::Kind::Refused)
                            throw;
                        // One the server takes no such value of: dropped, not tried for ever.
                    }
                    result->settingsWritten = number;
                }
                sendWaitingDrills(server, outbox, *stopping, result->sent);
                if (*stopping || !request.read)
                    return;
                ClassUpdate update;
                update.child = request.child; // 0: no child's drills, the names only
                if (request.names)
                    update.names = server.namesAndSettings();
                if (request.child != 0)
                    update.drills = server.drillsAfter(request.afterId, request.child);
                if (update.names || request.child != 0)
                    result->update = std::move(update);
            } catch (const StoreError &) {
                line.drop(); // a broken connection is made afresh at the next pass
                throw;
            }
        },
        this, [this, result](const std::exception_ptr &failure) { tookPass(*result, failure); });
}

void ClassWorker::tookPass(const PassResult &result, const std::exception_ptr &failure)
{
    m_passing = false;
    const PassRequest &request = result.request;
    if (result.serverAheadMs)
        emit clockMeasured(*result.serverAheadMs);
    for (int made = 0; made < result.namesChangesMade && !m_namesChanges.isEmpty(); ++made)
        if (const NamesChange change = m_namesChanges.takeFirst(); change.done)
            change.done();
    const bool failedAtANamesChange = failure && result.namesChangesMade < request.namesChanges.size();
    if (failedAtANamesChange && !m_namesChanges.isEmpty() && !worthTryingAgain(failure))
        m_namesChanges.removeFirst(); // the server takes no such change: not tried for ever
    if (result.playingOnServer) {
        m_playingOnServer = *result.playingOnServer;
        if (*result.playingOnServer == request.playing && m_playing == request.playing)
            m_playingToWrite = false;
    }
    if (result.settingsWritten) {
        m_settings.removeIf([&](const auto &setting) { return setting.first <= *result.settingsWritten; });
        emit settingsWritten(*result.settingsWritten);
    }
    for (const QUuid &id : result.sent)
        emit sent(id);
    if (result.update) {
        const ClassUpdate &update = *result.update;
        if (request.child != 0) {
            const qint64 upTo = m_seenUpTo.value(request.child, 0);
            m_seenUpTo.insert(request.child, newestId(update.drills, upTo));
        }
        m_namesRead = m_namesRead || update.names.has_value();
        m_sinceRead.start();
        if (request.due)
            m_sinceFallbackRead.start();
        emit readMore(update);
    } else if (request.read && !*m_stopping) { // not read: asked again
        m_wanted.names = m_wanted.names || request.names;
        m_wanted.chosen = m_wanted.chosen || request.child != 0;
    }
    if (*m_stopping)
        return;
    if (failure) {
        failedWith(failure);
    } else {
        const int readEvery = readMs();
        again(int(readEvery - std::min<qint64>(m_sinceFallbackRead.elapsed(), readEvery)));
    }
    if (m_passAgain) {
        m_passAgain = false;
        sendAndRead(std::exchange(m_readAgain, false));
    }
}

// Asked even when stopping: a change the teacher made is not lost at the window's close. One the
// server could not take then is tried again at the next passes.
void ClassWorker::changeChildren(const NamesChange &change)
{
    if (!m_namesChanges.isEmpty()) { // after those waiting, in the order asked
        m_namesChanges.append(change);
        return passAndRead();
    }
    auto measured = std::make_shared<std::optional<qint64>>();
    m_operations.run(
        [change = change.change, measured](ClassLine &line) {
            try {
                change(line.server(*measured));
            } catch (const StoreError &) {
                line.drop();
                throw;
            }
        },
        this, [this, change, measured](const std::exception_ptr &failure) {
            if (*measured)
                emit clockMeasured(**measured);
            if (failure) {
                if (worthTryingAgain(failure))
                    m_namesChanges.append(change);
                return failedWith(failure);
            }
            if (change.done)
                change.done();
            m_wanted.names = true;
            passAndRead();
        });
}

void ClassWorker::addChild(const QString &name)
{
    changeChildren({[name](ClassStore &server) { server.addChild(name); }, {}});
}

void ClassWorker::deleteChild(qint64 childId)
{
    changeChildren({[childId](ClassStore &server) { server.deleteChild(childId); },
                    [this, childId] { emit childDeleted(childId); }});
}

void ClassWorker::setPlaying(qint64 childId)
{
    m_playing = childId;
    m_playingToWrite = true;
    if (m_timer) // not started yet: written by the first pass
        pass();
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
