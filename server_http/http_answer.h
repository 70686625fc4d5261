// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One HTTP/1.1 answer written on the connection: written here, rather than through Qt's
// responder, because most are written later, when the database has answered, and by then the
// browser may have gone (the caller holds the connection by a QPointer).

#include "server_http/reply.h"

#include <QByteArray>
#include <QList>
#include <QPair>

class QHttpServerRequest;
class QTcpSocket;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Writes the status line, the headers, Content-Length and (unless `withBody` is false, as for
// HEAD and 304) the body. `close`: the browser asked for the connection to end after it.
void writeAnswer(QTcpSocket *socket, int status, const HeaderList &headers, const QByteArray &body,
                 bool withBody = true, bool close = false);

// An API's reply: its JSON body (if any), never cached, with any further headers.
void writeReply(QTcpSocket *socket, const Reply &reply, bool close, const HeaderList &more = {});

// The request's header of that name (any case), trimmed; empty when it has none.
QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name);
// The browser asked for the connection to end after this answer.
bool wantsClose(const QHttpServerRequest &request);
