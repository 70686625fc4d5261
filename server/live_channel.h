// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pages' live channel (/api/live, a WebSocket): the teacher's start for the class, read back
// from its row before it is told, and whether the class's database can be reached; at
// connecting, the database's state and the latest start heard, if it is still under a minute
// old. The pages send nothing but pings (Qt answers them).

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class DatabaseWorker;
class QWebSocket;

class LiveChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int MostPages = 2000;

    explicit LiveChannel(DatabaseWorker &worker, QObject *parent = nullptr);
    ~LiveChannel() override;

    void take(std::unique_ptr<QWebSocket> page); // closed unless it asks for /api/live
    void startHeard(qint64 startId);            // the database's notice of a start (not yet trusted)
    void setReachable(bool reachable);

private:
    void send(QWebSocket *page, const QJsonObject &message);
    QJsonObject databaseMessage() const;
    void sendStart(qint64 startId, QWebSocket *onlyTo);

    DatabaseWorker &m_worker;
    QList<QWebSocket *> m_pages;
    std::optional<qint64> m_latestStart;
    bool m_reachable = false;
};
