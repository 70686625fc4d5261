// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/streamed_body.h"

#include <QPointer>
#include <QTcpSocket>

struct StreamedBody::State {
    QMutex mutex;
    QWaitCondition drained;
    QByteArray pending;      // written, not yet handed to the socket
    bool begun = false;      // a byte has been written
    bool closed = false;     // the browser has gone, or the answer is cut off: writes fail
    bool pumpAsked = false;  // a pump is on its way to the HTTP thread
    Sender *sender = nullptr; // while it lives (it sets closed as it goes)
};

// On the HTTP thread, with the socket (its child): hands what was written to the socket as
// chunks, as fast as the browser takes them.
class StreamedBody::Sender : public QObject {
public:
    Sender(QTcpSocket *socket, std::shared_ptr<State> state, HeaderList headers, bool close)
        : QObject(socket), m_socket(socket), m_state(std::move(state)), m_headers(std::move(headers)), m_close(close)
    {
        connect(socket, &QTcpSocket::bytesWritten, this, &Sender::pump);
        connect(socket, &QTcpSocket::disconnected, this, &Sender::cutOff);
    }
    ~Sender() override
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->closed = true;
        m_state->sender = nullptr;
        m_state->drained.wakeAll();
    }

    void pump() { send(false); }

    // Nothing was written: the answer whole instead.
    void answerWhole(const Reply &made) { writeReply(m_socket, made, m_close); }

    // Everything written, then the last chunk.
    void end()
    {
        send(true);
        m_socket->write("0\r\n\r\n");
        if (m_close)
            m_socket->disconnectFromHost();
    }

    void cutOff()
    {
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->closed = true;
            m_state->drained.wakeAll();
        }
        m_socket->abort();
    }

private:
    void send(bool all)
    {
        QByteArray chunk;
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->pumpAsked = false;
            if (!all && (m_state->pending.isEmpty() || m_socket->bytesToWrite() >= HeldBytes))
                return; // bytesWritten pumps again
            chunk.swap(m_state->pending);
            m_state->drained.wakeAll();
        }
        if (!m_headersSent) {
            m_headersSent = true;
            QByteArray head = "HTTP/1.1 200 OK\r\n";
            for (const auto &[name, value] : m_headers)
                head += name + ": " + value + "\r\n";
            head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nTransfer-Encoding: chunked\r\n";
            if (m_close)
                head += "Connection: close\r\n";
            m_socket->write(head + "\r\n");
        }
        if (!chunk.isEmpty())
            m_socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    }

    QTcpSocket *m_socket;
    std::shared_ptr<State> m_state;
    HeaderList m_headers;
    bool m_close;
    bool m_headersSent = false;
};

namespace {

// Written on the making thread: into the state, waiting while the socket's side is full.
class BodyDevice : public QIODevice {
public:
    explicit BodyDevice(std::shared_ptr<StreamedBody::State> state) : m_state(std::move(state))
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        StreamedBody::State &state = *m_state;
        QMutexLocker lock(&state.mutex);
        while (!state.closed && state.pending.size() >= StreamedBody::HeldBytes)
            if (!state.drained.wait(&state.mutex, StreamedBody::StallMs)) {
                state.closed = true; // a browser that reads nothing holds the class's connection no longer
                break;
            }
        if (state.closed) {
            setErrorString(QStringLiteral("the browser has gone"));
            return -1;
        }
        state.pending.append(data, size);
        state.begun = true;
        if (!std::exchange(state.pumpAsked, true))
            QMetaObject::invokeMethod(state.sender, &StreamedBody::Sender::pump, Qt::QueuedConnection);
        return size;
    }

private:
    std::shared_ptr<StreamedBody::State> m_state;
};

} // namespace

StreamedBody::StreamedBody(QTcpSocket *socket, HeaderList headers, bool close)
    : m_state(std::make_shared<State>()), m_device(std::make_unique<BodyDevice>(m_state))
{
    m_state->sender = new Sender(socket, m_state, std::move(headers), close);
}

bool StreamedBody::begun() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->begun;
}

void StreamedBody::finish(const Reply &made)
{
    Sender *sender = nullptr;
    bool begun = false;
    {
        QMutexLocker lock(&m_state->mutex);
        sender = m_state->closed ? nullptr : m_state->sender;
        begun = m_state->begun;
    }
    if (!sender)
        return; // the browser has gone, or the answer was cut off
    if (!begun)
        sender->answerWhole(made);
    else if (made.status == 200)
        sender->end();
    else
        sender->cutOff();
    sender->deleteLater();
}
