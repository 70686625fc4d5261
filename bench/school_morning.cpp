// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A school's morning on one pelmora-server (bench/school_morning.sh): CLASSES classes, each its
// own database, PUPILS pupils each. Every pupil keeps the class's live channel open, as its page
// does; every teacher signs in, keeps the teacher's live channel open and reads the table again
// at each message, as the teacher's page does. The teachers start their classes START_GAP ms
// apart (all within a minute); each pupil who hears the start finishes one drill after a time
// drawn from DRILL_MIN..DRILL_MAX ms and sends it from an address of its own, again every second
// until it is taken, as the page's outbox does. Measured: a drill's end to its answer (the
// COMMIT); each class's start spread over its pupils' channels; a drill's end to the first
// teacher's table that counts it; the server's CPU time and peak memory. The morning runs twice:
// all classes reachable, then with the first class's database refusing connections for OUTAGE ms
// from OUTAGE_AT ms into the morning. Prints Markdown tables for docs/performance.md.
//   bench_school_morning PROGRAM WEBROOT      (under run-postgres.sh --passwords)

#include "bench/http_call.h"
#include "class_store/class_setup.h"
#include "class_store/class_store.h"
#include "tests/support/class_server_process.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// An integer from the environment. The fallback stands in when the variable is unset or not a
// number, while a 0 that was really set is kept: PUPILS=abc gives 35, START_GAP=0 gives 0.
int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Takes its own copy of the values, since it sorts them. An empty list gives 0, so a table cell
// showing 0 can also mean that nothing was measured.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is rounded down and held to the last element. Of four values, p = 0.5 takes index
    // 2, the third smallest; p = 1.0 would give index 4, is cut to 3 and so yields the maximum.
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size())))];
}

// Runs the event loop until `done` or the time is up.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Timers, sockets and answers are handled only while this loop runs, on this one thread, so
    // the callbacks below need no locks.
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met during the last pass still counts
    // although the time is up.
    return done();
}

// A snapshot of totals since the process started. CPU time is compared by subtracting two
// snapshots; the peak never falls, so it is read as it stands.
struct Usage {
    double cpuSeconds = 0;
    qint64 peakKiB = 0;
};

// Reads Linux's /proc for another process. If the stat file can't be opened or is too short, the
// CPU time stays 0.
Usage usageOf(qint64 pid)
{
    Usage usage;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The fields after the command's name, which ends with the last ')'.
        const QByteArray line = stat.readAll();
        // The command's name may itself hold spaces and brackets, so counting starts after the
        // last ')'. The list then begins with the process state, field 3 of the line, which puts
        // user time (field 14) at index 11 and system time (field 15) at index 12. Both are in
        // clock ticks: 250 + 50 ticks at 100 per second are 3 s.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            usage.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    usage.peakKiB = peakMemoryKb(pid);
    return usage;
}

// One simulated pupil. The times are milliseconds on School's clock, and -1 means "not yet this
// morning"; morning() sets both back before each round.
struct Pupil {
    int schoolClass = 0;
    qint64 childId = 0;
    // The local address the drills are sent from; the live channel does not use it.
    QHostAddress from;
    std::unique_ptr<QWebSocket> live;
    bool connected = false;
    double heardAt = -1; // this morning's start
    double endedAt = -1; // this morning's drill
};

// One class and its teacher's page. Callbacks keep references to it, so it lives behind a
// unique_ptr and its address stays the same when the vector holding it grows.
struct SchoolClass {
    QString name;
    QString database; // as its owner
    QString teacherLogin;
    QByteArray cookie;
    std::unique_ptr<QWebSocket> teacherLive;
    bool teacherConnected = false;
    double startSentAt = -1;
    // Together these keep the teacher to one table request at a time; see readTable().
    bool reading = false, readAgain = false;
    // Kept from one morning to the next, because the table's count goes on growing: after the
    // second morning a pupil stands at 2, not at 1.
    QHash<qint64, int> counted; // the drills the teacher's last table shows, by child
};

// The measurements of one round. Times of the class that has the outage go to the outage lists, so
// that its long waits do not distort the percentiles of the others.
struct Morning {
    QList<double> committedMs, outageCommittedMs, tableMs, spreadMs, startDelayMs;
    int notFirstTry = 0, notFirstTryOutage = 0, tableMissing = 0;
};

