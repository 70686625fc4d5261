// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The term's CSV or report for parents of a class's database (bench/report_stream.sh fills it),
// written as the program writes them now (the drills handed over as they are read) or as it
// wrote them before (the term's drills read whole first), to see what each holds. Prints
// "peak KB-before KB-peak drills": the process's largest resident size before the term is read
// (connected, roster read) and after the file is written.
//   bench_report_stream CONNECTION csv|csv-whole|report|report-whole FILE

#include "class_records/class_csv.h"
#include "class_records/parent_report.h"
#include "class_report/report_pdf.h"
#include "class_window/server_class_data.h"
#include "files/output_file.h"

#include <QDate>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

using namespace class_records;

namespace {

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv); // the PDF's fonts
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_report_stream CONNECTION csv|csv-whole|report|report-whole FILE\n");
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[2]);
    const QString file = QString::fromLocal8Bit(argv[3]);
    const Term term = termOf(QDate::currentDate());
    ServerClassData data(QString::fromLocal8Bit(argv[1]));
    const QList<Pupil> roster = data.roster();
    const long before = peakKb();
    qsizetype drills = 0;
    const ClassDrillStream counted = [&](const std::function<bool(const ClassDrill &)> &take) {
        data.forEachDrill(term.first, term.last, std::nullopt, [&](const ClassDrill &drill) {
            ++drills;
            return take(drill);
        });
    };
    std::optional<QString> failure;
    if (what == QLatin1String("csv")) {
        failure = writeClassCsvFile(file, roster, counted).failure;
    } else if (what == QLatin1String("report")) {
        failure = class_report::writeClassReportPdf(file, childReports(roster, counted, Mode{2, 0}, term));
    } else {
        const QList<ClassDrill> whole = data.drills(term.first, term.last);
        drills = whole.size();
        if (what == QLatin1String("csv-whole")) {
            failure = files::writeWholeFile(file, classCsvText(roster, whole));
        } else {
            failure = class_report::writeClassReportPdf(file, classReports(roster, whole, Mode{2, 0}, term));
        }
    }
    if (failure) {
        std::fprintf(stderr, "bench_report_stream: %s\n", qPrintable(*failure));
        return 1;
    }
    std::printf("peak %ld %ld %lld\n", before, peakKb(), static_cast<long long>(drills));
    return 0;
}
