// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teachers signed in on their page: each a session, known by a random token that the
// browser keeps in a cookie, with a connection of its own to the class's database as the
// teacher's login, on a thread of its own (a DatabaseWorker), so that the database decides what
// the teacher may do. A session ends when signed out, or after IdleLimitMs without use; its
// connection, its password and its live pages go with it.
// The sign-in's outcome: the login must be one that may change the class's children (the
// pelmora_teacher role); a login the database refuses while the pupils' own connection works
// is a wrong login or password, told as one, whichever it was. Each refusal is logged as one
// line naming the class only: never the login, its password or the connection string.

#include "class_store/class_store.h"
#include "records/clock.h"
#include "server_http/reply.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class DatabaseWorker;
class QThread;
class QWebSocket;

class TeacherSessions : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 IdleLimitMs = 10LL * 60 * 60 * 1000; // a school day
    static constexpr int MostSessions = 100;
    static constexpr int MostPagesEach = 8;

    enum class Outcome { SignedIn, WrongLogin, NotATeacher, Unreachable, TooMany };
    using SignedInDone = std::function<void(Outcome, const QByteArray &token)>;

    // `pupils`: the server's own worker, whose reach tells a refused login from a database away;
    // `className`: the class as the log names it (empty for a server's one class); `clock`: what
    // a session's time without use is measured on.
    TeacherSessions(QString connection, DatabaseWorker &pupils, QString className = {},
                    const records::Clock &clock = records::systemClock(), QObject *parent = nullptr);
    ~TeacherSessions() override;

    // Connects as the login off this thread; `done` is called on this thread, with the new
    // session's token when signed in.
    void signIn(const records::Login &login, SignedInDone done);
    // The session's worker, its use noted; none for no such session (or one over its time).
    DatabaseWorker *worker(const QByteArray &token);
    void signOut(const QByteArray &token);
    // A live page of the session, told of every change to the class; closed without a session.
    void takeLive(const QByteArray &token, std::unique_ptr<QWebSocket> page);
    void classChanged(); // a drill filed, a child's drill started or ended, the class changed

private:
    struct Session;
    void end(const QByteArray &token);
    void endIdle();
    bool idle(const Session &session) const;
    qint64 nowMs() const { return m_clock.monotonic().count(); }
    void signInRefused(const std::shared_ptr<Session> &session, const SignedInDone &done);
    void tellRefused(Outcome outcome) const;
    static void stop(std::unique_ptr<QThread> thread);

    QString m_connection;
    DatabaseWorker &m_pupils;
    QString m_className;
    std::map<QByteArray, std::unique_ptr<Session>> m_sessions;
    QList<std::shared_ptr<Session>> m_signingIn; // connecting, not yet told
    const records::Clock &m_clock;
    QTimer m_idleCheck;
};
