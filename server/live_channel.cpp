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
// The starts are the server's own reading, taken in turn with the browsers' requests.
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
    if (page->requestUrl().path() != QLatin1String("/api/live") || m_pages.size() >= MostPages) {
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
    if (m_latestStart)
        sendStart(*m_latestStart, socket);
}

void LiveChannel::startHeard(qint64 startId)
{
    m_latestStart = startId;
    sendStart(startId, nullptr);
}

void LiveChannel::sendStart(qint64 startId, QWebSocket *onlyTo)
{
    QPointer<QWebSocket> page = onlyTo;
    m_worker.submit(OwnWork, readStart(startId), this, [this, page, everyone = !onlyTo](const Reply &reply) {
        if (reply.status != 200)
            return; // too old, not a start, or the database away
        const QJsonObject message = QJsonDocument::fromJson(reply.body).object();
        if (everyone) {
            for (QWebSocket *socket : std::as_const(m_pages))
                send(socket, message);
        } else if (page) {
            send(page, message);
        }
    });
}

void LiveChannel::setReachable(bool reachable)
{
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    for (QWebSocket *socket : std::as_const(m_pages))
        send(socket, databaseMessage());
}

QJsonObject LiveChannel::databaseMessage() const
{
    return {{QStringLiteral("type"), QStringLiteral("database")}, {QStringLiteral("reachable"), m_reachable}};
}

void LiveChannel::send(QWebSocket *page, const QJsonObject &message)
{
    page->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}
