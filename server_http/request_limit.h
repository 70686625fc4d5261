// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How much a browser may send before its request is whole. Qt's HTTP parser keeps every byte of
// a request until it is complete and only then hands it on: a body announced as 10 MB would be
// held whole before any handler could refuse it. So each connection's bytes are counted as they
// arrive, before the parser reads them, since the connection's last whole request; past
// LargestRequest the connection is answered 413 and closed, and what it sent is dropped unread.
// The parser's own framing is left alone (no second reading of the headers to disagree with
// it): the count only bounds what one request may bring.

#include "server_http/request_bodies.h"

#include <QTcpServer>
#include <QTcpSocket>

inline constexpr qint64 LargestRequest = LargestBody + 16 * 1024; // the body and its headers

// From the socket's first byte on; `most`: bytes a request may bring.
void limitRequests(QTcpSocket *socket, qint64 most = LargestRequest);
// The request that the parser found whole: the next one is counted from zero.
void requestTaken(QTcpSocket *socket);
// The connection is now a WebSocket's, whose frames have limits of their own.
void requestsEnded(QTcpSocket *socket);

// A listening server (QTcpServer or QSslServer) whose connections are each so limited from
// their first byte, before the HTTP server that takes them reads it.
template <typename Server>
class RequestLimitedServer : public Server {
public:
    using Server::Server;
    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = Server::nextPendingConnection();
        if (socket)
            limitRequests(socket);
        return socket;
    }
};
