// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// pelmora-server under one browser's flood (bench/class_server_flood.sh): PUPILS pupils, each
// from an address of its own on the loopback range (127.0.0.11, .12, ...), file DRILLS drills in
// all, one every GAP ms, as a class's pages do; the time from each request sent to its answer read
// is taken. Then the same while one more address (127.0.0.250) keeps FLOOD requests for a child's
// figures (thirteen queries each) in flight at every moment, each answered one sent at once. The
// flood is bounded: it stops with the pupils' last drill. Prints a Markdown table.
//   bench_server_flood PROGRAM CONNECTION      (CONNECTION: the database's owner, under run-postgres.sh)

#include "bench/http_call.h"
#include "class_store/class_setup.h"
#include "class_store/class_store.h"
#include "tests/support/class_server_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

QByteArray drillRequest(qint64 childId)
{
    const QJsonObject drill{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"childId", double(childId)},
                            {"operation", 2}, {"level", 0}, {"durationMs", 61000}, {"score", 100},
                            {"missed", QJsonArray{}}, {"sheet", 7}, {"ageMs", 0}};
    return httpRequest("POST", "/api/drills", QJsonDocument(drill).toJson(QJsonDocument::Compact));
}

struct Figures {
    QList<double> ms;
    int refused = 0; // pupils' drills not answered 201
    int floodAnswers = 0;
};

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size())))];
}

Figures measure(const QUrl &server, const QList<qint64> &pupils, qint64 floodChild, int drills, int gapMs, int flood)
{
    Figures figures;
    QEventLoop loop;
    int answered = 0;
    bool flooding = flood > 0;
    std::function<void()> floodOnce = [&] {
        call(server, QHostAddress(QStringLiteral("127.0.0.250")),
             httpRequest("GET", "/api/children/" + QByteArray::number(floodChild)), [&](int, double, const QByteArray &) {
                 ++figures.floodAnswers;
                 if (flooding)
                     floodOnce();
             });
    };
    for (int i = 0; i < flood; ++i)
        floodOnce();
    for (int n = 0; n < drills; ++n)
        QTimer::singleShot(n * gapMs, &loop, [&, n] {
            const int pupil = n % int(pupils.size());
            call(server, QHostAddress(QStringLiteral("127.0.0.%1").arg(11 + pupil)), drillRequest(pupils[pupil]),
                 [&](int status, double ms, const QByteArray &) {
                     figures.ms.append(ms);
                     figures.refused += status != 201;
                     if (++answered == drills) {
                         flooding = false;
                         loop.quit();
                     }
                 });
        });
    loop.exec();
    // The flood's last requests end on their own: wait for them, so the next round starts clean.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_server_flood PROGRAM CONNECTION\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString database = QString::fromLocal8Bit(argv[2]);
    const int pupilCount = setting("PUPILS", 40);
    const int drills = setting("DRILLS", 400);
    const int gapMs = setting("GAP", 150);
    const int flood = setting("FLOOD", 32);

    QString printed, errors;
    QTextStream out(&printed), err(&errors);
    if (records::runClassSetup(database, out, err) != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(errors));
        return 1;
    }
    out.flush();
    QList<qint64> pupils;
    qint64 floodChild = 0;
    {
        // The pupils' login, with the rights as --class-setup prints them.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        records::ClassStore::useConnection(admin, database);
        admin.open();
        QStringList statements{QStringLiteral("CREATE ROLE pelmora_teacher NOLOGIN"),
                               QStringLiteral("CREATE ROLE pelmora_pupil NOLOGIN"),
                               QStringLiteral("CREATE ROLE class3 LOGIN IN ROLE pelmora_pupil")};
        for (const QString &line : printed.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("GRANT ")))
                statements.append(line);
        for (const QString &statement : statements)
            if (!QSqlQuery(admin).exec(statement))
                std::fprintf(stderr, "refused: %s\n", qPrintable(statement));
        records::ClassStore owner(database);
        for (int i = 1; i <= pupilCount; ++i)
            pupils.append(owner.addChild(QStringLiteral("pupil %1").arg(i)));
        floodChild = owner.addChild(QStringLiteral("flood"));
        for (int i = 0; i < 200; ++i) // figures to read
            owner.addDrill(floodChild, {QDateTime::currentDateTime(), i % 3, i % 2, 60000 + i, 100, {}, 7, false});
    }

    ServerProcess server(program);
    if (!server.start({QStringLiteral("--class-db"), database + QStringLiteral(" user=class3"),
                       QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")})) {
        std::fprintf(stderr, "pelmora-server did not start\n");
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while (server.get("/api/class").status != 200 && wait.elapsed() < 30000)
        QThread::msleep(100);

    std::printf("| %d pupils, a drill every %d ms (%d drills) | p50 ms | p99 ms | max ms | not 201 | flood answers |\n",
                pupilCount, gapMs, drills);
    std::printf("|---|---|---|---|---|---|\n");
    for (const int floodNow : {0, flood}) {
        const Figures figures = measure(server.url(), pupils, floodChild, drills, gapMs, floodNow);
        std::printf("| %s | %.1f | %.1f | %.1f | %d | %d |\n",
                    floodNow ? qPrintable(QStringLiteral("one address keeping %1 requests in flight").arg(floodNow))
                             : "alone",
                    percentile(figures.ms, 0.5), percentile(figures.ms, 0.99), percentile(figures.ms, 1.0),
                    figures.refused, figures.floodAnswers);
        std::fflush(stdout);
    }
    return 0;
}
