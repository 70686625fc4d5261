// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pages' live channel (/api/live, a WebSocket): the teacher's start for the class, read back
// from its row before it is told (a notice's payload is not trusted: anyone may NOTIFY), each
// start once, and whether the class's database can be reached; at connecting, the database's
// state and the newest start, if it is under a minute old (or, while the database is away, once
// it is back). The pages send nothing but pings (Qt answers them).

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>

class DatabaseWorker;
class QWebSocket;

class LiveChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int MostPages = 2000;

    explicit LiveChannel(DatabaseWorker &worker, QObject *parent = nullptr);
    ~LiveChannel() override;

    void take(std::unique_ptr<QWebSocket> page); // a page that asked for /api/live; closed past MostPages
    void startHeard();                          // the database's notice of a start
    void setReachable(bool reachable);

private:
    void send(QWebSocket *page, const QJsonObject &message);
    QJsonObject databaseMessage() const;
    void sendNewestStart(QWebSocket *onlyTo); // to every page when none is given

    DatabaseWorker &m_worker;
    QList<QWebSocket *> m_pages;
    qint64 m_lastStartTold = 0;
    bool m_reachable = false;
};
