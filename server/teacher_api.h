// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's page's API, under /api/teacher/: the class's name, signing in and out, the class table of a mode
// and a week, いっせい スタート, the class's CSV, and the live channel that says when to read
// the table again. Every request but the name and the sign-in needs the session's cookie; every request that
// changes something, the sign-in included, must come from the server's own page (its Origin).
// The database work is the signed-in teacher's, on the session's own connection.

#include "server_http/sign_in_throttle.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <memory>

class QHttpServerRequest;
class QObject;
class QTcpSocket;
class QWebSocket;
class TeacherSessions;

// Wrong passwords counted for the whole server, whichever class's page they were sent to.
struct SignInGuard {
    SignInGuard() { clock.start(); }
    SignInThrottle throttle;
    QElapsedTimer clock;
};

class TeacherApi {
public:
    static constexpr const char *CookieName = "pelmora_teacher";

    // `className`: the class's folder in the server's addresses ("3-1"), empty for the one class
    // at "/"; its cookie's path is that folder, so that a session stays with its class.
    TeacherApi(TeacherSessions &sessions, SignInGuard &guard, const QString &className = {});

    // `path` below /api/teacher/; answers are written on the socket, those of the database's
    // work once it is done (while `context` lives). `secure`: the request came over HTTPS.
    void serve(const QHttpServerRequest &request, const QByteArray &method, const QString &path, QTcpSocket *socket,
               QObject *context, bool secure);
    // The live channel at /api/teacher/live: taken for a signed-in teacher's own page, else closed.
    void takeLive(std::unique_ptr<QWebSocket> page, bool secure);

private:
    void signIn(const QHttpServerRequest &request, QTcpSocket *socket, QObject *context, bool secure);

    QByteArray sessionCookie(const QByteArray &token, bool secure) const;

    TeacherSessions &m_sessions;
    QString m_className;
    QByteArray m_cookiePath;
    SignInGuard &m_guard;
};
