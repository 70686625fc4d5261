// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class's database, spoken to from one thread of its own with one connection (a pupil's
// login) that it owns: the HTTP thread hands it work and is answered back on its own thread, so
// that a slow database never holds up the page's files or another browser's answer. The work is
// taken from each client address in turn (FairQueue). While the database cannot be reached,
// work is answered 503 at once and the connection is tried again every RetryMs; a failure on the
// way (the server stopped) drops the connection and starts those tries. A signed-in teacher's
// worker connects as the teacher's login, its password held here in memory only.

#include "class_store/class_store.h"
#include "server_http/fair_queue.h"
#include "server_http/reply.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

class DatabaseWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryMs = 2000;
    static constexpr int WaitingPerClient = 64;

    using Work = std::function<Reply(records::ClassStore &)>;
    using Done = std::function<void(const Reply &)>;

    explicit DatabaseWorker(QString connection, std::optional<records::Login> login = std::nullopt);
    ~DatabaseWorker() override;

    // From any thread. Queues the work of that client; `done` is called with its reply on the
    // thread of `context`, unless the context is gone by then. False, with nothing queued, when
    // the client has WaitingPerClient requests waiting already.
    bool submit(const QString &client, Work work, QObject *context, Done done);

    // On the worker's thread (queued): connect now; see whether the connection still works.
    void connectNow();
    void checkConnection();

    bool reachable() const { return m_reachable; } // as last told

signals:
    void reachableChanged(bool reachable);

private:
    struct Job {
        Work work;
        QPointer<QObject> context;
        Done done;
    };
    void runWaiting();
    Reply run(const Work &work);
    void setStore(std::unique_ptr<records::ClassStore> store);

    QString m_connection;
    std::optional<records::Login> m_login;
    std::unique_ptr<records::ClassStore> m_store;
    QTimer *m_retry = nullptr;
    std::atomic<bool> m_reachable = false;
    bool m_toldUnreachable = false;
    QMutex m_mutex; // guards the two below, which any thread reaches through submit()
    FairQueue<Job> m_waiting{WaitingPerClient};
    bool m_runScheduled = false;
};