// Plays all pupils and teachers from one event loop. The order of calls is fixed: prepare(), then
// the server's start with the returned configuration, then connect(), then morning() with rounds
// counted 1, 2 and so on without gaps, since the round number is also the drill count each pupil
// must have reached on the table.
class School {
public:
    // Keeps only a reference to the server, which therefore has to outlive this object.
    School(ServerProcess &server, int classCount, int pupilCount) : m_server(server)
    {
        m_clock.start();
        for (int c = 0; c < classCount; ++c) {
            auto schoolClass = std::make_unique<SchoolClass>();
            schoolClass->name = QStringLiteral("c%1").arg(c + 1);
            m_classes.push_back(std::move(schoolClass));
        }
        m_pupilCount = pupilCount;
    }

    std::vector<std::unique_ptr<SchoolClass>> &classes() { return m_classes; }
    // Milliseconds with fractions since this object was made. Every time stored in Pupil and
    // SchoolClass comes from here, so any two can be subtracted.
    double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    // The databases, their logins and children, before the server starts; the configuration's text.
    QByteArray prepare()
    {
        // Each class adds one line, its name and the pupil's connection string, under this
        // section. An empty result instead of this text tells main that a class could not be set
        // up.
        QByteArray config = "[classes]\n";
        for (int c = 0; c < int(m_classes.size()); ++c) {
            SchoolClass &schoolClass = *m_classes[size_t(c)];
            schoolClass.database = TestDatabase::fresh();
            QString printed, errors;
            QTextStream out(&printed), err(&errors);
            if (schoolClass.database.isEmpty() || records::runClassSetup(schoolClass.database, out, err) != 0)
                return {};
            out.flush();
            const TestDatabase::Logins logins = TestDatabase::loginsAsPrinted(schoolClass.database, printed);
            // Takes everything after the last "user=", so this works only while the login is the
            // last item of the connection string.
            schoolClass.teacherLogin = logins.teacher.section(QStringLiteral("user="), -1);
            // The setup's own password is replaced by a known one, which has to match the one
            // connect() signs in with.
            TestDatabase::exec(schoolClass.database,
                               QStringLiteral("ALTER ROLE %1 PASSWORD 'morning'").arg(schoolClass.teacherLogin));
            records::ClassStore owner(schoolClass.database);
            QList<records::RosterEntry> roster;
            for (int p = 1; p <= m_pupilCount; ++p)
                roster.append({p, QStringLiteral("pupil %1").arg(p)});
            owner.importRoster(roster);
            // The order of this list becomes the order of m_pupils, and tableRead() matches table
            // rows to pupils by that order alone.
            for (const records::Child &child : owner.children()) {
                Pupil pupil;
                pupil.schoolClass = c;
                pupil.childId = child.id;
                pupil.from = QHostAddress(QStringLiteral("127.1.%1.%2").arg(c).arg(m_pupils.size() % size_t(m_pupilCount) + 1));
                m_pupils.push_back(std::move(pupil));
            }
            config += schoolClass.name.toUtf8() + " = \"" + logins.pupil.toUtf8() + "\"\n";
        }
        // Port 0 lets the system choose a free port, so the server's address can be asked for only
        // once it runs.
        return config + "[server]\nlisten = 127.0.0.1:0\n";
    }

