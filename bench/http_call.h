// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One HTTP request to pelmora-server without blocking the event loop, on a connection of its own
// from the given source address (each pupil its own on the loopback range, as the server counts
// its work by address).

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// `done` gets the status (0: none), the milliseconds from the connection asked for to the answer
// read, and the answer's body.
inline void call(const QUrl &server, const QHostAddress &from, const QByteArray &request,
                 std::function<void(int, double, const QByteArray &)> done)
{
    auto *socket = new QTcpSocket;
    auto *clock = new QElapsedTimer;
    clock->start();
    auto *bytes = new QByteArray;
    const auto finish = [=] {
        const double ms = double(clock->nsecsElapsed()) / 1e6;
        const int status = bytes->startsWith("HTTP/1.1 ") ? bytes->mid(9, 3).toInt() : 0;
        const qsizetype end = bytes->indexOf("\r\n\r\n");
        const QByteArray body = end < 0 ? QByteArray() : bytes->mid(end + 4);
        delete clock;
        delete bytes;
        socket->deleteLater();
        done(status, ms, body);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [=] { socket->write(request); });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] { *bytes += socket->readAll(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [=] {
        *bytes += socket->readAll();
        finish();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [=](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            finish();
    });
    socket->bind(from);
    socket->connectToHost(server.host(), quint16(server.port()));
}
