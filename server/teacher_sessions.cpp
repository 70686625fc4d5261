// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/teacher_sessions.h"

#include "server/database_worker.h"
#include "server/own_thread.h"

#include <QRandomGenerator>
#include <QThread>
#include <QWebSocket>

struct TeacherSessions::Session {
    std::unique_ptr<QThread> thread;
    DatabaseWorker *worker = nullptr; // lives on the thread, deleted when it finishes
    qint64 lastUsedMs = 0;
    QList<QWebSocket *> pages;
};

namespace {

QByteArray newToken()
{
    quint32 words[8]; // 32 bytes
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

TeacherSessions::TeacherSessions(QString connection, const DatabaseWorker &pupils, const records::Clock &clock,
                                 QObject *parent)
    : QObject(parent), m_connection(std::move(connection)), m_pupils(pupils), m_clock(clock)
{
    m_idleCheck.setInterval(60'000);
    connect(&m_idleCheck, &QTimer::timeout, this, &TeacherSessions::endIdle);
    m_idleCheck.start();
}

TeacherSessions::~TeacherSessions()
{
    for (auto &[token, session] : m_sessions) {
        for (QWebSocket *page : std::as_const(session->pages)) {
            page->disconnect(this);
            delete page;
        }
        session->thread->quit();
        session->thread->wait();
    }
    for (const std::shared_ptr<Session> &session : std::as_const(m_signingIn)) {
        session->thread->quit();
        session->thread->wait();
    }
}

void TeacherSessions::signIn(const records::Login &login, SignedInDone done)
{
    if (int(m_sessions.size() + m_signingIn.size()) >= MostSessions)
        return done(Outcome::TooMany, {});
    auto session = std::make_shared<Session>();
    m_signingIn.append(session);
    session->thread = std::make_unique<QThread>();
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
                       m_signingIn.removeOne(session);
                       Outcome outcome = Outcome::SignedIn;
                       if (reply.status != 200)
                           outcome = m_pupils.reachable() ? Outcome::WrongLogin : Outcome::Unreachable;
                       else if (!QJsonDocument::fromJson(reply.body).object().value(QLatin1String("teacher")).toBool())
                           outcome = Outcome::NotATeacher;
                       if (outcome != Outcome::SignedIn) {
                           stop(std::move(session->thread));
                           return done(outcome, {});
                       }
                       const QByteArray token = newToken();
                       session->lastUsedMs = nowMs();
                       m_sessions.emplace(token, std::make_unique<Session>(std::move(*session)));
                       done(Outcome::SignedIn, token);
                   });
}

DatabaseWorker *TeacherSessions::worker(const QByteArray &token)
{
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return nullptr;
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
    m_sessions.erase(found);
    for (QWebSocket *page : std::as_const(session->pages)) {
        page->disconnect(this);
        page->close(QWebSocketProtocol::CloseCodeNormal);
        page->deleteLater();
    }
    stop(std::move(session->thread));
}

void TeacherSessions::endIdle()
{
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
    connect(ending, &QThread::finished, ending, &QObject::deleteLater);
    ending->quit();
}