    // Every teacher signed in and every channel open.
    bool connect()
    {
        const QString origin = QStringLiteral("http://%1:%2").arg(m_server.url().host()).arg(m_server.url().port());
        for (auto &schoolClass : m_classes) {
            const QJsonObject signIn{{"login", schoolClass->teacherLogin}, {"password", "morning"}};
            const HttpAnswer answer = exchange(
                m_server.url(), httpRequest("POST", "/" + schoolClass->name.toUtf8() + "/api/teacher/session",
                                            QJsonDocument(signIn).toJson(QJsonDocument::Compact), "application/json",
                                            "Origin: http://pelmora\r\n"));
            // Only the name=value pair before the first ';' goes back to the server; the
            // attributes after it are meant for the browser.
            schoolClass->cookie = answer.header("Set-Cookie").split(';').first();
            if (answer.status != 204) {
                std::fprintf(stderr, "%s: sign-in answered %d %s\n", qPrintable(schoolClass->name), answer.status,
                             answer.body.constData());
                return false;
            }
            SchoolClass *one = schoolClass.get();
            one->teacherLive = std::make_unique<QWebSocket>(origin);
            QObject::connect(one->teacherLive.get(), &QWebSocket::connected, [one] { one->teacherConnected = true; });
            // What the message says does not matter here: each one makes the teacher read the
            // table again.
            QObject::connect(one->teacherLive.get(), &QWebSocket::textMessageReceived,
                             [this, one](const QString &) { readTable(*one); });
            QNetworkRequest request(liveUrl("/" + schoolClass->name + "/api/teacher/live"));
            request.setRawHeader("Cookie", schoolClass->cookie);
            one->teacherLive->open(request);
        }
        // From here on callbacks hold pointers into m_pupils, so nothing may be added to or
        // removed from it.
        for (Pupil &pupil : m_pupils) {
            pupil.live = std::make_unique<QWebSocket>();
            Pupil *one = &pupil;
            QObject::connect(pupil.live.get(), &QWebSocket::textMessageReceived, [this, one](const QString &message) {
                // An open socket is not enough: a pupil counts as connected once the server has
                // reported its class as reachable. The text is compared as it is, so it must come
                // without a space after the colon.
                if (message.contains(QLatin1String("\"reachable\":true")))
                    one->connected = true;
                else if (message.contains(QLatin1String("\"start\"")) && one->heardAt < 0 && m_listening)
                    heardStart(*one);
            });
            pupil.live->open(liveUrl("/" + m_classes[size_t(pupil.schoolClass)]->name + "/api/live"));
        }
        return waitFor(
            [this] {
                return std::all_of(m_pupils.begin(), m_pupils.end(), [](const Pupil &p) { return p.connected; })
                       && std::all_of(m_classes.begin(), m_classes.end(),
                                      [](const auto &c) { return c->teacherConnected; });
            },
            60000);
    }

    // One morning: the starts, every pupil's drill, until every drill is taken and counted on its
    // teacher's table. `outageClass` (or -1) refuses connections for a while.
    Morning morning(int round, int startGapMs, int drillMinMs, int drillMaxMs, int outageClass, int outageAtMs,
                    int outageMs)
    {
        m_round = round;
        m_result = {};
        m_outageClass = outageClass;
        // Without this, heardStart() would not be called in the second morning, and tableRead()
        // would measure from the first morning's drill.
        for (Pupil &pupil : m_pupils)
            pupil.heardAt = pupil.endedAt = -1;
        m_drillMin = drillMinMs;
        m_drillMax = drillMaxMs;
        m_listening = true;
        const double begin = now();
        // All starts are timers set at once: with 20 classes 3000 ms apart, the last class starts
        // at 57 s.
        for (int c = 0; c < int(m_classes.size()); ++c)
            QTimer::singleShot(c * startGapMs, [this, c] { startClass(*m_classes[size_t(c)]); });
        // With the default times the first class starts at 0 and its drills end between 30 and 50
        // s, all inside the outage from 25 to 55 s.
        if (outageClass >= 0) {
            QTimer::singleShot(outageAtMs, [this, outageClass] { setReachable(*m_classes[size_t(outageClass)], false); });
            QTimer::singleShot(outageAtMs + outageMs,
                               [this, outageClass] { setReachable(*m_classes[size_t(outageClass)], true); });
        }
        // The last start, the longest drill, the outage and a minute to spare: 20 * 3000 + 50000 +
        // 30000 + 60000 = 200000 ms by default.
        const int limit = int(m_classes.size()) * startGapMs + drillMaxMs + outageMs + 60000;
        // The count of taken drills is checked first, so the walk over all classes and pupils runs
        // only once every drill has been answered.
        const bool done = waitFor([this] { return m_taken == m_pupils.size() && allCounted(); }, limit);
        if (!done)
            std::fprintf(stderr, "round %d: %zu of %zu drills taken, tables %s\n", round, m_taken, m_pupils.size(),
                         allCounted() ? "complete" : "incomplete");
        // A plain pause of two seconds with the event loop running, so that late messages and
        // table reads are dealt with before the round is closed.
        waitFor([] { return false; }, 2000);
        m_listening = false;
        m_taken = 0;
        for (int c = 0; c < int(m_classes.size()); ++c) {
            QList<double> heard;
            for (const Pupil &pupil : m_pupils)
                if (pupil.schoolClass == c && pupil.heardAt >= 0)
                    heard.append(pupil.heardAt);
            if (heard.size() != m_pupilCount)
                std::fprintf(stderr, "%s: %lld of %d pupils heard the start\n", qPrintable(m_classes[size_t(c)]->name),
                             qlonglong(heard.size()), m_pupilCount);
            // A class in which nobody heard the start adds nothing to either list, which also
            // keeps the two iterators below valid.
            if (heard.isEmpty())
                continue;
            const auto [first, last] = std::minmax_element(heard.begin(), heard.end());
            // The spread is from the first pupil to the last, the delay from the teacher's request
            // to the last. Sent at 1000 and heard between 1004 and 1010, the spread is 6 ms and
            // the delay 10 ms.
            m_result.spreadMs.append(*last - *first);
            m_result.startDelayMs.append(*last - m_classes[size_t(c)]->startSentAt);
        }
        std::printf("<!-- round %d: %.0f s -->\n", round, (now() - begin) / 1000);
        return m_result;
    }

private:
    QUrl liveUrl(const QString &path) const
    {
        QUrl url = m_server.url();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(path);
        return url;
    }

