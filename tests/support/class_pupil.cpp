// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A pupil's computer without its windows, for the outbox tests and the class load test: the real
// class session files drills for one child and sends them.
//   class_pupil CONNECTION OUTBOX CHILD COUNT [GAP_MS] [--stay]
// Once the session has met the server (read it, or failed to reach it), files COUNT drills, GAP_MS
// apart, printing each drill's UUID on its own line as soon as it is in
// the outbox; then waits until the server has every drill of the outbox (those of an earlier,
// killed run too) and ends with status 0. With --stay it never ends: it is there to be killed.

#include "class_link/class_session.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5) {
        std::fputs("usage: class_pupil CONNECTION OUTBOX CHILD COUNT [GAP_MS] [--stay]\n", stderr);
        return 2;
    }
    const bool stay = arguments.contains(QStringLiteral("--stay"));
    const qint64 child = arguments[3].toLongLong();
    const int count = arguments[4].toInt();
    const int gapMs = arguments.size() > 5 && arguments[5] != QLatin1String("--stay") ? arguments[5].toInt() : 0;

    records::ClassSession session(arguments[1], arguments[2]);
    int filed = 0;
    const auto finishWhenSent = [&] {
        if (!stay && filed == count && session.waitingCount() == 0)
            QCoreApplication::quit();
    };
    QTimer next;
    const auto startOnce = [&] {
        if (!next.isActive() && filed == 0)
            next.start();
    };
    for (const auto signal : {&records::ClassSession::connectionChanged, &records::ClassSession::changed}) {
        QObject::connect(&session, signal, &application, startOnce);
        QObject::connect(&session, signal, &application, finishWhenSent);
    }
    next.setInterval(gapMs);
    QObject::connect(&next, &QTimer::timeout, &application, [&] {
        if (filed == count) {
            next.stop();
            finishWhenSent();
            return;
        }
        const QDateTime now = QDateTime::currentDateTime();
        session.addDrill(child, {now.toOffsetFromUtc(now.offsetFromUtc()), 2, 0, 60000 + filed, 99, {{7, 8, 56}}, std::nullopt, false});
        ++filed;
        std::printf("%s\n", qPrintable(session.lastDrillId().toString(QUuid::WithoutBraces)));
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}
