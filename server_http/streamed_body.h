// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An answer's body made on the database's thread and sent on the HTTP thread as it comes, in
// chunks (Transfer-Encoding: chunked): what waits in memory is at most HeldBytes here and as much
// in the socket, however long the body (a term's CSV, a class's PDF). While the browser reads
// slower than the body is made, the making thread waits, at most StallMs at a time; then, or once
// the browser has gone, its writes fail and it stops.

#include "server_http/http_answer.h"

#include <QIODevice>
#include <QMutex>
#include <QWaitCondition>

#include <memory>

class QTcpSocket;

class StreamedBody {
public:
    static constexpr qsizetype HeldBytes = 256 * 1024;
    static constexpr int StallMs = 30000;

    // On the HTTP thread: the answer, 200 with these headers, goes to the socket.
    StreamedBody(QTcpSocket *socket, HeaderList headers, bool close);

    // On the making thread: where the body is written. Fails once the browser has gone.
    QIODevice &device() { return *m_device; }
    // Something has been written: the answer has begun, and no other can take its place.
    bool begun() const;

    // On the HTTP thread once the body is made: ends the answer. Unless `made` is 200 it is cut
    // off (the connection closed without the last chunk, so that the browser keeps no half file);
    // when nothing was written yet, `made` is written as a whole answer instead.
    void finish(const Reply &made);

    struct State; // shared by the two threads
    class Sender;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QIODevice> m_device;
};
