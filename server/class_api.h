// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The API under /api/ (docs/class-server-protocol.md): what each request asks of the class's
// store. A request is read and checked here, on the HTTP thread; what is left is the database
// work that answers it, or an answer at once for a request refused.

#include "server/database_worker.h"
#include "server_http/reply.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct ApiRequest {
    std::optional<Reply> now; // refused, or answered, without the database
    DatabaseWorker::Work work;
};

// `path` as sent, below /api/ ("class", "children/3", ...), `body` the whole body.
ApiRequest apiRequest(const QByteArray &method, const QString &path, const QByteArray &body);

// The work that reads the teacher's newest start after the start `after` back from its row: the
// live channel's message for it in the reply's body, or an empty body (204) for none, or for
// one over a minute old.
DatabaseWorker::Work readNewestStart(qint64 after);
