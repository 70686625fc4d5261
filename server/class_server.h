// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The HTTP side of pelmora-server: the page's files from its folder, on this thread; the API's
// requests checked here and handed to the database's worker, each answered when its work is
// done (a drill only after its COMMIT); the live channel's WebSockets handed to it.
// Everything a browser sends is untrusted: a body is at most LargestBody, a body is JSON sent as
// such (a form of another site cannot post one without the browser asking first), and each
// client address has its share of the worker. The teacher's page's requests go to TeacherApi.

#include <QAbstractHttpServer>
#include <QString>

class DatabaseWorker;
class QSslCertificate;
class QSslKey;
class LiveChannel;
class QTcpSocket;
class TeacherApi;

class ClassServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    ClassServer(QString webFolder, DatabaseWorker &worker, LiveChannel &live, TeacherApi &teacher,
                QObject *parent = nullptr);

    // From now on HTTPS only, with this certificate (its chain after it) and key; before listen().
    void serveTls(const QList<QSslCertificate> &chain, const QSslKey &key);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void serveFile(const QHttpServerRequest &request, QTcpSocket *socket);
    void serveApi(const QHttpServerRequest &request, QTcpSocket *socket);

    QString m_webFolder;
    DatabaseWorker &m_worker;
    TeacherApi &m_teacher;
    bool m_secure = false;
};