    // Every request a signed-in teacher makes goes through here, since it needs both the session
    // cookie and the Origin header.
    QByteArray teacherRequest(const SchoolClass &schoolClass, const QByteArray &method, const QByteArray &path,
                              const QByteArray &body = {}) const
    {
        return httpRequest(method, "/" + schoolClass.name.toUtf8() + path, body, "application/json",
                           "Origin: http://pelmora\r\nCookie: " + schoolClass.cookie + "\r\n");
    }

    void startClass(SchoolClass &schoolClass)
    {
        schoolClass.startSentAt = now();
        // Operation and level must be the same here, in send() and in the table's query, or the
        // table would not count these drills.
        const QJsonObject start{{"operation", 0}, {"level", 0}, {"sheet", ""}};
        call(m_server.url(), QHostAddress::LocalHost,
             teacherRequest(schoolClass, "POST", "/api/teacher/start", QJsonDocument(start).toJson(QJsonDocument::Compact)),
             [&schoolClass](int status, double, const QByteArray &body) {
                 if (status != 200)
                     std::fprintf(stderr, "%s: start answered %d %s\n", qPrintable(schoolClass.name), status,
                                  body.constData());
             });
    }

    void heardStart(Pupil &pupil)
    {
        pupil.heardAt = now();
        // bounded() leaves out its upper end, so the + 1 makes the longest drill possible and
        // allows DRILL_MIN and DRILL_MAX to be equal.
        const int drillMs = int(QRandomGenerator::global()->bounded(m_drillMin, m_drillMax + 1));
        // Made once per drill and passed on to every retry, so that a repeat can be told from a
        // new drill even if the answer to an earlier try was lost.
        const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
        QTimer::singleShot(drillMs, [this, &pupil, id, drillMs] {
            pupil.endedAt = now();
            send(pupil, id, drillMs, true);
        });
    }

    void send(Pupil &pupil, const QByteArray &id, int drillMs, bool firstTry)
    {
        // The age is worked out anew at each try, from near 0 at the first to over 1000 ms at the
        // second, while the id and the duration stay as they were.
        const QJsonObject drill{{"id", QString::fromLatin1(id)}, {"childId", double(pupil.childId)}, {"operation", 0},
                                {"level", 0}, {"durationMs", drillMs}, {"score", 100}, {"missed", QJsonArray{}},
                                {"sheet", 7}, {"ageMs", qint64(now() - pupil.endedAt)}};
        const QByteArray path = "/" + m_classes[size_t(pupil.schoolClass)]->name.toUtf8() + "/api/drills";
        call(m_server.url(), pupil.from, httpRequest("POST", path, QJsonDocument(drill).toJson(QJsonDocument::Compact)),
             [this, &pupil, id, drillMs, firstTry](int status, double, const QByteArray &) {
                 if (status == 200 || status == 201) {
                     (pupil.schoolClass == m_outageClass ? m_result.outageCommittedMs : m_result.committedMs)
                         .append(now() - pupil.endedAt);
                     ++m_taken;
                     return;
                 }
                 // Counts drills rather than tries: however often one is sent again, it adds 1.
                 if (firstTry)
                     ++(pupil.schoolClass == m_outageClass ? m_result.notFirstTryOutage : m_result.notFirstTry);
                 // There is no limit on the retries here; a morning in which drills are never
                 // taken ends by the time limit in morning().
                 QTimer::singleShot(1000, [this, &pupil, id, drillMs] { send(pupil, id, drillMs, false); });
             });
    }

