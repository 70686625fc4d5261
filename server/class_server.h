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
// A school's classes are each under their own folder (/3-1/...), "/" listing them; a server of
// one class unnamed serves it at "/" itself. What a request may bring is counted as it arrives
// (RequestLimitedServer), not after Qt has read it whole.

#include <QAbstractHttpServer>
#include <QList>
#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <optional>

class ClassSite;
class QSslCertificate;
class QSslKey;
class QTcpSocket;
class QWebSocket;

class ClassServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    // `classes`: the school's, each with its name; or one with no name, served at "/".
    ClassServer(QString webFolder, QList<ClassSite *> classes, QObject *parent = nullptr);

    // From now on HTTPS only, with this certificate (its chain after it) and key; before listen().
    void serveTls(const QList<QSslCertificate> &chain, const QSslKey &key);
    // In place of QAbstractHttpServer's: the port listened on, 0 when it cannot.
    quint16 listen(const QHostAddress &address, quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Routed {
        ClassSite *site = nullptr; // none: the school's own list, or no such class
        QByteArray path;           // below the class's folder, as sent (percent-encoded)
    };
    Routed route(const QByteArray &encodedPath) const;
    void serveFile(const QHttpServerRequest &request, const QByteArray &path, QTcpSocket *socket);
    void serveApi(const QHttpServerRequest &request, ClassSite &site, const QString &path, QTcpSocket *socket);
    void serveSchool(const QHttpServerRequest &request, const QByteArray &path, QTcpSocket *socket);
    void takeWebSocket(std::unique_ptr<QWebSocket> page);

    QString m_webFolder;
    QList<ClassSite *> m_classes;
    std::optional<QSslConfiguration> m_tls;
    bool m_secure = false;
};
