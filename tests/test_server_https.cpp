// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// pelmora-server over HTTPS with a certificate of the test's own (openssl, self-signed, trusted
// by this test alone), against a private PostgreSQL server: the page served, the teacher's
// session cookie Secure, and a teacher's password refused in the clear unless it comes from the
// server's own machine. TLS files it cannot use end it with status 2.

#include "tests/support/class_server_process.h"
#include "tests/support/class_database.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QSslError>
#include <QSslSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000; // a busy machine's worst, never a measure

// What fetch() brings back. When the wait runs out it is returned as it stands here, with status 0
// but error NoError, so a test has to look at the status and not at the error alone.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray cookie;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

} // namespace

// One HTTPS server, started in initTestCase(), serves most of the tests. Those on plain HTTP and
// on unusable files start servers of their own with the same common() arguments.
class TestServerHttps : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_certificateFile;
    QString m_keyFile;
    QSslCertificate m_certificate;
    TestDatabase::Logins m_logins;
    QByteArray m_teacherName;
    std::unique_ptr<ServerProcess> m_https;
    // Keeps connections open between requests, along with the trust given to them, which is why
    // certificateNotTrustedElsewhere() uses a manager of its own.
    QNetworkAccessManager m_network;

    QStringList common() const
    {
        return {"--class-db", m_logins.pupil, "--web-root", m_scratch.filePath(QStringLiteral("web"))};
    }

    // Over HTTPS, trusting the test's own certificate and nothing else.
    Fetched fetch(const QByteArray &method, const QString &path, const QByteArray &body = {},
                  const QByteArray &origin = {}, const QByteArray &cookie = {})
    {
        // resolved() keeps the server's scheme, host and port and takes the path and query from
        // the argument.
        QNetworkRequest request(m_https->url().resolved(QUrl(path)));
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // An empty origin or cookie means that the header is not sent at all, which a server may
        // treat otherwise than an empty one.
        if (!origin.isEmpty())
            request.setRawHeader("Origin", origin);
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        // The caller owns the reply, so it is held here and deleted on every way out, the timeout
        // included.
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        // Still in time after the request was made, as the handshake goes on only once the event
        // loop runs. The list excuses one error for one certificate; called without a list, it
        // would excuse every error and the tests would prove nothing about the certificate.
        reply->ignoreSslErrors({QSslError(QSslError::SelfSignedCertificate, m_certificate)});
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(Patience))
            return {};
        // With no HTTP answer the attribute is empty and the status becomes 0.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                reply->rawHeader("Set-Cookie"), reply->error()};
    }

    // The port is known only once the server runs, as it was started on port 0, so the origin is
    // put together on each call.
    QByteArray ownOrigin() const { return "https://127.0.0.1:" + QByteArray::number(m_https->url().port()); }
    QByteArray signInBody() const { return "{\"login\":\"" + m_teacherName + "\",\"password\":\"chalk\"}"; }

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh");
        m_logins = freshClassDatabase().logins;
        QVERIFY(!m_logins.teacher.isEmpty());
        // All that follows the last "user=", so the name has to be the last entry of the
        // connection string.
        m_teacherName = m_logins.teacher.section(QStringLiteral("user="), -1).toLatin1();

        const QString web = m_scratch.filePath(QStringLiteral("web"));
        QVERIFY(QDir().mkpath(web));
        QVERIFY(writeFile(web + QStringLiteral("/index.html"), "<!doctype html><title>Pelmora</title>"));
        // For unusableTlsFiles(): a file that can be read but holds no PEM, which has to be told
        // apart from a missing one.
        QVERIFY(writeFile(m_scratch.filePath(QStringLiteral("not-pem.txt")), "just words"));

        m_certificateFile = m_scratch.filePath(QStringLiteral("server.crt"));
        m_keyFile = m_scratch.filePath(QStringLiteral("server.key"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                       "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", m_keyFile,
                       "-out", m_certificateFile});
        // When openssl is not installed the wait fails at once, and the exit code, which would
        // mean nothing, is not looked at.
        QVERIFY2(openssl.waitForFinished(Patience) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
        // fromPath() gives an empty list for a file it cannot use, so the count is checked before
        // first() is called.
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(m_certificateFile);
        QCOMPARE(certificates.size(), 1);
        m_certificate = certificates.first();

        m_https = std::make_unique<ServerProcess>(QStringLiteral(PELMORA_SERVER));
        QVERIFY(m_https->start(common() + QStringList{"--listen", "127.0.0.1:0", "--tls-certificate",
                                                      m_certificateFile, "--tls-key", m_keyFile}));
        // Without this, a server that passed over its TLS arguments would be tested over plain
        // HTTP.
        QCOMPARE(m_https->url().scheme(), QStringLiteral("https"));
    }
    void cleanupTestCase() { m_https.reset(); }

    void pageOverHttps()
    {
        const Fetched page = fetch("GET", QStringLiteral("/index.html"));
        QCOMPARE(page.error, QNetworkReply::NoError);
        QCOMPARE(page.status, 200);
        QCOMPARE(page.body, QByteArray("<!doctype html><title>Pelmora</title>"));
        // Plain HTTP on the same port gets no page.
        QCOMPARE(exchange(m_https->url(), httpRequest("GET", "/index.html"), Patience).status, 0);
    }

    void liveChannelOverTls()
    {
        QWebSocket page;
        // Set before open(), so that it already holds when the handshake comes to the certificate.
        page.ignoreSslErrors({QSslError(QSslError::SelfSignedCertificate, m_certificate)});
        // Listening starts before the connection does, so the first message cannot be missed.
        QSignalSpy told(&page, &QWebSocket::textMessageReceived);
        QUrl address = m_https->url().resolved(QUrl(QStringLiteral("/api/live")));
        // resolved() leaves the scheme at https, while a WebSocket over TLS is asked for as wss.
        address.setScheme(QStringLiteral("wss"));
        page.open(address);
        // The channel says at once whether the class's database is reached.
        QVERIFY(told.wait(Patience));
        QVERIFY2(told.first().first().toString().contains(QLatin1String("reachable")),
                 qPrintable(told.first().first().toString()));
    }

    // Over TLS too, a request announcing far more than any may bring is answered 413 and closed
    // once what has come passes the limit, not left waiting for the rest.
    void largeRequestRefusedOverTls()
    {
        QSslSocket socket;
        socket.ignoreSslErrors({QSslError(QSslError::SelfSignedCertificate, m_certificate)});
        socket.connectToHostEncrypted(m_https->url().host(), quint16(m_https->url().port()));
        QVERIFY2(socket.waitForEncrypted(Patience), qPrintable(socket.errorString()));
        QByteArray answer; // read as it comes: a reset connection forgets what it had not handed on
        connect(&socket, &QIODevice::readyRead, &socket, [&] { answer += socket.readAll(); });
        // 10 MiB are announced and 256 KiB sent. The rest never comes, so a server that waited for
        // the whole body before answering would leave this test waiting too.
        socket.write("POST /api/drills HTTP/1.1\r\nHost: pelmora\r\nContent-Type: application/json\r\n"
                     "Content-Length: 10485760\r\n\r\n" + QByteArray(256 * 1024, ' '));
        // Goes on until the head of the answer is complete, the server closes, or nothing comes
        // for the whole of Patience. waitForReadyRead() emits readyRead, so the lambda above fills
        // the answer without an event loop.
        while (socket.state() == QAbstractSocket::ConnectedState && !answer.contains("\r\n\r\n"))
            if (!socket.waitForReadyRead(Patience))
                break;
        QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.left(200).constData());
        // The server may have closed already, and waiting for that again would only fail.
        if (socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForDisconnected(Patience);
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }

    void certificateNotTrustedElsewhere()
    {
        QNetworkAccessManager network; // nothing kept of the connections trusted above
        QNetworkRequest request(m_https->url().resolved(QUrl(QStringLiteral("/index.html"))));
        // Nothing is excused for this reply, so the self-signed certificate has to end the
        // handshake before any page is sent.
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(Patience));
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    }

    void teacherSessionSecure()
    {
        // Signing in is a POST and brings the origin a browser would send, with the scheme and
        // port of this very server.
        const Fetched signedIn = fetch("POST", QStringLiteral("/api/teacher/session"), signInBody(), ownOrigin());
        QCOMPARE(signedIn.status, 204);
        QVERIFY2(signedIn.cookie.contains("; Secure"), signedIn.cookie.constData());
        QVERIFY(signedIn.cookie.contains("; HttpOnly"));
        // From "name=value; Secure; HttpOnly" only "name=value" is sent back.
        const QByteArray cookie = signedIn.cookie.left(signedIn.cookie.indexOf(';'));
        QCOMPARE(fetch("GET", QStringLiteral("/api/teacher/table?operation=0&level=1"), {}, {}, cookie).status, 200);
        // The page's own origin is https: an http one is another site's.
        QCOMPARE(fetch("POST", QStringLiteral("/api/teacher/signout"), "{}",
                       "http://127.0.0.1:" + QByteArray::number(m_https->url().port()), cookie).status,
                 403);
        const Fetched signedOut = fetch("POST", QStringLiteral("/api/teacher/signout"), "{}", ownOrigin(), cookie);
        QCOMPARE(signedOut.status, 204);
        // Signing out sets the cookie once more, and that one has to be Secure like the first.
        QVERIFY(signedOut.cookie.contains("; Secure"));
    }

    // Without TLS: the password only from this machine itself. The server listens on every
    // address and is asked on the loopback one and, where the machine has one, another.
    void passwordInTheClear_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("status");
        QTest::newRow("from this machine") << QStringLiteral("127.0.0.1") << 204;
        QString other;
        // Takes the first IPv4 address that is not a loopback one. A machine without one gets no
        // second row, and the 403 is then not tested.
        for (const QHostAddress &address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && other.isEmpty())
                other = address.toString();
        if (!other.isEmpty())
            QTest::newRow("from another address") << other << 403;
    }
    void passwordInTheClear()
    {
        QFETCH(QString, peer);
        QFETCH(int, status);
        ServerProcess plain{QStringLiteral(PELMORA_SERVER)};
        QVERIFY(plain.start(common() + QStringList{"--listen", "0.0.0.0:0"}));
        QUrl server = plain.url();
        // Only the host is replaced; the port stays the one the system chose. A connection to the
        // machine's own outer address also comes from that address, so to the server it is not a
        // loopback one, though both ends are on one machine.
        server.setHost(peer);
        const HttpAnswer answer = exchange(server, httpRequest("POST", "/api/teacher/session", signInBody(),
                                                              "application/json", "Origin: http://pelmora\r\n"),
                                           Patience);
        QCOMPARE(answer.status, status);
        // Over plain HTTP the cookie must do without Secure, or a browser could hold it back from
        // the http requests that follow, and the teacher would seem signed out.
        if (status == 204)
            QVERIFY2(!answer.header("Set-Cookie").contains("Secure"), answer.head.constData());
        else
            QVERIFY2(answer.body.contains("https needed"), answer.body.constData());
    }

    void unusableTlsFiles_data()
    {
        // Each row spoils one of the two files and leaves the other good, so the message has to
        // name the right one.
        QTest::addColumn<QString>("certificate"); // names in the scratch folder
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such certificate") << "missing.crt" << "server.key" << "cannot read the certificate";
        QTest::newRow("certificate not PEM") << "not-pem.txt" << "server.key" << "holds no PEM certificate";
        QTest::newRow("no such key") << "server.crt" << "missing.key" << "cannot read the key";
        QTest::newRow("key not PEM") << "server.crt" << "not-pem.txt" << "holds no PEM private key";
        // This file is good PEM but holds a certificate, so finding some PEM in it is not enough:
        // it has to be a private key.
        QTest::newRow("the certificate as its key") << "server.crt" << "server.crt" << "holds no PEM private key";
    }
    void unusableTlsFiles()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, key);
        QFETCH(QString, message);
        ServerProcess server{QStringLiteral(PELMORA_SERVER)};
        // run() gives the exit status, so the server has to end by itself here; one that went on
        // without TLS would fail the test.
        QCOMPARE(server.run(common() + QStringList{"--listen", "127.0.0.1:0", "--tls-certificate",
                                                   m_scratch.filePath(certificate), "--tls-key", m_scratch.filePath(key)}),
                 2);
        const QByteArray errors = server.errors();
        // All the rows end with status 2, so the message alone tells which file was at fault and
        // why.
        QVERIFY2(errors.contains(message.toUtf8()), errors.constData());
    }
};

QTEST_GUILESS_MAIN(TestServerHttps)
#include "test_server_https.moc"
