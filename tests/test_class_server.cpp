// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The real pelmora-server against a private PostgreSQL server (run-postgres.sh), logged in as a
// pupil with the rights that --class-setup prints: the class's list, drills filed and read back
// through the class's store, every bad request refused with nothing stored, the page's folder
// and nothing outside it, the teacher's start on the live channel, the database going away and
// coming back, and the command line's exit statuses.

#include "drill/problem.h"
#include "class_store/class_setup.h"
#include "class_store/class_store.h"
#include "tests/support/class_server_process.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using records::ClassStore;

namespace {

// In milliseconds, as Qt's waits take it. A wait that succeeds returns at once, so a large value
// costs time only in a failing run; drillFiledOnce also uses it as the slack allowed for the
// server's stamping of a drill.
constexpr int Patience = 30000; // a busy machine's worst, never a measure

// QJsonObject keeps its keys sorted, so equal objects give equal bytes whatever order they were
// written in.
QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
// A body that is not a JSON object comes back as an empty object, so a comparison or a contains()
// on it fails instead of crashing.
QJsonObject object(const QByteArray &body) { return QJsonDocument::fromJson(body).object(); }

// Draws the grid again from its sheet number. The state is reset and the random source made anew
// at each call, so the same three arguments give the same grid; the tests take their expected
// facts from here rather than from written-out numbers.
drill::DrillState gridOf(int operation, int level, std::uint32_t sheet)
{
    drill::DrillState grid;
    drill::ResetState(grid);
    drill::RandomSource source{sheet};
    drill::DrawProblem(grid, source, operation, level);
    return grid;
}

// The fact of cell k of the grid that the sheet draws, as the page sends it.
QJsonObject factOfCell(int operation, int level, std::uint32_t sheet, int k)
{
    // Only the two header numbers are given, not the result: a missed fact that brings its own
    // result is refused (see badDrillRefused_data).
    const drill::DrillState grid = gridOf(operation, level, sheet);
    return {{"left", grid.RowNums[drill::RowOfCell(k)]}, {"top", grid.ColNums[drill::ColumnOfCell(k)]}};
}

// A drill the server accepts, from which the refused ones are made by changing a field. Its parts
// depend on one another: operation 0, level 1 and sheet 4242 must match the factOfCell calls, and
// the score of 98 leaves room for the two missed cells. Without an id each call makes a new drill;
// pass the same id to send one drill twice.
QJsonObject drillBody(qint64 childId, const QUuid &id = QUuid::createUuid())
{
    // The id goes as a double because JSON numbers are doubles to Qt; that is exact up to 2^53.
    return {{"id", id.toString(QUuid::WithoutBraces)}, {"childId", double(childId)}, {"operation", 0},
            {"level", 1}, {"durationMs", 83100}, {"score", 98},
            {"missed", QJsonArray{factOfCell(0, 1, 4242, 5), factOfCell(0, 1, 4242, 77)}},
            {"sheet", 4242}, {"ageMs", 1200}};
}

// The answers to requests sent one after another on one connection kept open: their statuses.
QList<int> statusesOnOneConnection(const QUrl &server, const QList<QByteArray> &requests, int timeoutMs)
{
    // Whatever goes wrong here (no connection, a timeout, the server closing early) ends in a
    // shorter list, so the caller notices by comparing the whole list with what it expects.
    QTcpSocket socket;
    socket.connectToHost(server.host(), quint16(server.port()));
    if (!socket.waitForConnected(timeoutMs))
        return {};
    QList<int> statuses;
    QByteArray bytes;
    for (const QByteArray &request : requests) {
        socket.write(request);
        // Each answer is whole (its Content-Length read) before the next request goes.
        for (;;) {
            // The bytes are searched again from the start after each read, since the blank line
            // that ends the head may arrive split over two reads.
            const qsizetype end = bytes.indexOf("\r\n\r\n");
            if (end >= 0) {
                // Built only to borrow its header lookup; the status 0 is not read. Without a
                // Content-Length the length converts to 0, and the answer counts as whole at the
                // end of its head.
                const HttpAnswer head{0, bytes.left(end), {}};
                const qsizetype whole = end + 4 + head.header("Content-Length").toLongLong();
                if (bytes.size() >= whole) {
                    // The status line begins with "HTTP/1.1 ", nine characters, so the three
                    // digits from position 9 are the status: "HTTP/1.1 400 ..." gives 400.
                    statuses.append(bytes.mid(9, 3).toInt());
                    // Only this answer is taken off, so bytes already read beyond it stay for the
                    // next round.
                    bytes.remove(0, whole);
                    break;
                }
            }
            // False on a timeout and also when the server has closed the connection; the statuses
            // read so far are returned.
            if (!socket.waitForReadyRead(timeoutMs))
                return statuses;
            bytes += socket.readAll();
        }
    }
    return statuses;
}

// The same with one field changed (or taken out, for an undefined value).
QJsonObject changed(QJsonObject body, const QString &field, const QJsonValue &value)
{
    // Undefined and null are different here: QJsonValue::Undefined takes the field out, while
    // QJsonValue() is null and is sent as such. The rows "missing field" and "sheet null" rest on
    // this.
    if (value.isUndefined())
        body.remove(field);
    else
        body.insert(field, value);
    return body;
}

} // namespace

// One server process on one fresh database serves most of the tests, logged in as the pupil; what
// it stored is checked through the teacher's login or the owner's, not through the server alone.
// Qt Test runs the slots in the order they stand, and rows stay from one test to the next. So
// tests count rows before and after or look for one UUID, and some need a child left untouched:
// drillFiledOnce expects いつき to have no drills yet, badSettingsRefused expects that child's
// settings to be the defaults.
class TestClassServer : public QObject {
    Q_OBJECT

