// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's start for the whole class, timed on each computer (bench/class_start_spread.sh
// runs it): one program in three parts, each printing CLOCK_REALTIME in ns, one clock for all on
// one machine.
//   bench_class_start setup CONNECTION         readies the class's schema
//   bench_class_start pupil CONNECTION OUTBOX  the real ClassSession; "ready" once it has read the
//                                              class and listens, then "start NS" as each
//                                              startRequested reaches the main thread
//   bench_class_start teacher CONNECTION       ClassStore::startForEveryone(2, 0, sheet 7):
//                                              "NS_BEFORE NS_AFTER" around the insert
//   bench_class_start hear CONNECTION          a ClassListener: "ready" once it listens, then
//                                              "drill NS" as each classChanged arrives

#include "class_store/class_listener.h"
#include "class_link/class_session.h"
#include "class_store/class_store.h"
#include "store_texts/store_error_texts.h"

#include <QCoreApplication>

#include <cstdio>
#include <ctime>

namespace {

long long realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString part = arguments.value(1);
    if (arguments.size() < 3 || (part == QLatin1String("pupil") && arguments.size() < 4)) {
        std::fputs("usage: bench_class_start setup|teacher|hear CONNECTION | pupil CONNECTION OUTBOX\n", stderr);
        return 2;
    }
    const QString connection = arguments[2];
    try {
        if (part == QLatin1String("setup")) {
            records::ClassStore(connection, records::ClassStore::Purpose::SetUp).upgradeSchema();
            return 0;
        }
        if (part == QLatin1String("teacher")) {
            records::ClassStore teacher(connection);
            const long long before = realtimeNs();
            teacher.startForEveryone(2, 0, 7u);
            std::printf("%lld %lld\n", before, realtimeNs());
            return 0;
        }
        if (part == QLatin1String("hear")) {
            records::ClassListener listener(connection);
            QObject::connect(&listener, &records::ClassListener::listeningChanged, &application, [](bool listening) {
                if (listening)
                    say("ready\n");
            });
            QObject::connect(&listener, &records::ClassListener::classChanged, &application,
                             [] { say("drill " + QByteArray::number(realtimeNs()) + '\n'); });
            listener.start();
            return QCoreApplication::exec();
        }
        records::ClassSession session(connection, arguments[3]);
        bool ready = false;
        const auto sayReady = [&] {
            if (!ready && session.hasRead() && session.listening()) {
                ready = true;
                say("ready\n");
            }
        };
        QObject::connect(&session, &records::ClassSession::changed, &application, sayReady);
        QObject::connect(&session, &records::ClassSession::listeningChanged, &application, sayReady);
        QObject::connect(&session, &records::ClassSession::startRequested, &application,
                         [] { say("start " + QByteArray::number(realtimeNs()) + '\n'); });
        return QCoreApplication::exec();
    } catch (const records::StoreError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(store_texts::oneLine(error)));
        return 1;
    }
}
