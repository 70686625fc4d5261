// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/class_server.h"

#include "server/class_api.h"
#include "server/class_site.h"
#include "server/database_worker.h"
#include "server_http/http_answer.h"
#include "server/live_channel.h"
#include "server_http/request_bodies.h"
#include "server_http/request_limit.h"
#include "server_http/school_page.h"
#include "server/teacher_api.h"
#include "server_http/web_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>

namespace {

// Serves web files, the school's list of classes, the API and WebSockets for one class or several.
// handleRequest and takeWebSocket both ask route() for the ClassSite and the path below its
// folder. Files and the list are answered at once; API work from apiRequest goes to the site's
// DatabaseWorker and is answered later in a callback on this object's thread. serveTls() has to
// come before listen(), which picks the kind of server from m_tls. The ClassSite objects are not
// deleted here and have to outlive their use by the server.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Post: return "POST";
    // DELETE and the like become a word that apiRequest, serveFile and serveSchool accept nowhere,
    // so a known path answers them with 405.
    default: return "OTHER";
    }
}

// Changes when the file does: its size and the time it was written, to the millisecond.
QByteArray entityTag(const QFileInfo &file)
{
    // The quotes belong to the tag in HTTP. Both numbers are hexadecimal: 4096 bytes written 1000
    // ms after the epoch give "1000-3e8", quotes included.
    return '"' + QByteArray::number(file.size(), 16) + '-'
           + QByteArray::number(file.lastModified().toMSecsSinceEpoch(), 16) + '"';
}

} // namespace

ClassServer::ClassServer(QString webFolder, QList<ClassSite *> classes, QObject *parent)
    : QAbstractHttpServer(parent), m_webFolder(std::move(webFolder)), m_classes(std::move(classes))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        // Takes whatever is pending, as more than one connection may be waiting when the signal is
        // handled.
        while (hasPendingWebSocketConnections())
            takeWebSocket(nextPendingWebSocketConnection());
    });
}

ClassServer::Routed ClassServer::route(const QByteArray &encodedPath) const
{
    // A single class without a name takes the path whole, so no folder is cut off and the school's
    // list is never shown.
    if (m_classes.size() == 1 && m_classes.first()->name().isEmpty())
        return {m_classes.first(), encodedPath};
    // The search starts after the leading slash. "/3-1/api/class" has its next slash at 4, giving
    // folder "3-1" and path "/api/class". "/3-1" has none: the folder runs to the end and the path
    // stays empty, which handleRequest answers with a redirect.
    const qsizetype slash = encodedPath.indexOf('/', 1);
    const QByteArray folder = encodedPath.mid(1, slash < 0 ? -1 : slash - 1);
    // The folder is still percent-encoded here, so a class's name has to consist of characters
    // that a URL carries unchanged.
    for (ClassSite *site : m_classes)
        if (!folder.isEmpty() && site->name().toLatin1() == folder)
            return {site, slash < 0 ? QByteArray() : encodedPath.mid(slash)};
    return {nullptr, encodedPath};
}

void ClassServer::takeWebSocket(std::unique_ptr<QWebSocket> page)
{
    const Routed routed = route(page->requestUrl().path(QUrl::FullyEncoded).toLatin1());
    if (routed.site && routed.path == "/api/teacher/live")
        return routed.site->teacher().takeLive(std::move(page), m_secure);
    if (routed.site && routed.path == "/api/live")
        return routed.site->live().take(std::move(page));
    // No class, or no live channel at this path. The object is released to deleteLater because the
    // unique_ptr would otherwise destroy it at the end of this very call.
    page->close(QWebSocketProtocol::CloseCodePolicyViolated);
    page.release()->deleteLater();
}

void ClassServer::serveTls(const QList<QSslCertificate> &chain, const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // browsers bring no certificate
    // listen() reads this once, when it makes its server; a server already listening is not
    // changed by it.
    m_tls = configuration;
    m_secure = true;
}

quint16 ClassServer::listen(const QHostAddress &address, quint16 port)
{
    QTcpServer *server = nullptr;
    if (m_tls) {
        auto *tls = new RequestLimitedServer<QSslServer>(this);
        tls->setSslConfiguration(*m_tls);
        server = tls;
    } else {
        server = new RequestLimitedServer<QTcpServer>(this);
    }
    if (!server->listen(address, port)) {
        // Deleted at once, since as a child of this object it would otherwise stay until the end.
        // 0 can stand for failure because no listening port has that number.
        delete server;
        return 0;
    }
    bind(server);
    // Asked of the server, not taken from the argument: for port 0 the system chooses a free one.
    return server->serverPort();
}

bool ClassServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Qt asks here first, then hands a WebSocket's upgrade to the live channel: nothing to answer.
    if (headerValue(request, "upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        requestsEnded(socket);
        return true;
    }
    requestTaken(socket);
    // The path is tested for "/api/" while still encoded and is decoded only for serveApi; files
    // get it as sent. The empty path has to be caught before the last branch, which would look for
    // a file.
    const Routed routed = route(request.url().path(QUrl::FullyEncoded).toLatin1());
    if (!routed.site)
        serveSchool(request, routed.path, socket);
    else if (routed.path.isEmpty() && !routed.site->name().isEmpty()) // "/3-1": its page's relative addresses need the folder's "/"
        writeAnswer(socket, 308, {{"Location", '/' + routed.site->name().toLatin1() + '/'}}, {}, false,
                    wantsClose(request));
    else if (routed.path.startsWith("/api/"))
        serveApi(request, *routed.site, QUrl::fromPercentEncoding(routed.path), socket);
    else
        serveFile(request, routed.path, socket);
    // True for errors and for answers still to come as well: on false Qt would call
    // missingHandler, and the socket would get a second answer.
    return true;
}

void ClassServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    writeReply(socket, Reply::error(404, QStringLiteral("no such thing")), wantsClose(request));
}

void ClassServer::serveSchool(const QHttpServerRequest &request, const QByteArray &path, QTcpSocket *socket)
{
    const bool close = wantsClose(request);
    const QByteArray method = methodName(request.method());
    // A whole-path match against a fixed list, so outside a class's folder only these files of the
    // web folder are given out.
    if (std::find(std::begin(SchoolPageFiles), std::end(SchoolPageFiles), path) != std::end(SchoolPageFiles))
        return serveFile(request, path, socket);
    // A mistyped class such as "/9-9/" ends here too, since route() found no site for it.
    if (path != "/")
        return writeAnswer(socket, 404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Not Found\n", method == "GET",
                           close);
    if (method != "GET" && method != "HEAD")
        return writeAnswer(socket, 405, {{"Allow", "GET, HEAD"}}, {}, true, close);
    QStringList names;
    for (const ClassSite *site : m_classes)
        names.append(site->name());
    // With "no-cache" a browser asks again before reusing the page, so a class added at the
    // server's next start shows up on the next visit.
    writeAnswer(socket, 200,
                {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-cache"},
                 {"Content-Security-Policy", SchoolPagePolicy}},
                schoolPage(names), method == "GET", close);
}

void ClassServer::serveFile(const QHttpServerRequest &request, const QByteArray &path, QTcpSocket *socket)
{
    const bool close = wantsClose(request);
    const QByteArray method = methodName(request.method());
    if (method != "GET" && method != "HEAD")
        return writeAnswer(socket, 405, {{"Allow", "GET, HEAD"}}, {}, true, close);
    const QString name = fileInFolder(m_webFolder, path);
    QFile file(name);
    // An empty name means that fileInFolder found nothing to serve for this path; it gets the same
    // 404 as a file that cannot be opened.
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return writeAnswer(socket, 404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Not Found\n", method == "GET",
                           close);
    const QByteArray tag = entityTag(QFileInfo(name));
    HeaderList headers{{"Content-Type", contentTypeOf(name)}, {"Cache-Control", cacheControlOf(name)}, {"ETag", tag}};
    // No inline script, nothing from elsewhere, in no other site's frame: a name shown by
    // mistake as markup could run nothing.
    if (name.endsWith(QLatin1String(".html")))
        headers.append(QPair<QByteArray, QByteArray>{"Content-Security-Policy",
                        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
                        "media-src 'self'; connect-src 'self' ws: wss:; object-src 'none'; base-uri 'none'; "
                        "form-action 'none'; frame-ancestors 'none'"});
    // Compared as one whole tag: a header that lists several tags, or "*", gets the full 200. On a
    // match the file's contents are not read.
    if (headerValue(request, "if-none-match") == tag)
        return writeAnswer(socket, 304, headers, {}, false, close);
    writeAnswer(socket, 200, headers, file.readAll(), method == "GET", close);
}

void ClassServer::serveApi(const QHttpServerRequest &request, ClassSite &site, const QString &fullPath,
                           QTcpSocket *socket)
{
    const bool close = wantsClose(request);
    const QByteArray method = methodName(request.method());
    const QString path = fullPath.mid(int(qstrlen("/api/")));
    if (path == QLatin1String("live")) // not asked as a WebSocket
        return writeReply(socket, Reply::error(426, QStringLiteral("websocket")), close);
    const QByteArray body = request.body();
    if (method == "PUT" || method == "POST") {
        // Checks the declared length as well as the bytes at hand. Without a Content-Length header
        // the conversion gives 0, and the body's own size decides.
        if (body.size() > LargestBody || headerValue(request, "content-length").toLongLong() > LargestBody)
            return writeReply(socket, Reply::error(413, QStringLiteral("too large")), close);
        // Only the beginning is compared, so "application/json; charset=utf-8" passes.
        if (!headerValue(request, "content-type").toLower().startsWith("application/json"))
            return writeReply(socket, Reply::error(415, QStringLiteral("not JSON")), close);
    }
    // Placed after the checks above so that the size and type rules hold for the teacher's PUT and
    // POST requests too.
    if (path.startsWith(QLatin1String("teacher/")))
        return site.teacher().serve(request, method, path.mid(int(qstrlen("teacher/"))), socket, this, m_secure);
    ApiRequest api = apiRequest(method, path, body);
    if (api.now)
        return writeReply(socket, *api.now, close);
    // The work may end after the browser has closed the connection; the QPointer turns null when
    // the socket is deleted, where a plain pointer would dangle.
    QPointer<QTcpSocket> connection = socket;
    // The client's address is the key under which the worker queues the job. With `this` as
    // context the callback is posted to the server's own thread, the one on which the socket may
    // be used.
    const bool queued = site.worker().submit(request.remoteAddress().toString(), std::move(api.work), this,
                                        [connection, close](const Reply &reply) {
                                            if (connection) // else the browser has gone
                                                writeReply(connection, reply, close);
                                        });
    // When submit() returns false the callback is dropped and never called, so this is the
    // request's one answer.
    if (!queued)
        writeReply(socket, Reply::error(429, QStringLiteral("too many at once")), close);
}
