// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server/live_channel.h"

#include "server/class_api.h"
#include "server/database_worker.h"

#include <QJsonDocument>
#include <QPointer>
#include <QWebSocket>

namespace {
// The server's own reading, taken in turn with the browsers' requests (no address reads so).
const QString OwnWork = QStringLiteral("pelmora-server");
}

LiveChannel::LiveChannel(DatabaseWorker &worker, QObject *parent) : QObject(parent), m_worker(worker)
{
}

LiveChannel::~LiveChannel()
{
    for (QWebSocket *page : std::as_const(m_pages)) {
        page->disconnect(this);
        delete page;
    }
}

void LiveChannel::take(std::unique_ptr<QWebSocket> page)
{
    if (m_pages.size() >= MostPages) {
        page->close(QWebSocketProtocol::CloseCodePolicyViolated);
        page.release()->deleteLater();
        return;
    }
    QWebSocket *socket = page.release();
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(1024); // they send us nothing
    m_pages.append(socket);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_pages.removeOne(socket);
        socket->deleteLater();
    });
    send(socket, databaseMessage());
    if (m_reachable) // else the database's return tells every page
        sendNewestStart(socket);
}

void LiveChannel::startHeard()
{
    sendNewestStart(nullptr);
}

void LiveChannel::sendNewestStart(QWebSocket *onlyTo)
{
    QPointer<QWebSocket> page = onlyTo;
    const bool everyone = !onlyTo;
    // A page's own read is in its address's turn; the start for everyone in the server's own.
    const QString client = everyone ? OwnWork : onlyTo->peerAddress().toString();
    m_worker.submit(client, readNewestStart(everyone ? m_lastStartTold : 0), this, [this, page, everyone](const Reply &reply) {
        if (reply.status != 200)
            return; // none, too old, or the database away
        const QJsonObject message = QJsonDocument::fromJson(reply.body).object();
        if (!everyone) {
            if (page)
                send(page, message);
            return;
        }
        // Notices close together each read the same newest start: it is told once.
        const qint64 id = qint64(message.value(QLatin1String("id")).toDouble());
        if (id <= m_lastStartTold)
            return;
        m_lastStartTold = id;
        for (QWebSocket *socket : std::as_const(m_pages))
            send(socket, message);
    });
}

void LiveChannel::setReachable(bool reachable)
{
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    for (QWebSocket *socket : std::as_const(m_pages))
        send(socket, databaseMessage());
    // A start made while the database was away, or before this server ran, if still under a minute old.
    if (reachable)
        sendNewestStart(nullptr);
}

QJsonObject LiveChannel::databaseMessage() const
{
    return {{QStringLiteral("type"), QStringLiteral("database")}, {QStringLiteral("reachable"), m_reachable}};
}

void LiveChannel::send(QWebSocket *page, const QJsonObject &message)
{
    page->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}
