// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// An answer's body written on another thread as it is made and sent in chunks: the browser gets
// the bytes written, framed as HTTP/1.1 chunks; an answer that fails once begun is cut off; one
// that fails before a byte is written is answered whole; a browser gone makes the writes fail.

#include "server_http/streamed_body.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

constexpr int Patience = 30000; // ms: a busy machine

// The bytes of a body of that size, none like its neighbours'.
QByteArray bodyOf(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    return bytes;
}

// The body of a chunked answer, or nothing when the last chunk has not come (yet).
std::optional<QByteArray> unchunked(const QByteArray &answer)
{
    QByteArray body;
    qsizetype at = answer.indexOf("\r\n\r\n") + 4;
    for (;;) {
        const qsizetype lineEnd = answer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        const qsizetype size = answer.mid(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok || answer.size() < lineEnd + 2 + size + 2)
            return std::nullopt;
        if (size == 0)
            return body;
        body += answer.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

} // namespace

class TestStreamedBody : public QObject {
    Q_OBJECT

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_browser;
    QTcpSocket *m_served = nullptr;
    QByteArray m_read;

    // Writes the body on a thread of its own, in pieces, as a database's worker does.
    bool writeOnAThread(StreamedBody &body, const QByteArray &bytes, qsizetype piece)
    {
        std::atomic<bool> done = false, ok = true;
        std::thread writer([&] {
            for (qsizetype at = 0; at < bytes.size() && ok; at += piece)
                ok = body.device().write(bytes.mid(at, piece)) == std::min(piece, bytes.size() - at);
            done = true;
        });
        // The HTTP thread's events send it meanwhile, and let the writer on when the socket drains.
        const bool finished = QTest::qWaitFor([&] {
            if (m_browser->isOpen())
                m_read += m_browser->readAll();
            return done.load();
        }, Patience);
        writer.join(); // a writer left waiting gives up after StallMs
        return finished && ok;
    }

private slots:
    void init()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_browser = std::make_unique<QTcpSocket>();
        m_browser->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        QVERIFY(m_server.waitForNewConnection(Patience));
        m_served = m_server.nextPendingConnection();
        QVERIFY(m_browser->waitForConnected(Patience));
        m_read.clear();
    }
    void cleanup()
    {
        m_browser.reset();
        delete m_served;
        m_server.close();
    }

    void sentAsWritten_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("a line") << qsizetype(90) << qsizetype(90);
        QTest::newRow("lines") << qsizetype(9000) << qsizetype(90);
        // More than is held at once: the writer waits for the browser between pieces.
        QTest::newRow("a term's CSV") << 6 * StreamedBody::HeldBytes + 17 << qsizetype(64 * 1024);
    }
    void sentAsWritten()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, piece);
        StreamedBody body(m_served, {{"Content-Type", "text/csv; charset=utf-8"}}, false);
        const QByteArray bytes = bodyOf(size);
        QVERIFY(writeOnAThread(body, bytes, piece));
        QVERIFY(body.begun());
        body.finish(Reply{200, {}});
        QTRY_VERIFY_WITH_TIMEOUT((m_read += m_browser->readAll(), unchunked(m_read).has_value()), Patience);
        const QByteArray head = m_read.left(m_read.indexOf("\r\n\r\n") + 2);
        QVERIFY2(head.startsWith("HTTP/1.1 200 OK\r\n"), head.constData());
        for (const char *line : {"Content-Type: text/csv; charset=utf-8\r\n", "Transfer-Encoding: chunked\r\n",
                                 "Cache-Control: no-store\r\n"})
            QVERIFY2(head.contains(line), head.constData());
        QVERIFY(!head.contains("Content-Length"));
        QCOMPARE(*unchunked(m_read), bytes);
        QCOMPARE(m_browser->state(), QAbstractSocket::ConnectedState); // kept for the next request
    }

    // Failed once begun (the database gone mid-way): the browser sees a broken answer, not a
    // whole file that is only part of it.
    void cutOffWhenItFailsOnTheWay()
    {
        StreamedBody body(m_served, {{"Content-Type", "application/pdf"}}, false);
        QVERIFY(writeOnAThread(body, bodyOf(5000), 1000));
        body.finish(Reply::unreachable());
        QTRY_COMPARE_WITH_TIMEOUT((m_read += m_browser->readAll(), m_browser->state()), QAbstractSocket::UnconnectedState,
                                  Patience);
        QVERIFY2(m_read.isEmpty() || m_read.startsWith("HTTP/1.1 200 OK\r\n"), m_read.left(100).constData());
        QVERIFY(!unchunked(m_read));
    }

    // Failed before a byte (a child that is not there): that answer, whole.
    void answeredWholeWhenNothingWasWritten()
    {
        StreamedBody body(m_served, {{"Content-Type", "application/pdf"}}, false);
        QVERIFY(!body.begun());
        body.finish(Reply::error(404, QStringLiteral("no such child")));
        QTRY_VERIFY_WITH_TIMEOUT((m_read += m_browser->readAll(), m_read.endsWith("}")), Patience);
        QVERIFY2(m_read.startsWith("HTTP/1.1 404 Not Found\r\n"), m_read.constData());
        QVERIFY(m_read.contains("Content-Length: "));
        QVERIFY(!m_read.contains("chunked"));
        QVERIFY(m_read.endsWith("{\"error\":\"no such child\"}"));
    }

    // A browser gone mid-way: the writer's writes fail, and it stops rather than waits.
    void writesFailOnceTheBrowserHasGone()
    {
        StreamedBody body(m_served, {{"Content-Type", "text/csv"}}, false);
        QVERIFY(writeOnAThread(body, bodyOf(1000), 1000));
        m_browser->abort();
        QTRY_COMPARE_WITH_TIMEOUT(m_served->state(), QAbstractSocket::UnconnectedState, Patience);
        QVERIFY(!writeOnAThread(body, bodyOf(100 * StreamedBody::HeldBytes), 64 * 1024));
        body.finish(Reply{200, {}}); // nothing left to end
    }
};

QTEST_GUILESS_MAIN(TestStreamedBody)
#include "test_streamed_body.moc"
