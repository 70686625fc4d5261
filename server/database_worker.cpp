// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/database_worker.h"

#include <QTimer>

#include <cstdio>

using records::StoreError;

DatabaseWorker::DatabaseWorker(QString connection, std::optional<records::Login> login)
    : m_connection(std::move(connection)), m_login(std::move(login))
{
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, &DatabaseWorker::connectNow);
}

DatabaseWorker::~DatabaseWorker() = default;

bool DatabaseWorker::submit(const QString &client, Work work, QObject *context, Done done)
{
    QMutexLocker lock(&m_mutex);
    if (!m_waiting.push(client, {std::move(work), context, std::move(done)}))
        return false;
    if (!m_runScheduled) {
        m_runScheduled = true;
        QMetaObject::invokeMethod(this, &DatabaseWorker::runWaiting, Qt::QueuedConnection);
    }
    return true;
}

void DatabaseWorker::runWaiting()
{
    // One job a turn, then back to the event loop: the retry timer and the checks get their turn too.
    std::optional<Job> job;
    {
        QMutexLocker lock(&m_mutex);
        job = m_waiting.pop();
        m_runScheduled = !m_waiting.isEmpty();
        if (m_runScheduled)
            QMetaObject::invokeMethod(this, &DatabaseWorker::runWaiting, Qt::QueuedConnection);
    }
    if (!job || !job->context)
        return;
    const Reply reply = m_store ? run(job->work) : Reply::unreachable();
    QMetaObject::invokeMethod(job->context.data(), [done = std::move(job->done), reply] { done(reply); },
                              Qt::QueuedConnection);
}

Reply DatabaseWorker::run(const Work &work)
{
    // A connection found broken is made again at once, and the work tried once more on it (all
    // of it may be done twice: a drill is kept once by its UUID, a setting is the same again), so
    // that the first request after the database restarted is not refused for nothing.
    for (int attempt = 0;; ++attempt) {
        try {
            return work(*m_store);
        } catch (const StoreError &error) {
            switch (error.kind()) {
            case StoreError::Kind::NoServer:
            case StoreError::Kind::NoClassSchema:
            case StoreError::Kind::NewerSchema:
                std::fprintf(stderr, "pelmora-server: %s\n", error.what());
                m_toldUnreachable = true;
                setStore(nullptr);
                if (attempt == 0)
                    connectNow();
                if (!m_store)
                    return Reply::unreachable();
                break;
            case StoreError::Kind::ChildGone:
                return Reply::error(422, QStringLiteral("no such child"));
            case StoreError::Kind::Refused: // the database's own checks: a drill that cannot be
                return Reply::error(422, QStringLiteral("not possible"));
            case StoreError::Kind::Busy: // another session's lock held past our wait: later
                return Reply::unreachable();
            default:
                std::fprintf(stderr, "pelmora-server: %s\n", error.what());
                return Reply::error(500, QStringLiteral("not stored"));
            }
        } catch (const std::exception &error) {
            std::fprintf(stderr, "pelmora-server: %s\n", error.what());
            return Reply::error(500, QStringLiteral("not stored"));
        }
    }
}

void DatabaseWorker::connectNow()
{
    if (m_store)
        return;
    try {
        setStore(std::make_unique<records::ClassStore>(m_connection, records::ClassStore::Purpose::Drills, m_login));
        if (!m_login && m_store->canChangeChildren())
            std::fprintf(stderr, "pelmora-server: this login may change the class's names;"
                                 " give the server a pupil's login (pelmora_pupil)\n");
    } catch (const StoreError &error) {
        // A teacher's sign-in refused is told by the sessions, without the login and the
        // database's words about it.
        if (!m_toldUnreachable && !m_login) // once, not at every try
            std::fprintf(stderr, "pelmora-server: %s\n", error.what());
        m_toldUnreachable = true;
        setStore(nullptr);
    }
}

void DatabaseWorker::checkConnection()
{
    if (!m_store)
        return connectNow();
    run([](records::ClassStore &store) {
        store.schemaVersion(); // the cheapest question that needs the server
        return Reply{};
    });
}

void DatabaseWorker::setStore(std::unique_ptr<records::ClassStore> store)
{
    m_store = std::move(store);
    const bool reachable = bool(m_store);
    if (reachable)
        m_toldUnreachable = false;
    else
        m_retry->start();
    if (reachable != m_reachable.exchange(reachable))
        emit reachableChanged(reachable);
}
