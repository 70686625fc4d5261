// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/http_answer.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QTcpSocket>

namespace {

// Builds a whole HTTP/1.1 answer in one byte array and hands it to the socket in a single write.
// writeReply() adds the API's own headers and passes through writeAnswer(), which takes the status
// phrase from this table. headerValue() reads the request's side, and wantsClose() uses it to tell
// whether the connection should end.
QByteArray reasonOf(int status)
{
    static const QHash<int, QByteArray> reasons{
        {200, "OK"}, {201, "Created"}, {204, "No Content"}, {304, "Not Modified"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
        {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"}, {409, "Conflict"}, {413, "Payload Too Large"},
        {401, "Unauthorized"}, {415, "Unsupported Media Type"}, {422, "Unprocessable Content"}, {426, "Upgrade Required"},
        {429, "Too Many Requests"}, {500, "Internal Server Error"}, {503, "Service Unavailable"},
    };
    return reasons.value(status, "Unknown");
}

} // namespace

void writeAnswer(QTcpSocket *socket, int status, const HeaderList &headers, const QByteArray &body, bool withBody,
                 bool close)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    for (const auto &[name, value] : headers)
        answer += name + ": " + value + "\r\n";
    // These two statuses never carry a body. Otherwise the length is the full body's even when
    // `withBody` is false: a HEAD for 120 bytes announces 120 and sends none.
    if (status != 204 && status != 304)
        answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += "X-Content-Type-Options: nosniff\r\n";
    if (close)
        answer += "Connection: close\r\n";
    answer += "\r\n";
    if (withBody && status != 204 && status != 304)
        answer += body;
    socket->write(answer);
    // Qt sends what is still buffered before it disconnects, so the answer isn't cut short.
    if (close)
        socket->disconnectFromHost();
}

void writeReply(QTcpSocket *socket, const Reply &reply, bool close, const HeaderList &more)
{
    HeaderList headers{{"Cache-Control", "no-store"}};
    // An empty body gets no Content-Type, but still a Content-Length of 0 unless the status is 204
    // or 304.
    if (!reply.body.isEmpty())
        headers.prepend({"Content-Type", reply.contentType});
    writeAnswer(socket, reply.status, headers + more, reply.body, true, close);
}

QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name)
{
    // The first match wins when a header is repeated.
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.trimmed();
    return {};
}

bool wantsClose(const QHttpServerRequest &request)
{
    return headerValue(request, "connection").compare("close", Qt::CaseInsensitive) == 0;
}
