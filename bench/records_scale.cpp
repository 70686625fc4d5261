// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record window over one child with 10,000, 100,000 and 1,000,000 drills, all in the mode the
// drill window starts in (about 300 a day, 0 to 4 missed facts each), with Google Benchmark on
// the offscreen platform, a drill window open beside it:
//   Open      the window built, filled from the file (its first refresh) and painted;
//   Update    a drill ended: filed (a synced commit), the window refilled and painted;
//   Repaint   the chart painted again;
//   Export    the child's CSV written whole (streamed from the file, put in place).
// The files are made by RecordStore, with the schema's index of each day's best and the count of
// drills per child and mode (kept by triggers, so the fill below keeps it too).
// Usage: bench_records [Google Benchmark options]
// Prints Google Benchmark's table and, last, "ROW|records|WHAT|median ms|worst ms|count" lines.

#include "app/form1_link.h"
#include "bench/median_reporter.h"
#include "bench/summary_rows.h"
#include "drill/drill_state.h"
#include "drill/problem.h"
#include "drill_window/form1.h"
#include "record_window/record_window.h"
#include "record_window/time_chart.h"
#include "records/csv_export.h"
#include "family_store/record_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

TForm1 *drillWindow = nullptr;
Form1Link *drillLink = nullptr;
const records::SystemClock systemClock;

// A record file with `drills` drills of one child, kept for every benchmark of that size.
struct Records {
    QTemporaryDir folder;
    QString path;
};

// Filled in one transaction with a connection of its own: filing a million drills one by one,
// each with its own synced commit, would take hours and measure nothing we want here.
void fill(const QString &path, int drills, int operation, int level)
{
    { records::RecordStore create(path); }
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("BEGIN"));
        query.exec(QStringLiteral("INSERT INTO children (id, name, last_used) VALUES (1, 'はなこ', 1)"));
        QSqlQuery drill(db), fact(db);
        drill.prepare(QStringLiteral("INSERT INTO drills (id, child_id, finished_at_ms, utc_offset_s, operation, level,"
                                     " duration_ms, score) VALUES (?, 1, ?, 32400, ?, ?, ?, ?)"));
        fact.prepare(QStringLiteral("INSERT INTO missed_facts VALUES (?, 1, ?, ?, ?, ?)"));
        QRandomGenerator random(2026);
        const qint64 first = QDateTime(QDate(2016, 12, 1), QTime(7, 0), Qt::OffsetFromUTC, 32400).toMSecsSinceEpoch();
        for (int id = 1; id <= drills; ++id) {
            for (const QVariant &value : QVariantList{id, first + qint64(id) * 288'000, operation, level,
                                                      60'000 + random.bounded(240'000), 85 + random.bounded(16)})
                drill.addBindValue(value);
            drill.exec();
            for (int m = int(random.bounded(5)); m > 0; --m) {
                const int left = int(random.bounded(10)), top = int(random.bounded(10));
                for (const QVariant &value : QVariantList{id, operation, left, top, left * top})
                    fact.addBindValue(value);
                fact.exec();
            }
        }
        query.exec(QStringLiteral("COMMIT"));
        query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

const Records &recordsOf(int drills)
{
    static std::map<int, std::unique_ptr<Records>> made;
    auto &kept = made[drills];
    if (!kept) {
        kept = std::make_unique<Records>();
        kept->path = kept->folder.filePath(QStringLiteral("records.sqlite"));
        QElapsedTimer timer;
        timer.start();
        fill(kept->path, drills, drillLink->chosenOperation(), drillLink->chosenLevel());
        std::fprintf(stderr, "filled %d drills in %.1f s\n", drills, timer.elapsed() / 1000.0);
    }
    return *kept;
}

// Every iteration's time, by benchmark and size, for the summary rows.
std::map<std::string, std::vector<double>> timesMs;

void keep(benchmark::State &state, const char *what, const QElapsedTimer &timer)
{
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    timesMs[std::string(what) + ", " + std::to_string(state.range(0)) + " drills"].push_back(seconds * 1000);
}

drill::DrillState finishedState()
{
    drill::DrillState state;
    drill::ResetState(state);
    state.DrillMode = drill::ModeCode(drillLink->chosenOperation(), drillLink->chosenLevel());
    state.FinishedFlag = 1;
    state.Score = 100;
    return state;
}

void openFile(benchmark::State &state)
{
    const Records &file = recordsOf(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        RecordWindow window(systemClock, file.path, drillWindow);
        window.follow(*drillLink);
        window.show();
        window.grab(); // painted, chart included
        keep(state, "Record window open", timer);
    }
}

void updateAfterDrill(benchmark::State &state)
{
    const Records &file = recordsOf(int(state.range(0)));
    RecordWindow window(systemClock, file.path, drillWindow);
    window.follow(*drillLink);
    window.show();
    window.grab();
    for (auto _ : state) {
        window.drillStarted();
        QElapsedTimer timer;
        timer.start();
        window.drillFinished(finishedState());
        window.grab();
        keep(state, "Update after a drill", timer);
    }
}

void repaintChart(benchmark::State &state)
{
    const Records &file = recordsOf(int(state.range(0)));
    RecordWindow window(systemClock, file.path, drillWindow);
    window.follow(*drillLink);
    window.show();
    auto *chart = window.findChild<TimeChart *>(QStringLiteral("chart"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        chart->grab();
        keep(state, "Chart repaint", timer);
    }
}

void exportCsvFile(benchmark::State &state)
{
    const Records &file = recordsOf(int(state.range(0)));
    const QString csv = file.folder.filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        records::RecordStore store(file.path);
        records::CsvExport exporter(csv);
        if (const auto failure = exporter.write(store, 1); failure)
            state.SkipWithError(qPrintable(*failure));
        else if (const auto refusal = exporter.commit(); refusal)
            state.SkipWithError(qPrintable(*refusal));
        keep(state, "CSV export", timer);
    }
}

void sizes(benchmark::internal::Benchmark *benchmark, int iterations)
{
    benchmark->ArgName("drills")->Arg(10'000)->Arg(100'000)->Arg(1'000'000);
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

BENCHMARK(openFile)->Apply([](auto *benchmark) { sizes(benchmark, 5); });
BENCHMARK(updateAfterDrill)->Apply([](auto *benchmark) { sizes(benchmark, 10); });
BENCHMARK(repaintChart)->Apply([](auto *benchmark) { sizes(benchmark, 20); });
BENCHMARK(exportCsvFile)->Apply([](auto *benchmark) { sizes(benchmark, 1); });

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TForm1 form;
    form.showAtStart();
    Form1Link formLink(form);
    drillWindow = &form;
    drillLink = &formLink;

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[what, ms] : timesMs)
        printRow(what.rfind("CSV export", 0) == 0 ? "records_export" : "records", what, ms);
    benchmark::Shutdown();
    return 0;
}
