// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/teacher_sessions.h"

#include "server/database_worker.h"
#include "server_http/own_thread.h"

#include <QRandomGenerator>
#include <QThread>
#include <QWebSocket>

#include <cstdio>

// Runs each sign-in on a new worker thread and keeps the accepted ones in a map keyed by token.
// signIn() parks a half-made session in m_signingIn until the worker's first reply either moves it
// into m_sessions or stops its thread. Later requests pass through worker(), which ends an overdue
// session and renews a current one. Sign-out and expiry both lead to end(), which drops the pages
// and then stops the thread without waiting; only the destructor waits.
struct TeacherSessions::Session {
    std::unique_ptr<QThread> thread;
    DatabaseWorker *worker = nullptr; // lives on the thread, deleted when it finishes
    // Monotonic milliseconds from nowMs(), so a change of the wall clock neither ends nor prolongs
    // a session.
    qint64 lastUsedMs = 0;
    // Children of the TeacherSessions object, not of this struct: dropping a Session doesn't
    // delete them, so end() has to.
    QList<QWebSocket *> pages;
};

namespace {

// 32 bytes make 44 base64 characters, the last a padding '='; without it the token has 43, all of
// them fit for a cookie value.
QByteArray newToken()
{
    quint32 words[8]; // 32 bytes
    // The token alone opens a session, so it comes from the system's generator, not from a seeded
    // sequence that could be predicted.
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

TeacherSessions::TeacherSessions(QString connection, DatabaseWorker &pupils, QString className,
                                 const records::Clock &clock, QObject *parent)
    : QObject(parent), m_connection(std::move(connection)), m_pupils(pupils), m_className(std::move(className)),
      m_clock(clock)
{
    // An unused session may outlast its limit by up to a minute here; worker() checks the time
    // itself, so it isn't served meanwhile.
    m_idleCheck.setInterval(60'000);
    connect(&m_idleCheck, &QTimer::timeout, this, &TeacherSessions::endIdle);
    m_idleCheck.start();
}

TeacherSessions::~TeacherSessions()
{
    for (auto &[token, session] : m_sessions) {
        for (QWebSocket *page : std::as_const(session->pages)) {
            // Deleting an open page can emit disconnected, whose handler would change the list
            // this loop is walking.
            page->disconnect(this);
            delete page;
        }
        session->thread->quit();
        // A QThread must not be destroyed while it runs, and the map frees these right after this
        // body.
        session->thread->wait();
    }
    for (const std::shared_ptr<Session> &session : std::as_const(m_signingIn)) {
        session->thread->quit();
        session->thread->wait();
    }
}

void TeacherSessions::signIn(const records::Login &login, SignedInDone done)
{
    // Sign-ins still connecting count too: with 97 sessions and 3 connecting, the next is refused,
    // so a burst can't pass the limit.
    if (int(m_sessions.size() + m_signingIn.size()) >= MostSessions)
        return done(Outcome::TooMany, {});
    auto session = std::make_shared<Session>();
    // Listed before the thread starts, so that the destructor can stop a sign-in that is still
    // connecting.
    m_signingIn.append(session);
    session->thread = std::make_unique<QThread>();
    // This ties connectNow to the thread's started signal, so it must come before start().
    session->worker = onThreadOfItsOwn(*session->thread, new DatabaseWorker(m_connection, login),
                                       &DatabaseWorker::connectNow);
    session->thread->start();
    DatabaseWorker *worker = session->worker;
    const auto isTeacher = [](records::ClassStore &store) {
        return Reply::json(200, {{QStringLiteral("teacher"), store.canChangeChildren()}});
    };
    // The connection is made when the thread starts, before this work is taken.
    worker->submit(QStringLiteral("sign-in"), isTeacher, this,
                   [this, session, done](const Reply &reply) {
                       if (reply.status != 200)
                           return signInRefused(session, done);
                       m_signingIn.removeOne(session);
                       // A missing or non-boolean value reads as false, so an unexpected reply
                       // refuses the sign-in.
                       if (!QJsonDocument::fromJson(reply.body).object().value(QLatin1String("teacher")).toBool()) {
                           stop(std::move(session->thread));
                           tellRefused(Outcome::NotATeacher);
                           return done(Outcome::NotATeacher, {});
                       }
                       const QByteArray token = newToken();
                       session->lastUsedMs = nowMs();
                       // Thread and worker pointer move to a new Session, leaving the shared one
                       // without a thread. It is stored before `done` runs, so the token already
                       // works when the caller gets it.
                       m_sessions.emplace(token, std::make_unique<Session>(std::move(*session)));
                       done(Outcome::SignedIn, token);
                   });
}

void TeacherSessions::signInRefused(const std::shared_ptr<Session> &session, const SignedInDone &done)
{
    m_signingIn.removeOne(session);
    stop(std::move(session->thread));
    // The pupils' connection asked now, not as last told: a database stopped a moment ago
    // refuses every login, and that is no wrong password.
    const auto tell = [this, done](bool reachable) {
        const Outcome outcome = reachable ? Outcome::WrongLogin : Outcome::Unreachable;
        tellRefused(outcome);
        done(outcome, {});
    };
    const auto ask = [](records::ClassStore &store) {
        store.schemaVersion(); // the cheapest question that needs the server
        return Reply{};
    };
    // If the job isn't taken, the last known state answers instead, so that `done` is still
    // called.
    if (!m_pupils.submit(QStringLiteral("sign-in"), ask, this, [tell](const Reply &reply) { tell(reply.status == 200); }))
        tell(m_pupils.reachable());
}

void TeacherSessions::tellRefused(Outcome outcome) const
{
    const QByteArray where = m_className.isEmpty() ? QByteArray("the class") : "class " + m_className.toUtf8();
    switch (outcome) {
    case Outcome::WrongLogin:
        std::fprintf(stderr, "pelmora-server: sign-in refused for a login of %s\n", where.constData());
        break;
    case Outcome::NotATeacher:
        std::fprintf(stderr, "pelmora-server: sign-in refused for a login of %s: not a teacher's (pelmora_teacher)\n",
                     where.constData());
        break;
    case Outcome::Unreachable:
        std::fprintf(stderr, "pelmora-server: a teacher's sign-in at %s: cannot reach the database\n", where.constData());
        break;
    case Outcome::SignedIn:
    case Outcome::TooMany:
        break;
    }
}

DatabaseWorker *TeacherSessions::worker(const QByteArray &token)
{
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return nullptr;
    // Checked before the use is noted; the other way round, an overdue session would be revived by
    // the very request that should find it ended.
    if (idle(*found->second)) {
        end(token);
        return nullptr;
    }
    found->second->lastUsedMs = nowMs();
    return found->second->worker;
}

void TeacherSessions::signOut(const QByteArray &token) { end(token); }

void TeacherSessions::takeLive(const QByteArray &token, std::unique_ptr<QWebSocket> page)
{
    // worker() may erase the session, so the lookup comes after it. Opening a page counts as use;
    // messages sent to it later don't.
    const auto found = worker(token) ? m_sessions.find(token) : m_sessions.end();
    if (found == m_sessions.end() || found->second->pages.size() >= MostPagesEach) {
        page->close(QWebSocketProtocol::CloseCodePolicyViolated);
        page.release()->deleteLater();
        return;
    }
    QWebSocket *socket = page.release();
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(1024); // the page sends nothing
    found->second->pages.append(socket);
    // Captures the token, not the session, which may be gone by then. Removing the page frees one
    // of the MostPagesEach places.
    connect(socket, &QWebSocket::disconnected, this, [this, token, socket] {
        if (const auto session = m_sessions.find(token); session != m_sessions.end())
            session->second->pages.removeOne(socket);
        socket->deleteLater();
    });
}

void TeacherSessions::classChanged()
{
    for (const auto &[token, session] : m_sessions)
        for (QWebSocket *page : std::as_const(session->pages))
            page->sendTextMessage(QStringLiteral(R"({"type":"changed"})"));
}

void TeacherSessions::end(const QByteArray &token)
{
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return;
    std::unique_ptr<Session> session = std::move(found->second);
    // Out of the map before its pages close, so nothing can find a session that is half ended.
    m_sessions.erase(found);
    for (QWebSocket *page : std::as_const(session->pages)) {
        // With the handler cut off, the list stays unchanged during the loop, and the page must be
        // deleted here.
        page->disconnect(this);
        page->close(QWebSocketProtocol::CloseCodeNormal);
        page->deleteLater();
    }
    stop(std::move(session->thread));
}

void TeacherSessions::endIdle()
{
    // Collected first, because end() erases from the map and would invalidate the loop's iterator.
    QList<QByteArray> ended;
    for (const auto &[token, session] : m_sessions)
        if (idle(*session))
            ended << token;
    for (const QByteArray &token : std::as_const(ended))
        end(token);
}

bool TeacherSessions::idle(const Session &session) const
{
    return nowMs() - session.lastUsedMs >= IdleLimitMs;
}

void TeacherSessions::stop(std::unique_ptr<QThread> thread)
{
    // Not waited for here: its worker may be in the middle of a statement.
    QThread *ending = thread.release();
    // Connected before quit(), or the thread could finish unnoticed and never be deleted.
    connect(ending, &QThread::finished, ending, &QObject::deleteLater);
    ending->quit();
}
