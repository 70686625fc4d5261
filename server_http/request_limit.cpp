// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/request_limit.h"

#include "server_http/http_answer.h"

namespace {

// The count of one connection, a child of its socket, gone with it.
class RequestBytes : public QObject {
    Q_OBJECT
public:
    RequestBytes(QTcpSocket *socket, qint64 most) : QObject(socket), m_socket(socket), m_most(most) {}

    // Connected before the HTTP server's own reading, so that it runs first on each arrival.
    void arrived()
    {
        if (m_refused) {
            m_socket->skip(m_socket->bytesAvailable());
            return;
        }
        m_bytes += m_socket->bytesAvailable();
        if (m_bytes <= m_most)
            return;
        m_refused = true;
        m_socket->skip(m_socket->bytesAvailable()); // the parser finds nothing more to keep
        writeReply(m_socket, Reply::error(413, QStringLiteral("too large")), true);
    }
    void taken() { m_bytes = 0; }

private:
    QTcpSocket *m_socket;
    qint64 m_most;
    qint64 m_bytes = 0;
    bool m_refused = false;
};

RequestBytes *countOf(QTcpSocket *socket)
{
    return socket->findChild<RequestBytes *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void limitRequests(QTcpSocket *socket, qint64 most)
{
    auto *count = new RequestBytes(socket, most);
    QObject::connect(socket, &QIODevice::readyRead, count, &RequestBytes::arrived);
}

void requestTaken(QTcpSocket *socket)
{
    if (RequestBytes *count = countOf(socket))
        count->taken();
}

void requestsEnded(QTcpSocket *socket)
{
    delete countOf(socket);
}

#include "request_limit.moc"