    // As the teacher's page: one read at a time, one more after it when a message came meanwhile.
    void readTable(SchoolClass &schoolClass)
    {
        // Messages during a read are merged: three of them lead to one further read, which shows
        // whatever all three announced.
        if (schoolClass.reading) {
            schoolClass.readAgain = true;
            return;
        }
        schoolClass.reading = true;
        // Cleared before the request goes out, so that only messages arriving after this point ask
        // for another read.
        schoolClass.readAgain = false;
        call(m_server.url(), QHostAddress::LocalHost,
             teacherRequest(schoolClass, "GET", "/api/teacher/table?operation=0&level=0"),
             [this, &schoolClass](int status, double, const QByteArray &body) {
                 // Has to be cleared before readTable() is called again below, or that call would
                 // merely set readAgain and no further read would follow. An answer other than 200
                 // leaves the last counts in place.
                 schoolClass.reading = false;
                 if (status == 200)
                     tableRead(schoolClass, body);
                 if (schoolClass.readAgain)
                     readTable(schoolClass);
             });
    }

    // The rows are in 出席番号 order, as the children were made; the fourth cell is the week's count.
    void tableRead(SchoolClass &schoolClass, const QByteArray &body)
    {
        const QJsonArray rows = QJsonDocument::fromJson(body).object().value("rows").toArray();
        const int c = indexOf(schoolClass);
        int row = 0;
        for (Pupil &pupil : m_pupils) {
            if (pupil.schoolClass != c)
                continue;
            // A missing row or a cell that is not a number counts as 0, that is, as not yet shown.
            const int count = row < rows.size() ? rows[row].toArray().at(3).toString().toInt() : 0;
            ++row;
            // True only for the first table that shows this round's drill: in round 2 a count
            // going from 1 to 2 is measured, and the next table, still at 2, is not.
            if (count >= m_round && schoolClass.counted.value(pupil.childId) < m_round && pupil.endedAt >= 0) {
                if (c != m_outageClass)
                    m_result.tableMs.append(now() - pupil.endedAt);
            }
            schoolClass.counted[pupil.childId] = count;
        }
    }

    int indexOf(const SchoolClass &schoolClass) const
    {
        for (size_t c = 0; c < m_classes.size(); ++c)
            if (m_classes[c].get() == &schoolClass)
                return int(c);
        return -1;
    }

    // Whether each teacher's last table shows every pupil's drill of this round, the class with
    // the outage included.
    bool allCounted() const
    {
        for (const auto &schoolClass : m_classes)
            for (const Pupil &pupil : m_pupils)
                if (m_classes[size_t(pupil.schoolClass)].get() == schoolClass.get()
                    && schoolClass->counted.value(pupil.childId) < m_round)
                    return false;
        return true;
    }

    static void setReachable(const SchoolClass &schoolClass, bool reachable)
    {
        // Takes all that follows the last "dbname=", so the name has to end the connection string.
        const QString name = schoolClass.database.section(QStringLiteral("dbname="), -1);
        // Sent over the server-wide connection, because the class's own database would refuse it
        // while it is closed.
        TestDatabase::exec(TestDatabase::server(), QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                                                       .arg(name, reachable ? "true" : "false"));
        // PostgreSQL applies the setting to new connections only, so the open ones must be ended
        // as well. This comes second: ended first, they could be opened again before the database
        // is closed.
        if (!reachable)
            TestDatabase::exec(TestDatabase::server(),
                               QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                                   .arg(name));
    }

    ServerProcess &m_server;
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<SchoolClass>> m_classes;
    // Grouped by class, and within a class in the order of the table's rows.
    std::vector<Pupil> m_pupils;
    int m_pupilCount = 0;
    int m_round = 0;
    int m_outageClass = -1;
    int m_drillMin = 0, m_drillMax = 0;
    bool m_listening = false;
    size_t m_taken = 0;
    Morning m_result;
};

