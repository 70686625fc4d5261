// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's start on pelmora-server's live channel (bench/class_server_flood.sh runs it after
// the flood): PAGES WebSockets on /api/live, as the class's pages keep them; ROUNDS times the
// teacher's ClassStore::startForEveryone, and the time at which each page hears the start (one
// process, one clock). spread: the last page less the first; delay: the last page less the
// moment just before the insert. Prints a Markdown table.
//   bench_server_start PROGRAM CONNECTION      (CONNECTION: the database's owner, set up already
//                                               by bench_server_flood, with its pupils' login)

#include "class_store/class_store.h"
#include "tests/support/class_server_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Runs the event loop until `done` or the time is up.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_server_start PROGRAM CONNECTION\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[2]);
    const int pageCount = setting("PAGES", 40);
    const int rounds = setting("ROUNDS", 12);

    ServerProcess server(QString::fromLocal8Bit(argv[1]));
    if (!server.start({QStringLiteral("--class-db"), database + QStringLiteral(" user=class3"),
                       QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")})) {
        std::fprintf(stderr, "pelmora-server did not start\n");
        return 1;
    }
    QUrl live = server.url();
    live.setScheme(QStringLiteral("ws"));
    live.setPath(QStringLiteral("/api/live"));

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QWebSocket>> pages;
    QList<double> heardAt(pageCount, -1);
    int connected = 0;
    for (int i = 0; i < pageCount; ++i) {
        pages.push_back(std::make_unique<QWebSocket>());
        QWebSocket *page = pages.back().get();
        QObject::connect(page, &QWebSocket::textMessageReceived, page, [&, i](const QString &message) {
            if (message.contains(QLatin1String("\"reachable\":true")))
                ++connected;
            else if (message.contains(QLatin1String("\"start\"")))
                heardAt[i] = double(clock.nsecsElapsed()) / 1e6;
        });
        page->open(live);
    }
    if (!waitFor([&] { return connected == pageCount; }, 30000)) {
        std::fprintf(stderr, "only %d of %d pages connected\n", connected, pageCount);
        return 1;
    }

    records::ClassStore teacher(database);
    QList<double> spreads, delays;
    for (int round = 0; round < rounds; ++round) {
        std::fill(heardAt.begin(), heardAt.end(), -1);
        const double before = double(clock.nsecsElapsed()) / 1e6;
        teacher.startForEveryone(round % 3, round % 2, 4242u);
        if (!waitFor([&] { return std::none_of(heardAt.begin(), heardAt.end(), [](double t) { return t < 0; }); }, 10000)) {
            std::fprintf(stderr, "round %d: not every page heard the start\n", round);
            return 1;
        }
        const auto [first, last] = std::minmax_element(heardAt.begin(), heardAt.end());
        spreads.append(*last - *first);
        delays.append(*last - before);
        waitFor([] { return false; }, 1000);
    }
    std::printf("\n| %d pages, %d starts | spread, median | spread, worst | delay to the last page, median | delay, worst |\n",
                pageCount, rounds);
    std::printf("|---|---:|---:|---:|---:|\n");
    std::printf("| the live channel | %.1f ms | %.1f ms | %.1f ms | %.1f ms |\n", median(spreads),
                *std::max_element(spreads.begin(), spreads.end()), median(delays),
                *std::max_element(delays.begin(), delays.end()));
    return 0;
}
