// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record window over a big record file: 40 children with ten years of daily drills each,
// 150,000 drills in all, most of each child's in one mode. Times, on the offscreen platform, how
// long the record window takes to open (built, filled from the file and painted) and to switch
// from one child to the next (chosen with the keyboard, refilled and painted).
// Usage: bench_records [SWITCHES]
// Prints one line per measurement and, last, "ROW|records|WHAT|median ms|worst ms|count" lines.

#include "app/form1_link.h"
#include "bench/summary_rows.h"
#include "drill_window/form1.h"
#include "record_window/record_window.h"
#include "records/record_store.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Children = 40;
constexpr int Drills = 150'000;

// Fills the file in one transaction with a connection of its own: filing 150,000 drills one by
// one, each with its own synced commit, would take many minutes and measure nothing we want here.
void fill(const QString &path)
{
    { records::RecordStore create(path); }
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery query(db);
    query.exec(QStringLiteral("BEGIN"));
    QRandomGenerator random(2026);
    for (int c = 1; c <= Children; ++c)
        query.exec(QStringLiteral("INSERT INTO children (id, name, last_used) VALUES (%1, 'child %1', %1)").arg(c));
    QSqlQuery drill(db), fact(db);
    drill.prepare(QStringLiteral("INSERT INTO drills (id, child_id, finished_at_ms, utc_offset_s, operation, level,"
                                 " duration_ms, score) VALUES (?, ?, ?, 32400, ?, ?, ?, ?)"));
    fact.prepare(QStringLiteral("INSERT INTO missed_facts VALUES (?, ?, ?, ?, ?, ?)"));
    const qint64 firstDay = QDateTime(QDate(2016, 12, 1), QTime(17, 0), Qt::OffsetFromUTC, 32400).toMSecsSinceEpoch();
    for (int id = 1; id <= Drills; ++id) {
        const int child = (id - 1) % Children + 1;
        const int day = (id - 1) / Children;
        const bool usual = random.bounded(10) < 7; // most drills in the child's usual mode
        const int operation = usual ? 2 : int(random.bounded(3));
        const int level = usual ? 0 : int(random.bounded(2));
        for (const QVariant &value : QVariantList{id, child, firstDay + qint64(day) * 86'400'000, operation, level,
                                                  60'000 + random.bounded(240'000), 85 + random.bounded(16)})
            drill.addBindValue(value);
        drill.exec();
        for (int m = int(random.bounded(5)); m > 0; --m) {
            const int left = int(random.bounded(10)), top = int(random.bounded(10));
            for (const QVariant &value : QVariantList{id, child, operation, left, top, left * top})
                fact.addBindValue(value);
            fact.exec();
        }
    }
    query.exec(QStringLiteral("COMMIT"));
    drill.finish();
    fact.finish();
    query.finish();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int switches = argc > 1 ? std::atoi(argv[1]) : 39;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("records.sqlite"));
    QElapsedTimer fillTime;
    fillTime.start();
    fill(path);
    std::printf("filled %d drills for %d children in %.1f s\n", Drills, Children, fillTime.elapsed() / 1000.0);

    TForm1 drillWindow;
    drillWindow.showAtStart();
    Form1Link link(drillWindow);
    if (!QTest::qWaitForWindowExposed(&drillWindow))
        std::puts("the drill window was not shown");
    const records::SystemClock clock;

    std::vector<double> opens;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        RecordWindow window(clock, path, &drillWindow);
        window.follow(link);
        window.placeBeside(drillWindow);
        window.show();
        window.grab(); // painted, chart included
        opens.push_back(timer.nsecsElapsed() / 1e6);
        std::printf("open %d: %.2f ms\n", round + 1, opens.back());
    }

    RecordWindow window(clock, path, &drillWindow);
    window.follow(link);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::puts("the record window was not shown");
    auto *children = window.findChild<QComboBox *>(QStringLiteral("children"));
    std::vector<double> changes;
    for (int i = 0; i < switches; ++i) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(children, children->currentIndex() + 1 < children->count() ? Qt::Key_Down : Qt::Key_Home);
        window.grab();
        changes.push_back(timer.nsecsElapsed() / 1e6);
        std::printf("switch to %s: %.2f ms\n", qPrintable(children->currentText()), changes.back());
    }
    const std::string drills = ", " + std::to_string(Drills) + " drills";
    printRow("records", "Record window open" + drills, opens);
    printRow("records", "Child switch" + drills, changes);
    return 0;
}