    QString m_database; // as its owner
    // The login the server runs under, so a right missing from the printed grants shows as a
    // failing request.
    QString m_pupilLogin;
    QString m_teacherLogin;
    // The ids the database gave the three children, found in initTestCase; 0 means not found and
    // is refused there before a test can use it.
    qint64 m_aoi = 0;
    qint64 m_itsuki = 0;
    qint64 m_yuto = 0;
    QTemporaryDir m_scratch; // secret.txt beside the page's folder web/
    std::unique_ptr<ServerProcess> m_server;

    // Counted as the database's owner and past the server, so the count does not depend on what
    // the server says or a pupil may read. The condition is pasted into the SQL as it stands.
    qint64 drillRows(const QString &where = QStringLiteral("true"))
    {
        return TestDatabase::value(m_database, QStringLiteral("SELECT count(*) FROM drills WHERE ") + where).toLongLong();
    }
    qint64 rowsOf(const QUuid &id)
    {
        return drillRows(QStringLiteral("uuid = '%1'").arg(id.toString(QUuid::WithoutBraces)));
    }

private slots:
    // Builds everything the other tests share, in an order that matters: the setup prints the
    // grants, the roles must exist before the grants name them, and the server needs the pupil's
    // rights and the page's folder before it starts.
    void initTestCase()
    {
        QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh");
        m_database = TestDatabase::fresh();
        QString printed, errors;
        QTextStream out(&printed), err(&errors);
        QCOMPARE(records::runClassSetup(m_database, out, err), 0);
        // The stream buffers what is written to it; without the flush some or all of the grants
        // could be missing from the string split below.
        out.flush();
        // The roles as the README makes them, and the grants exactly as printed.
        for (const char *role : {"CREATE ROLE pelmora_teacher NOLOGIN", "CREATE ROLE pelmora_pupil NOLOGIN",
                                 "CREATE ROLE class3 LOGIN IN ROLE pelmora_pupil",
                                 "CREATE ROLE sensei LOGIN IN ROLE pelmora_teacher"})
            QVERIFY(TestDatabase::exec(m_database, QString::fromLatin1(role)));
        // Counted because a setup that printed no GRANT line would otherwise pass through the loop
        // unnoticed.
        int grants = 0;
        for (const QString &line : printed.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("GRANT "))) {
                QVERIFY2(TestDatabase::exec(m_database, line), qPrintable(line));
                ++grants;
            }
        QVERIFY(grants > 0);
        // class3 has no grants of its own: it holds the pupil's rights as a member of
        // pelmora_pupil, as sensei holds the teacher's through pelmora_teacher.
        m_pupilLogin = m_database + QStringLiteral(" user=class3");
        m_teacherLogin = m_database + QStringLiteral(" user=sensei");
        {
            ClassStore owner(m_database);
            // Number 2 is given before number 1 on purpose, so that rosterInClassOrder can tell
            // sorting by number from the order of arrival.
            owner.importRoster({{2, QStringLiteral("いつき")}, {1, QStringLiteral("あおい")}});
            m_yuto = owner.addChild(QStringLiteral("ゆうと")); // typed in, with no number
            // The ids of the imported children are looked up by name; addChild returned the third
            // one itself.
            for (const records::Child &child : owner.children()) {
                if (child.name == QStringLiteral("あおい"))
                    m_aoi = child.id;
                else if (child.name == QStringLiteral("いつき"))
                    m_itsuki = child.id;
            }
        }
        QVERIFY(m_aoi && m_itsuki && m_yuto);

        const QString web = m_scratch.filePath(QStringLiteral("web"));
        QVERIFY(QDir().mkpath(web + QStringLiteral("/sub")));
        QVERIFY(writeFile(m_scratch.filePath(QStringLiteral("secret.txt")), "secret words"));
        QVERIFY(writeFile(web + QStringLiteral("/index.html"), "<!doctype html><title>Pelmora</title>"));
        // The length is given because the content begins with a zero byte: as a plain C string it
        // would end before its first character.
        QVERIFY(writeFile(web + QStringLiteral("/engine.wasm"), QByteArray("\0asm\1\0\0\0", 8)));
        QVERIFY(writeFile(web + QStringLiteral("/sub/picture.bmp"), "BM"));
        // The same words as in secret.txt, so nothingOutsideThePage can look for one phrase
        // whichever file leaked.
        QVERIFY(writeFile(web + QStringLiteral("/.hidden"), "secret words"));
        // A link that lies inside the page's folder but leads out of it, for the "/link.txt" row:
        // checking the path's spelling alone would not catch it.
        QVERIFY(QFile::link(m_scratch.filePath(QStringLiteral("secret.txt")), web + QStringLiteral("/link.txt")));

