// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's table read on a class's database (bench/class_teacher_read.sh fills it): the two
// weeks the window shows, as ServerClassData reads them first (its first full table), against the whole class read in one view
// and picked out by day, as the window read it before. Each read ROUNDS times after one to warm
// up; prints "what median max drills" per line, in ms.
//   bench_class_teacher_read CONNECTION ROUNDS

#include "class_records/class_drill.h"
#include "class_window/server_class_data.h"
#include "class_store/class_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void timed(const char *what, int rounds, const std::function<qsizetype()> &read)
{
    read();
    QList<double> ms;
    qsizetype found = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        found = read();
        ms << clock.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s %.1f %.1f %lld\n", what, ms[ms.size() / 2], ms.back(), static_cast<long long>(found));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: bench_class_teacher_read CONNECTION ROUNDS\n", stderr);
        return 2;
    }
    const QString connection = arguments[1];
    const int rounds = std::max(1, arguments[2].toInt());
    const QDate last = QDate::currentDate(), first = last.addDays(-13);

    // Afresh each time, connection included: held, the same days are read whole only once.
    timed("weeks", rounds, [&] { return ServerClassData(connection).drills(first, last).size(); });

    records::ClassStore store(connection);
    timed("whole", rounds, [&] {
        const records::ClassSnapshot snapshot = store.snapshot();
        qsizetype found = 0;
        for (const records::Child &child : snapshot.children)
            for (const records::StoredDrill &stored : snapshot.drills.value(child.id))
                if (const QDate day = class_records::localDay({child.number.value_or(0), stored.result, stored.result.paper});
                    day >= first && day <= last)
                    ++found;
        return found;
    });
    return 0;
}