// One row under the header main prints, so the columns of both must stay in step. The CPU time is
// this morning's alone, the peak is the highest since the server started; for the medians and
// worst cases see percentile().
void printMorning(const char *what, const Morning &m, const Usage &before, const Usage &after)
{
    std::printf("| %s | %.1f / %.1f ms | %.1f / %.1f ms | %.0f ms | %.0f / %.0f ms | %d | %.1f s | %lld MiB |\n", what,
                percentile(m.committedMs, 0.5), percentile(m.committedMs, 0.99), percentile(m.spreadMs, 0.5),
                percentile(m.spreadMs, 1.0), percentile(m.startDelayMs, 1.0), percentile(m.tableMs, 0.5), percentile(m.tableMs, 0.99), m.notFirstTry,
                after.cpuSeconds - before.cpuSeconds, after.peakKiB / 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_school_morning PROGRAM WEBROOT\n");
        return 2;
    }
    const int classCount = setting("CLASSES", 20);
    const int pupilCount = setting("PUPILS", 35);
    const int startGap = setting("START_GAP", 3000);
    const int drillMin = setting("DRILL_MIN", 30000);
    const int drillMax = setting("DRILL_MAX", 50000);
    const int outageAt = setting("OUTAGE_AT", 25000);
    const int outage = setting("OUTAGE", 30000);

    ServerProcess server(QString::fromLocal8Bit(argv[1]));
    // Declared after the server, so it is destroyed first and its sockets and reference never
    // outlive it.
    School school(server, classCount, pupilCount);
    const QByteArray config = school.prepare();
    const QString configPath = server.home() + QStringLiteral("/server.conf");
    QFile file(configPath);
    if (config.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        std::fprintf(stderr, "the classes could not be made\n");
        return 1;
    }
    // Closing writes out what is still buffered; the server must find the whole file when it
    // starts.
    file.close();
    if (!server.start({QStringLiteral("--config"), configPath, QStringLiteral("--web-root"),
                       QString::fromLocal8Bit(argv[2])})) {
        std::fprintf(stderr, "pelmora-server did not start: %s\n", server.errors().constData());
        return 1;
    }
    if (!school.connect()) {
        std::fprintf(stderr, "not every channel opened\n");
        return 1;
    }
    // Taken once every channel is open, so the cost of starting, signing in and connecting is kept
    // out of the first morning's CPU time.
    const Usage connected = usageOf(server.processId());
    std::printf("| %d classes × %d pupils, starts %d ms apart, drills %d–%d s | drill's end → committed, p50 / p99 "
                "| start spread over a class's channels, median / worst class | teacher's start → a class's last channel, worst | drill's end → teacher's table, p50 / p99 "
                "| drills not taken at the first try | server CPU | server peak RSS |\n",
                classCount, pupilCount, startGap, drillMin / 1000, drillMax / 1000);
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| %d + %d channels open, idle | | | | | | %.1f s | %lld MiB |\n", classCount * pupilCount, classCount,
                connected.cpuSeconds, connected.peakKiB / 1024);
    const Morning calm = school.morning(1, startGap, drillMin, drillMax, -1, 0, 0);
    const Usage afterCalm = usageOf(server.processId());
    printMorning("every class reachable", calm, connected, afterCalm);
    // Shows the first morning's row at once even when the output goes to a file or pipe, as the
    // second morning takes minutes.
    std::fflush(stdout);
    // Class index 0 has the outage, which is why the rows below name classes()[0].
    const Morning stormy = school.morning(2, startGap, drillMin, drillMax, 0, outageAt, outage);
    const Usage afterStormy = usageOf(server.processId());
    printMorning(qPrintable(QStringLiteral("%1's database away %2 s, the other %3 classes")
                                .arg(school.classes()[0]->name).arg(outage / 1000).arg(classCount - 1)),
                 stormy, afterCalm, afterStormy);
    std::printf("\n| the class whose database was away | drill's end → committed, p50 / max | drills not taken at the "
                "first try | drill rows per class after both mornings (expected %d) |\n|---|---:|---:|---|\n",
                2 * pupilCount);
    QStringList rows;
    for (const auto &schoolClass : school.classes())
        rows.append(TestDatabase::value(schoolClass->database, QStringLiteral("SELECT count(*) FROM drills")).toString());
    // Leaves one number if all classes agree: with 35 pupils and two mornings, a single 70.
    // Several numbers mean that some class has drills lost or stored twice.
    rows.removeDuplicates();
    std::printf("| %s | %.0f / %.0f ms | %d | %s |\n", qPrintable(school.classes()[0]->name),
                percentile(stormy.outageCommittedMs, 0.5), percentile(stormy.outageCommittedMs, 1.0),
                stormy.notFirstTryOutage, qPrintable(rows.join(QStringLiteral(", "))));
    return 0;
}