        m_server = std::make_unique<ServerProcess>(QStringLiteral(PELMORA_SERVER));
        // Port 0 lets the system pick a free port, so runs side by side do not collide; the port
        // picked is read from url().
        QVERIFY(m_server->start({"--class-db", m_pupilLogin, "--listen", "127.0.0.1:0", "--web-root", web}));
        QCOMPARE(m_server->url().path(), QStringLiteral("/"));
        // Asked again until the class can be read, so the tests after this one can ask once and
        // compare at once.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->get("/api/class").status, 200, Patience);
    }

    // Let go here, while m_scratch with the folder it serves still exists.
    void cleanupTestCase() { m_server.reset(); }

    void rosterInClassOrder()
    {
        const HttpAnswer answer = m_server->get("/api/class");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("content-type"), QByteArray("application/json"));
        // Number 1 comes before 2 although they were imported the other way round, and the child
        // without a number comes last. Its number is sent as null, not left out, and the
        // comparison tells the two apart.
        const QJsonArray expected{
            QJsonObject{{"id", double(m_aoi)}, {"number", 1}, {"name", "あおい"}},
            QJsonObject{{"id", double(m_itsuki)}, {"number", 2}, {"name", "いつき"}},
            QJsonObject{{"id", double(m_yuto)}, {"number", QJsonValue()}, {"name", "ゆうと"}},
        };
        QCOMPARE(object(answer.body).value("children").toArray(), expected);
    }

    // Filed as a desktop files it, then the same drill again (a page's outbox sending it twice).
    void drillFiledOnce()
    {
        const QUuid id = QUuid::createUuid();
        // Taken before the request, as the earliest moment the server can have received it.
        const QDateTime sent = QDateTime::currentDateTime();
        HttpAnswer answer = m_server->send("POST", "/api/drills", json(drillBody(m_itsuki, id)));
        QCOMPARE(answer.status, 201);
        QCOMPARE(object(answer.body), QJsonObject({{"stored", true}}));

        // Read back with the teacher's login: the drill went in under the pupil's rights and has
        // to be visible under the teacher's.
        ClassStore teacher(m_teacherLogin);
        const QList<records::StoredDrill> drills = teacher.history(m_itsuki);
        QCOMPARE(drills.size(), 1);
        const records::DrillResult &drill = drills.front().result;
        const drill::DrillState grid = gridOf(0, 1, 4242);
        // With the answer, which the request did not carry: the stored result has to be the one
        // belonging to that cell in the grid of sheet 4242.
        const auto factOf = [&](int k) {
            return records::Fact{grid.RowNums[drill::RowOfCell(k)], grid.ColNums[drill::ColumnOfCell(k)], grid.Answers[k]};
        };
        QCOMPARE(drill.missed, QList<records::Fact>({factOf(5), factOf(77)}));
        QCOMPARE(drill.operation, 0);
        QCOMPARE(drill.level, 1);
        QCOMPARE(drill.durationMs, 83100);
        QCOMPARE(drill.score, 98);
        QCOMPARE(drill.seed, std::optional<std::uint32_t>(4242));
        QVERIFY(!drill.paper);
        // Finished by the server's clock, less the time it waited in the browser.
        QVERIFY(drill.finishedAt <= QDateTime::currentDateTime().addMSecs(-1200));
        // The same 1200 ms taken from the time before sending, with Patience more for a slow
        // machine.
        QVERIFY(drill.finishedAt >= sent.addMSecs(-1200 - Patience));
        QCOMPARE(drill.finishedAt.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());

        // The same id again is no error: 200 with stored false tells the sender that the drill is
        // there, where the first time gave 201. The row count and the history both stay at one.
        answer = m_server->send("POST", "/api/drills", json(drillBody(m_itsuki, id)));
        QCOMPARE(answer.status, 200);
        QCOMPARE(object(answer.body), QJsonObject({{"stored", false}}));
        QCOMPARE(rowsOf(id), 1);
        QCOMPARE(teacher.history(m_itsuki).size(), 1);
    }

    // A fact stands twice in a grid whose column numbers repeat (ひき算 むずかしい): missed in
    // both cells it is filed twice; a third time it cannot have been.
    void factTwiceInAGrid()
    {
        // Looks for a sheet with a repeated column number instead of naming one, so the test does
        // not hang on what a particular sheet draws. It gives up after 1000 sheets, and then first
        // is still 0 and the check below fails.
        std::uint32_t sheet = 0;
        int first = 0, second = 0, times = 0;
        for (; !first && sheet < 1000; ++sheet) {
            // Compares each pair of columns a < b and keeps the first equal pair. The !first in
            // both conditions stops a later pair from overwriting it.
            const drill::DrillState grid = gridOf(1, 1, sheet);
            for (int a = 1; a <= drill::HeaderCount && !first; ++a)
                for (int b = a + 1; b <= drill::HeaderCount; ++b)
                    if (grid.ColNums[a] == grid.ColNums[b] && !first)
                        first = a, second = b;
            // Counts how often that number stands among the columns, the first one included, so
            // times is at least 2 and may be more.
            if (first)
                for (int c = 1; c <= drill::HeaderCount; ++c)
                    times += grid.ColNums[c] == grid.ColNums[first];
        }
        QVERIFY(first);
        // The outer loop's ++sheet ran once more after the find: a pair found on sheet 3 leaves
        // sheet at 4, and this goes back to 3.
        --sheet;
        // The column positions are used as cell numbers here, and the next line checks that both
        // cells really hold the same fact.
        const QJsonObject fact = factOfCell(1, 1, sheet, first);
        QCOMPARE(factOfCell(1, 1, sheet, second), fact);
        QJsonArray missed;
        for (int i = 0; i < times; ++i)
            missed.append(fact);
        QJsonObject body = drillBody(m_aoi);
        body = changed(changed(changed(body, "operation", 1), "sheet", double(sheet)), "missed", missed);
        QCOMPARE(m_server->send("POST", "/api/drills", json(body)).status, 201);
        // One query for both conditions, so it gives 1 only if the drill is there and has exactly
        // that many missed facts.
        QCOMPARE(drillRows(QStringLiteral("uuid = '%1' AND (SELECT count(*) FROM missed_facts WHERE drill_id = drills.id) = %2")
                               .arg(body.value("id").toString()).arg(times)),
                 1);
        missed.append(fact);
        // With a new id, since under the old one the body could be taken for a resend of the drill
        // just stored.
        const QJsonObject again = changed(changed(body, "id", QUuid::createUuid().toString(QUuid::WithoutBraces)), "missed", missed);
        QCOMPARE(m_server->send("POST", "/api/drills", json(again)).status, 422);
    }

    // The statuses follow a pattern to keep when adding rows: 413 for the length, 415 for the
    // content type, 400 for a body of the wrong shape (not JSON, a field unknown or missing, a
    // list that is none), and 422 for the right fields holding values that no drill can have.
    void badDrillRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        // Nearly all the rows start from this one accepted drill and change a single field, so
        // that the status can be put down to that change.
        const QJsonObject good = drillBody(m_aoi);
        const QByteArray asJson = "application/json";
        const auto row = [&](const char *name, const QJsonObject &body, int status) {
            QTest::newRow(name) << json(body) << asJson << status;
        };
        QByteArray padded = json(good);
        // Spaces after the opening brace leave the JSON valid, so only the length can be the
        // reason for refusing it: 65536 spaces and the drill itself come to more than 64 KiB.
        padded.insert(1, QByteArray(64 * 1024, ' ')); // still one good drill, but too long a body
        QTest::newRow("body over 64 KiB") << padded << asJson << 413;
        QTest::newRow("not JSON") << QByteArray("{\"id\": ") << asJson << 400;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << asJson << 400;
        QTest::newRow("sent as a form") << json(good) << QByteArray("text/plain") << 415;
        row("unknown field", changed(good, "paper", true), 400);
        row("missing field", changed(good, "ageMs", QJsonValue::Undefined), 400);
        row("child not in the class", changed(good, "childId", double(m_yuto + 1000)), 422);
        row("child as text", changed(good, "childId", QString::number(m_aoi)), 422);
        row("score 101", changed(good, "score", 101), 422);
        row("score below 0", changed(good, "score", -1), 422);
        row("score a fraction", changed(good, "score", 97.5), 422);
        row("time 0", changed(good, "durationMs", 0), 422);
        // 3,600,001 ms, the first value past the limit.
        row("time over an hour", changed(good, "durationMs", 3600 * 1000 + 1), 422);
        row("no such operation", changed(good, "operation", 3), 422);
        row("no such level", changed(good, "level", 2), 422);
        row("operation as boolean", changed(good, "operation", true), 422);
        row("missed fact outside the grid", changed(good, "missed", QJsonArray{QJsonObject{{"left", 9}, {"top", 0}}}), 422);
        // The score of 98 leaves room for two missed cells, so the repetition is what is refused.
        // factTwiceInAGrid is the counterpart, where the grid holds the fact more than once and
        // the repetition is accepted.
        row("the same cell missed twice",
            changed(good, "missed", QJsonArray{factOfCell(0, 1, 4242, 1), factOfCell(0, 1, 4242, 1)}), 422);
        row("missed fact with a result", changed(good, "missed", QJsonArray{QJsonObject{{"left", 10}, {"top", 0}, {"result", 1}}}), 400);
        row("missed not a list", changed(good, "missed", QJsonObject{}), 400);
        // A score of 100 leaves no cell to miss, so even one missed fact from the right grid
        // contradicts it.
        row("more missed than the score leaves",
            changed(changed(good, "score", 100), "missed", QJsonArray{factOfCell(0, 1, 4242, 5)}), 422);
        row("id not a UUID", changed(good, "id", "5b0c-not-a-uuid"), 422);
        // toString() without an argument writes the braces; the other drills are sent without
        // them.
        row("id with braces", changed(good, "id", QUuid::createUuid().toString()), 422);
        row("id nil", changed(good, "id", QUuid().toString(QUuid::WithoutBraces)), 422);
        // 4294967296 is 2^32, one more than the largest 32-bit sheet; cut down to 32 bits it would
        // become sheet 0.
        row("sheet over 32 bits", changed(good, "sheet", 4294967296.0), 422);
        row("sheet below 0", changed(good, "sheet", -1), 422);
        // Unlike a mode's settings, where a null sheet is accepted, a drill has to name the sheet
        // it was played on.
        row("sheet null", changed(good, "sheet", QJsonValue()), 422);
        row("age below 0", changed(good, "ageMs", -1), 422);
    }
    void badDrillRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        // Counted over the whole table and not by id, because some of these bodies have no usable
        // id to look for.
        const qint64 before = drillRows();
        // Built by hand because the content type is part of the row.
        const HttpAnswer answer = exchange(m_server->url(), httpRequest("POST", "/api/drills", body, contentType));
        QCOMPARE(answer.status, status);
        QVERIFY(object(answer.body).contains("error"));
        QCOMPARE(drillRows(), before);
        // Looks for missed facts without their drill, which a drill stored by halves and then
        // given up would leave behind.
        QCOMPARE(TestDatabase::value(m_database, "SELECT count(*) FROM missed_facts WHERE drill_id NOT IN (SELECT id FROM drills)").toInt(), 0);
    }

    // The settings that follow the child between the desktop and the page.
    void settingsWrittenAndRead()
    {
        QCOMPARE(m_server->send("PUT", "/api/children/" + QByteArray::number(m_aoi) + "/settings", R"({"hideTime":true})").status, 204);
        QCOMPARE(m_server->send("PUT", "/api/children/" + QByteArray::number(m_aoi) + "/modes/2/1",
                                R"({"targetMs":90000,"sheet":4242})").status,
                 204);
        ClassStore teacher(m_teacherLogin);
        QVERIFY(teacher.childSettings(m_aoi).hideTime);
        // The inner parentheses are needed: without them the preprocessor would split the braces
        // at the comma and hand QCOMPARE three arguments.
        QCOMPARE(teacher.modeSetting(m_aoi, 2, 1), (records::ModeSetting{90000, 4242}));

        const HttpAnswer answer = m_server->get("/api/children/" + QByteArray::number(m_aoi));
        QCOMPARE(answer.status, 200);
        const QJsonObject child = object(answer.body);
        QCOMPARE(child.value("name").toString(), QStringLiteral("あおい"));
        QCOMPARE(child.value("number").toInt(), 1);
        QCOMPARE(child.value("hideTime").toBool(), true);
        const QJsonArray modes = child.value("modes").toArray();
        // Three operations with two levels each, listed by operation and then level, so mode 2/1
        // stands at 2 * 2 + 1 = 5. Modes with nothing set are listed too, their target null.
        QCOMPARE(modes.size(), 6);
        // bestMs null and count 0 hold only while no test before this one files a drill of
        // operation 2, level 1 for あおい.
        QCOMPARE(modes[5].toObject(), QJsonObject({{"operation", 2}, {"level", 1}, {"targetMs", 90000}, {"sheet", 4242},
                                                   {"bestMs", QJsonValue()}, {"count", 0}}));
        QCOMPARE(modes[0].toObject().value("targetMs"), QJsonValue());

        // Nulls clear what was set, and the mode reads again like one never touched.
        QCOMPARE(m_server->send("PUT", "/api/children/" + QByteArray::number(m_aoi) + "/modes/2/1",
                                R"({"targetMs":null,"sheet":null})").status,
                 204);
        QCOMPARE(teacher.modeSetting(m_aoi, 2, 1), records::ModeSetting{});
    }

    // A drill begun and ended on a pupil's page, as the teacher's table shows it.
    void playingToldAndTaken()
    {
        const QByteArray path = "/api/children/" + QByteArray::number(m_aoi) + "/playing";
        QCOMPARE(m_server->send("PUT", path, R"({"playing":true})").status, 204);
        QCOMPARE(ClassStore(m_teacherLogin).childrenPlaying(), QList<qint64>{m_aoi});
        // Besides ending the drill, this leaves nobody playing, which badSettingsRefused checks
        // after each of its rows.
        QCOMPARE(m_server->send("PUT", path, R"({"playing":false})").status, 204);
        QVERIFY(ClassStore(m_teacherLogin).childrenPlaying().isEmpty());
    }

    void badSettingsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // いつき, whose settings no other test writes, so that anything other than the defaults must
        // come from a request that should have been refused.
        const QByteArray child = "/api/children/" + QByteArray::number(m_itsuki);
        QTest::newRow("no such child") << QByteArray("GET") << QByteArray("/api/children/999999") << QByteArray() << 404;
        QTest::newRow("no such child's settings")
            << QByteArray("PUT") << QByteArray("/api/children/999999/settings") << QByteArray(R"({"hideTime":true})") << 404;
        QTest::newRow("hideTime as text") << QByteArray("PUT") << child + "/settings" << QByteArray(R"({"hideTime":"yes"})") << 422;
        QTest::newRow("settings with more") << QByteArray("PUT") << child + "/settings"
                                            << QByteArray(R"({"hideTime":true,"name":"x"})") << 400;
        // The mode is part of the path here, so one that does not exist is 404; in a drill's body
        // the same operation 3 is a bad value and gives 422.
        QTest::newRow("no such mode") << QByteArray("PUT") << child + "/modes/3/0" << QByteArray(R"({"targetMs":1,"sheet":1})") << 404;
        QTest::newRow("target 0") << QByteArray("PUT") << child + "/modes/0/0" << QByteArray(R"({"targetMs":0,"sheet":1})") << 422;
        QTest::newRow("sheet over 32 bits")
            << QByteArray("PUT") << child + "/modes/0/0" << QByteArray(R"({"targetMs":1000,"sheet":4294967296})") << 422;
        // The path exists but not for this method: 405, where an unknown path gives 404.
        QTest::newRow("settings posted") << QByteArray("POST") << child + "/settings" << QByteArray(R"({"hideTime":true})") << 405;
        QTest::newRow("playing as text") << QByteArray("PUT") << child + "/playing" << QByteArray(R"({"playing":"yes"})") << 422;
        QTest::newRow("no such child playing")
            << QByteArray("PUT") << QByteArray("/api/children/999999/playing") << QByteArray(R"({"playing":true})") << 404;
        QTest::newRow("playing with more") << QByteArray("PUT") << child + "/playing"
                                           << QByteArray(R"({"playing":true,"childId":1})") << 400;
        QTest::newRow("playing posted") << QByteArray("POST") << child + "/playing" << QByteArray(R"({"playing":true})") << 405;
        QTest::newRow("class put") << QByteArray("PUT") << QByteArray("/api/class") << QByteArray("{}") << 405;
        QTest::newRow("unknown API") << QByteArray("GET") << QByteArray("/api/children") << QByteArray() << 404;
    }
    void badSettingsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QCOMPARE(m_server->send(method, path, body).status, status);
        // Checked after each row, also for those about another child: a refused request may leave
        // no trace on いつき either.
        QCOMPARE(ClassStore(m_teacherLogin).childSettings(m_itsuki), records::ChildSettings{});
        QCOMPARE(ClassStore(m_teacherLogin).modeSetting(m_itsuki, 0, 0), records::ModeSetting{});
        QVERIFY(ClassStore(m_teacherLogin).childrenPlaying().isEmpty());
    }

    void pageFilesServed_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("cache");
        // The page itself is no-cache, which lets a browser keep it but makes it ask again before
        // each use; the files it loads may be used for an hour without asking.
        QTest::newRow("the address itself") << QByteArray("/") << QByteArray("text/html; charset=utf-8") << QByteArray("no-cache");
        QTest::newRow("index.html") << QByteArray("/index.html") << QByteArray("text/html; charset=utf-8") << QByteArray("no-cache");
        QTest::newRow("the engine") << QByteArray("/engine.wasm") << QByteArray("application/wasm") << QByteArray("max-age=3600");
        QTest::newRow("a picture in a folder") << QByteArray("/sub/picture.bmp") << QByteArray("image/bmp") << QByteArray("max-age=3600");
    }
    void pageFilesServed()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, cache);
        const HttpAnswer answer = m_server->get(path);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.header("content-type"), type);
        QCOMPARE(answer.header("cache-control"), cache);
        // A page's policy: no inline script, whatever a name shown by mistake as markup holds.
        if (type.startsWith("text/html")) {
            QVERIFY(answer.header("content-security-policy").contains("script-src 'self'"));
            QVERIFY(!answer.header("content-security-policy").contains("unsafe-inline"));
        }
        const QByteArray tag = answer.header("etag");
        // An entity tag is a quoted string, and the quotes belong to it: the tag is sent back
        // below exactly as it came.
        QVERIFY(tag.startsWith('"'));
        // Asked again with the tag: nothing to send.
        const HttpAnswer again = exchange(m_server->url(), httpRequest("GET", path, {}, {}, "If-None-Match: " + tag + "\r\n"));
        QCOMPARE(again.status, 304);
        QVERIFY(again.body.isEmpty());
    }

    // However the path is spelled, nothing outside the page's folder (secret.txt lies beside
    // it; link.txt in it leads to it) and nothing hidden in it.
    void nothingOutsideThePage_data()
    {
        QTest::addColumn<QByteArray>("path");
        // Plain dots, dots and slashes encoded once (%2e is a dot, %2f a slash) and twice (%252e
        // becomes %2e, and a dot only if decoded again), backslashes, the link, hidden names, a
        // zero byte before a harmless ending, a folder, and a file that is not there.
        for (const char *path : {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt",
                                 "/..%2fsecret.txt", "/sub/%2e%2e/%2e%2e/secret.txt", "/%252e%252e/secret.txt",
                                 "/%252e%252e%252fsecret.txt", "/..%5csecret.txt", "/..\\secret.txt", "/link.txt",
                                 "/.hidden", "/%2ehidden", "//secret.txt", "/index.html%00.png", "/sub/", "/nothing.js"})
            QTest::newRow(path) << QByteArray(path);
    }
    void nothingOutsideThePage()
    {
        QFETCH(QByteArray, path);
        const HttpAnswer answer = m_server->get(path);
        // Either status will do, since some spellings are malformed and others merely name
        // nothing; what counts is that no file is sent.
        QVERIFY2(answer.status == 404 || answer.status == 400, qPrintable(QString::number(answer.status)));
        QVERIFY(!answer.body.contains("secret words"));
    }

    // A request announcing a body far past what any may bring is refused as it arrives: answered
    // 413, its connection closed, and the body never kept, whatever the browser goes on sending.
    void largeRequestRefusedAsItArrives()
    {
        const qint64 pid = m_server->processId();
        // Sets the process's peak back, so that memory used by earlier tests does not hide growth
        // caused by this request.
        QVERIFY(resetPeakMemory(pid));
        const qint64 peakBefore = peakMemoryKb(pid);
        QVERIFY(peakBefore > 0);
        constexpr qint64 announced = 10 * 1024 * 1024;
        QTcpSocket socket;
        socket.connectToHost(m_server->url().host(), quint16(m_server->url().port()));
        QVERIFY(socket.waitForConnected(Patience));
        socket.write("POST /api/drills HTTP/1.1\r\nHost: pelmora\r\nContent-Type: application/json\r\n"
                     "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n");
        // Read as it comes: the server's close with the body still arriving resets the
        // connection, and the socket forgets what it had not handed on.
        QByteArray answer;
        connect(&socket, &QIODevice::readyRead, &socket, [&] { answer += socket.readAll(); });
        const QByteArray chunk(64 * 1024, ' ');
        // Sends until the server closes the connection or all 10 MiB are out. Each chunk is waited
        // for, which also lets the socket take in the answer and notice the close.
        for (qint64 sent = 0; sent < announced && socket.state() == QAbstractSocket::ConnectedState; sent += chunk.size()) {
            socket.write(chunk);
            socket.waitForBytesWritten(Patience);
        }
        // The answer and the close may still be on their way when the sending ends, so reading
        // goes on until the connection is gone or nothing comes for the length of Patience.
        while (socket.state() == QAbstractSocket::ConnectedState)
            if (!socket.waitForReadyRead(Patience))
                break;
        QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.left(200).constData());
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        // 10 MiB are 10240 kB, so the limit below is 2560 kB: ample for ordinary work, and far
        // less than a server keeping the whole body would need.
        const qint64 grownKb = peakMemoryKb(pid) - peakBefore;
        QVERIFY2(grownKb < announced / 1024 / 4, qPrintable(QStringLiteral("grew by %1 kB").arg(grownKb)));
    }

    // The count is of one request: requests that together bring more, each within it, are all
    // answered on the connection they share.
    void requestsCountedEachOnItsOwn()
    {
        // About 40 KiB, under the 64 KiB allowed for one body, while three of them come to about
        // 120 KiB. The field is unknown, so each body that is read gets 400 and files nothing; a
        // count running over the whole connection would show as 413 or as a list cut short.
        const QByteArray body = "{\"pad\":\"" + QByteArray(40 * 1024, 'a') + "\"}";
        const QByteArray request = "POST /api/drills HTTP/1.1\r\nHost: pelmora\r\nContent-Type: application/json\r\n"
                                   "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QCOMPARE(statusesOnOneConnection(m_server->url(), {request, request, request}, Patience), (QList<int>{400, 400, 400}));
    }

    // The teacher's start, read back from its row, on every page; and at connecting, while it is
    // under a minute old. A forged notice (anyone may NOTIFY) starts nothing.
    void startOnTheLiveChannel()
    {
        // The live channel is a WebSocket on the same host and port as the page; only the scheme
        // and the path differ.
        QUrl live = m_server->url();
        live.setScheme(QStringLiteral("ws"));
        live.setPath(QStringLiteral("/api/live"));
        QWebSocket first;
        QStringList heard;
        connect(&first, &QWebSocket::textMessageReceived, this, [&](const QString &message) { heard.append(message); });
        first.open(live);
        // The first message tells whether the database can be reached. It is compared as text,
        // which works because the keys come in alphabetical order.
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList({R"({"reachable":true,"type":"database"})"}), Patience);

        // Sent before the real start: no row stands behind the number 424242, and if it were
        // passed on it would turn up as heard[1], where the checks below expect sheet 4242.
        QVERIFY(TestDatabase::exec(m_database, QStringLiteral("NOTIFY pelmora_start, '424242'")));
        ClassStore(m_teacherLogin).startForEveryone(0, 1, 4242u);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, Patience);
        const QJsonObject start = QJsonDocument::fromJson(heard[1].toUtf8()).object();
        QCOMPARE(start.value("type").toString(), QStringLiteral("start"));
        QCOMPARE(start.value("operation").toInt(), 0);
        QCOMPARE(start.value("level").toInt(), 1);
        QCOMPARE(start.value("sheet").toInt(), 4242);
        QVERIFY(start.value("id").toDouble() > 0);

        QWebSocket later;
        QStringList heardLater;
        connect(&later, &QWebSocket::textMessageReceived, this, [&](const QString &message) { heardLater.append(message); });
        later.open(live);
        // Two messages, the state of the database and then the start still under way, which must
        // be the very text the first page heard, id included.
        QTRY_COMPARE_WITH_TIMEOUT(heardLater.size(), 2, Patience);
        QCOMPARE(heardLater[1], heard[1]);

        // Without a sheet, which the pages are told as null. Both open pages hear it, and it
        // becomes the newest start that the second server has to find.
        ClassStore(m_teacherLogin).startForEveryone(2, 0, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 3, Patience);
        QCOMPARE(QJsonDocument::fromJson(heard[2].toUtf8()).object().value("sheet"), QJsonValue());
        QTRY_COMPARE_WITH_TIMEOUT(heardLater.size(), 3, Patience);

        // A server started since then has heard of no start, but a page connecting to it is
        // still under the minute: the newest is read from the database, and told once.
        ServerProcess restarted(QStringLiteral(PELMORA_SERVER));
        // A second process beside m_server, on a port of its own and with the same database. The
        // start above has to be under a minute old when the page connects, so nothing slow should
        // come between.
        QVERIFY(restarted.start({"--class-db", m_pupilLogin, "--listen", "127.0.0.1:0", "--web-root", m_scratch.filePath("web")}));
        QUrl restartedLive = restarted.url();
        restartedLive.setScheme(QStringLiteral("ws"));
        restartedLive.setPath(QStringLiteral("/api/live"));
        QWebSocket afterRestart;
        QStringList heardAfterRestart;
        connect(&afterRestart, &QWebSocket::textMessageReceived, this,
                [&](const QString &message) { heardAfterRestart.append(message); });
        afterRestart.open(restartedLive);
        QTRY_VERIFY_WITH_TIMEOUT(heardAfterRestart.contains(heard[2]), Patience);
        QCOMPARE(heardAfterRestart.count(heard[2]), 1);
        // The filter finds starts of every kind: the one of sheet 4242 is also recent, but only
        // the newest may be told.
        QCOMPARE(heardAfterRestart.filter(QStringLiteral("\"start\"")).size(), 1);
    }

    void otherWebSocketsClosed()
    {
        QUrl other = m_server->url();
        other.setScheme(QStringLiteral("ws"));
        other.setPath(QStringLiteral("/api/other"));
        QWebSocket socket;
        QStringList heard;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString &message) { heard.append(message); });
        bool closed = false;
        connect(&socket, &QWebSocket::disconnected, this, [&] { closed = true; });
        socket.open(other);
        QTRY_VERIFY_WITH_TIMEOUT(closed, Patience);
        QVERIFY(heard.isEmpty());
        // A plain GET on the live path is answered 426, Upgrade Required: the path exists, but
        // only for a WebSocket.
        QCOMPARE(m_server->get("/api/live").status, 426);
    }

    // Last: the database stops. The page is still served, the API says so, the pages are told;
    // back, it works again by itself.
    void databaseAwayAndBack()
    {
        QUrl live = m_server->url();
        live.setScheme(QStringLiteral("ws"));
        live.setPath(QStringLiteral("/api/live"));
        QWebSocket page;
        QStringList heard;
        connect(&page, &QWebSocket::textMessageReceived, this, [&](const QString &message) { heard.append(message); });
        page.open(live);
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), Patience);
        QCOMPARE(heard.first(), QString(R"({"reachable":true,"type":"database"})"));

        QVERIFY(TestDatabase::control(QStringLiteral("stop")));
        // The page hears of it before any request has touched the database, so the server has to
        // notice the loss by itself.
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(R"({"reachable":false,"type":"database"})"), Patience);
        HttpAnswer answer = m_server->get("/api/class");
        QCOMPARE(answer.status, 503);
        QCOMPARE(object(answer.body), QJsonObject({{"error", "unreachable"}}));
        const QUuid waited = QUuid::createUuid();
        // The drill is refused and not kept by the server for later: after the return its row
        // count is still 0, and it is filed only when sent again with the same id. The waiting is
        // the sender's part.
        QCOMPARE(m_server->send("POST", "/api/drills", json(drillBody(m_aoi, waited))).status, 503);
        QCOMPARE(m_server->get("/").status, 200);

        QVERIFY(TestDatabase::control(QStringLiteral("start")));
        QTRY_COMPARE_WITH_TIMEOUT(heard.last(), QString(R"({"reachable":true,"type":"database"})"), Patience);
        // Asked only once, without retrying: when the pages have been told that the database is
        // back, requests have to work already.
        QCOMPARE(m_server->get("/api/class").status, 200);
        QCOMPARE(rowsOf(waited), 0);
        QCOMPARE(m_server->send("POST", "/api/drills", json(drillBody(m_aoi, waited))).status, 201);
        QCOMPARE(rowsOf(waited), 1);
    }

    // Restarted between two of the server's looks at it: the first request finds its connection
    // broken, and is answered on a new one rather than refused.
    void databaseRestartedMeanwhile()
    {
        QVERIFY(TestDatabase::control(QStringLiteral("stop")));
        QVERIFY(TestDatabase::control(QStringLiteral("start")));
        const QUuid id = QUuid::createUuid();
        // 201 and one row: the attempt on the broken connection must not have stored the drill
        // already, for then the second would answer 200.
        QCOMPARE(m_server->send("POST", "/api/drills", json(drillBody(m_aoi, id))).status, 201);
        QCOMPARE(rowsOf(id), 1);
    }

    // The rows are otherwise well formed, each with its own mistake, so that the exit status can
    // be put down to it.
    void wrongOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("unknown option") << QStringList{"--class-db", "x", "--listen", "127.0.0.1:0", "--port", "1"};
        QTest::newRow("no --listen") << QStringList{"--class-db", "x"};
        QTest::newRow("no port") << QStringList{"--class-db", "x", "--listen", "127.0.0.1"};
        // 65535 is the largest port, so this is the first one past it.
        QTest::newRow("port too large") << QStringList{"--class-db", "x", "--listen", "127.0.0.1:65536"};
        QTest::newRow("not an address") << QStringList{"--class-db", "x", "--listen", "school:8080"};
        // Without brackets the colon before the port cannot be told from those of the address;
        // listensWhereAsked has the accepted form.
        QTest::newRow("IPv6 without brackets") << QStringList{"--class-db", "x", "--listen", "::1:8080"};
        QTest::newRow("no class database") << QStringList{"--listen", "127.0.0.1:0"};
        QTest::newRow("an argument more") << QStringList{"--class-db", "x", "--listen", "127.0.0.1:0", "more"};
    }
    void wrongOptions()
    {
        QFETCH(QStringList, arguments);
        ServerProcess server(QStringLiteral(PELMORA_SERVER));
        // 2 stands for a command line that is refused; a good one whose address cannot be used
        // ends with 1, as portTakenCannotListen checks.
        QCOMPARE(server.run(arguments), 2);
    }

    // The first line is the address to open, and the page is there.
    void listensWhereAsked_data()
    {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QString>("printed");
        QTest::newRow("IPv4") << "127.0.0.1:0" << "http://127.0.0.1:";
        // The name is accepted, but the address printed is the number it stands for.
        QTest::newRow("localhost") << "localhost:0" << "http://127.0.0.1:";
        QTest::newRow("IPv6") << "[::1]:0" << "http://[::1]:";
    }
    void listensWhereAsked()
    {
        QFETCH(QString, listen);
        QFETCH(QString, printed);
        // Tries to listen on the IPv6 loopback with a socket that is gone again at once, so a
        // machine without IPv6 skips the row instead of failing it.
        if (listen.startsWith('[') && !QTcpServer().listen(QHostAddress::LocalHostIPv6))
            QSKIP("this machine has no IPv6 loopback");
        ServerProcess server(QStringLiteral(PELMORA_SERVER));
        QVERIFY(server.start({"--class-db", m_pupilLogin, "--listen", listen, "--web-root", m_scratch.filePath("web")}));
        // Only the beginning is compared, because the system picks the port.
        QVERIFY2(server.url().toString().startsWith(printed), qPrintable(server.url().toString()));
        QVERIFY(server.url().port() > 0);
        QCOMPARE(server.get("/").status, 200);
    }

    void portTakenCannotListen()
    {
        // Holds the port until the test returns, so it is still taken when the server tries it.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        ServerProcess server(QStringLiteral(PELMORA_SERVER));
        QCOMPARE(server.run({"--class-db", m_pupilLogin, "--listen", QStringLiteral("127.0.0.1:%1").arg(taken.serverPort())}), 1);
        QVERIFY(server.errors().contains("cannot listen"));
    }

    // As the desktop reads it: database= under [class] in the user's pelmora.conf.
    void classDatabaseFromConfiguration()
    {
        ServerProcess server(QStringLiteral(PELMORA_SERVER));
        // The file has to be in the server's own home folder before the start below, which gives
        // no --class-db.
        QVERIFY(QDir().mkpath(server.home() + QStringLiteral("/.config/pelmora")));
        QVERIFY(writeFile(server.home() + QStringLiteral("/.config/pelmora/pelmora.conf"),
                          "[class]\ndatabase=" + m_pupilLogin.toUtf8() + "\n"));
        QVERIFY(server.start({"--listen", "127.0.0.1:0", "--web-root", m_scratch.filePath(QStringLiteral("web"))}));
        QTRY_COMPARE_WITH_TIMEOUT(server.get("/api/class").status, 200, Patience);
    }
};

// Without a GUI application, so no display is needed; the sockets and timers still have the core
// application's event loop.
QTEST_GUILESS_MAIN(TestClassServer)
#include "test_class_server.moc"
