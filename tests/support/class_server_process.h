// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The real pelmora-server as a process of its own, with a home and configuration folders of its
// own, and HTTP/1.1 spoken to it over a plain socket, request bytes exactly as written: a path is
// sent as it is spelled, "..", "%2e" and all (Qt's network classes would tidy it first).

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

struct HttpAnswer {
    int status = 0; // 0: no answer
    QByteArray head;
    QByteArray body;

    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// Sends one request (the bytes as given, which should ask for Connection: close) and reads the
// answer to the end of the connection.
inline HttpAnswer exchange(const QUrl &server, const QByteArray &request, int timeoutMs = 30000)
{
    QTcpSocket socket;
    socket.connectToHost(server.host(), quint16(server.port()));
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(request);
    QByteArray bytes;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(timeoutMs))
        bytes += socket.readAll();
    bytes += socket.readAll();
    HttpAnswer answer;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (!bytes.startsWith("HTTP/1.1 ") || end < 0)
        return {};
    answer.status = bytes.mid(9, 3).toInt();
    answer.head = bytes.left(end);
    answer.body = bytes.mid(end + 4);
    return answer;
}

// A request with the headers a page's fetch() sends, and an end to the connection after it.
inline QByteArray httpRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                              const QByteArray &contentType = "application/json", const QByteArray &moreHeaders = {})
{
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: pelmora\r\nConnection: close\r\n" + moreHeaders;
    if (!body.isEmpty() || method == "POST" || method == "PUT")
        request += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

class ServerProcess {
public:
    // Starts the program with the arguments; home() and its configuration folders are empty
    // unless the caller fills them before start().
    explicit ServerProcess(QString program) : m_program(std::move(program)) {}
    ~ServerProcess() { stop(); }

    QString home() const { return m_home.path(); }

    // Until the first line (the address) is out; false when the program ended without it.
    bool start(const QStringList &arguments, int timeoutMs = 30000)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home() + QStringLiteral("/etc-xdg"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(m_program, arguments);
        if (!m_process.waitForStarted(timeoutMs))
            return false;
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(timeoutMs);
        if (!m_process.canReadLine())
            return false;
        m_url = QUrl(QString::fromUtf8(m_process.readLine().trimmed()));
        return m_url.isValid();
    }

    // The exit status of a run that is to end by itself.
    int run(const QStringList &arguments, int timeoutMs = 30000)
    {
        start(arguments, timeoutMs);
        m_process.waitForFinished(timeoutMs);
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QUrl url() const { return m_url; }
    qint64 processId() const { return m_process.processId(); }
    HttpAnswer get(const QByteArray &path) const { return exchange(m_url, httpRequest("GET", path)); }
    HttpAnswer send(const QByteArray &method, const QByteArray &path, const QByteArray &body) const
    {
        return exchange(m_url, httpRequest(method, path, body));
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

private:
    QString m_program;
    QTemporaryDir m_home;
    QProcess m_process;
    QUrl m_url;
};
