// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_store/class_listener.h"

#include "class_store/class_store.h"

#include <QSqlQuery>
#include <QTimer>


namespace records {

namespace {

// Drills (the child's id) and changes of the names and settings (no payload).
const QString DrillsChannel = QStringLiteral("pelmora_drills");
const QString StartChannel = QStringLiteral("pelmora_start");
const QString PlayingChannel = QStringLiteral("pelmora_playing"); // drills started and ended

} // namespace

ClassListener::ClassListener(QString connection, ClassListenerIntervals intervals, QObject *parent)
    : QObject(parent), m_connection(std::move(connection)), m_intervals(intervals)
{
}

ClassListener::~ClassListener() = default;

void ClassListener::start()
{
    if (m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { m_listening ? check() : connectAndListen(); });
    // Made here: the driver's socket notifier belongs to this thread.
    m_link.emplace(QStringLiteral("QPSQL"), QStringLiteral("listener"));
    QSqlDatabase &db = m_link->db();
    if (!m_link->hasDriver())
        return; // no driver: the store says why; nothing to hear
    ClassStore::useConnection(db, m_connection);
    connect(db.driver(), &QSqlDriver::notification, this, &ClassListener::take);
    connectAndListen();
}

void ClassListener::connectAndListen()
{
    if (!m_link->db().open() || !ClassStore::limitWaits(m_link->db(), ClassStore::EverydayLimits)
        || !m_link->db().driver()->subscribeToNotification(DrillsChannel)
        || !m_link->db().driver()->subscribeToNotification(StartChannel)
        || !m_link->db().driver()->subscribeToNotification(PlayingChannel))
        return drop();
    setListening(true);
    m_timer->start(m_intervals.checkMs);
}

void ClassListener::check()
{
    if (!m_link->db().isOpen() || !QSqlQuery(m_link->db()).exec(QStringLiteral("SELECT 1")))
        return drop();
    m_timer->start(m_intervals.checkMs);
}

void ClassListener::drop()
{
    // Closing drops the driver's subscriptions with its socket notifier; they are made afresh.
    m_link->db().close();
    setListening(false);
    m_timer->start(m_intervals.retryMs);
}

void ClassListener::take(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload)
{
    Q_UNUSED(source) // this connection files nothing: every notice is another's
    if (name == StartChannel) {
        bool ok = false;
        const qint64 id = payload.toString().toLongLong(&ok);
        if (ok && id > 0)
            emit startHeard(id);
    } else if (name == PlayingChannel) {
        emit playingChanged();
    } else if (name == DrillsChannel) {
        const std::optional<qint64> childId = changedChild(payload.toString());
        if (!childId)
            return;
        // The driver hands over every notice it has read at once: one signal for each child.
        if (m_changesToTell.isEmpty())
            QMetaObject::invokeMethod(this, [this] {
                QSet<qint64> changes;
                changes.swap(m_changesToTell);
                if (changes.contains(0)) {
                    emit classChanged(0); // covers every child's
                    return;
                }
                for (const qint64 child : std::as_const(changes))
                    emit classChanged(child);
            }, Qt::QueuedConnection);
        m_changesToTell.insert(*childId);
    }
}

std::optional<qint64> ClassListener::changedChild(const QString &payload)
{
    if (payload.isEmpty())
        return 0;
    bool ok = false;
    const qint64 id = payload.toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return id;
}

void ClassListener::setListening(bool listening)
{
    if (listening == m_listening)
        return;
    m_listening = listening;
    emit listeningChanged(listening);
}

} // namespace records
