// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The report for parents: what it takes from the class's drills for one child and term, and the
// PDF, read back with pdftotext: a page per child in 出席番号 order, or a file per child.

#include "class_report/paper_chart.h"
#include "class_report/report_pdf.h"
#include "records/chart_data.h"
#include "tests/support/sheet_pages.h"

#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <ctime>

#include <sys/stat.h>

using namespace class_records;

namespace {

// Hand-built drills are run through childReport or classReports, and the result is checked twice:
// as numbers in the report, then as text in the PDF made from it. The drills lie on both sides of
// the first term as well as in it, and the ones outside are the fastest of their mode, so a filter
// that lets one through changes a best time or a count. The tests share nothing that changes but a
// scratch folder and the time zone set in initTestCase.
constexpr int Tokyo = 9 * 3600;
const Mode Addition{0, 0};
const Mode HardMultiplication{2, 1};
const Term FirstTerm2026{QDate(2026, 4, 1), QDate(2026, 8, 31), QStringLiteral("1学期")};

// Builds one finished drill. The score falls by 5 per missed fact, so two misses give 90, and the
// time comes in seconds but is kept in whole milliseconds: 62.4 becomes 62400.
ClassDrill drillOn(int number, QDate day, double seconds, Mode mode, QList<records::Fact> missed = {},
                   bool onPaper = false)
{
    ClassDrill drill;
    drill.pupilNumber = number;
    drill.result.finishedAt = QDateTime(day, QTime(15, 0), Qt::OffsetFromUTC, Tokyo);
    drill.result.operation = mode.operation;
    drill.result.level = mode.level;
    drill.result.durationMs = qint64(seconds * 1000);
    drill.result.score = 100 - 5 * int(missed.size());
    drill.result.missed = missed;
    drill.onPaper = onPaper;
    return drill;
}

const records::Fact SevenEights{7, 8, 56};
const records::Fact SixNines{6, 9, 54};
const records::Fact ThreeFours{3, 4, 7};

// A class of three, given out of 出席番号 order, with drills in and around the first term.
const QList<Pupil> Class{{12, QStringLiteral("さくら")}, {3, QStringLiteral("髙橋 ひかり")}, {7, QStringLiteral("たける")}};
QList<ClassDrill> classDrills()
{
    // Pupil 3 has four additions in the term, two of them on one day, and three multiplications;
    // pupil 7 missed nothing, and pupil 12 has no addition. The tests below count on these gaps,
    // so a drill added here shifts their numbers.
    return {
        drillOn(3, QDate(2026, 3, 31), 30, Addition),                     // the year before's third term
        drillOn(3, QDate(2026, 4, 8), 62.4, Addition, {ThreeFours}),
        drillOn(3, QDate(2026, 5, 20), 48.7, Addition),
        drillOn(3, QDate(2026, 5, 20), 50.1, Addition),                   // slower, the same day
        drillOn(3, QDate(2026, 7, 15), 41.2, Addition, {}, true),         // on paper, the best
        drillOn(3, QDate(2026, 6, 1), 95.0, HardMultiplication, {SevenEights, SixNines}),
        drillOn(3, QDate(2026, 6, 3), 88.3, HardMultiplication, {SevenEights}),
        drillOn(3, QDate(2026, 6, 5), 80.9, HardMultiplication, {SevenEights, SixNines}),
        drillOn(3, QDate(2026, 9, 1), 20, HardMultiplication, {SixNines, SixNines}), // the second term
        drillOn(7, QDate(2026, 5, 11), 55.5, Addition),
        drillOn(12, QDate(2026, 5, 12), 71.0, HardMultiplication, {SevenEights}),
    };
}


ClassDrillStream streamOf(const QList<ClassDrill> &drills)
{
    return [drills](const std::function<bool(const ClassDrill &)> &take) {
        for (const ClassDrill &drill : drills)
            if (!take(drill))
                return;
    };
}

} // namespace

class TestParentReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Japan has no summer time, so this matches the fixed offset in drillOn. tzset makes the C
        // library take up the new value before a test converts a time.
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
        QVERIFY(m_folder.isValid());
    }

    void termOfADay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<Term>("term");
        QTest::newRow("first day of the school year")
            << QDate(2026, 4, 1) << FirstTerm2026;
        // Both ends of a term belong to it: 31 August is still in the first, and the second begins
        // on 1 September.
        QTest::newRow("summer holidays stay with the first term") << QDate(2026, 8, 31) << FirstTerm2026;
        QTest::newRow("second term") << QDate(2026, 12, 31)
                                     << Term{QDate(2026, 9, 1), QDate(2026, 12, 31), QStringLiteral("2学期")};
        QTest::newRow("third term, in the new calendar year")
            << QDate(2027, 3, 31) << Term{QDate(2027, 1, 1), QDate(2027, 3, 31), QStringLiteral("3学期")};
    }
    void termOfADay()
    {
        QFETCH(QDate, day);
        QFETCH(Term, term);
        QCOMPARE(termOf(day), term);
    }

    // The week shown across a term's start: the report is the term of its latest day that has
    // come, so that this week's drills are in it.
    void reportTermOfAWeek_data()
    {
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("term");
        QTest::newRow("the first week of the third term, on its Sunday") << QDate(2026, 12, 28) << QDate(2027, 1, 3) << "3学期";
        QTest::newRow("the same week, on its Wednesday") << QDate(2026, 12, 28) << QDate(2026, 12, 30) << "2学期";
        QTest::newRow("that week looked back on later") << QDate(2026, 12, 28) << QDate(2027, 2, 1) << "3学期";
        QTest::newRow("a week wholly past") << QDate(2026, 12, 14) << QDate(2027, 1, 3) << "2学期";
        QTest::newRow("the school year's first week") << QDate(2027, 3, 29) << QDate(2027, 4, 2) << "1学期";
        QTest::newRow("a week to come") << QDate(2027, 4, 5) << QDate(2027, 3, 30) << "1学期";
    }
    void reportTermOfAWeek()
    {
        QFETCH(QDate, monday);
        QFETCH(QDate, today);
        QFETCH(QString, term);
        QCOMPARE(reportTermOf(monday, today).name, term);
    }

    void reportOfOneChild()
    {
        const ChildReport report = childReport(Class[1], classDrills(), Addition, FirstTerm2026);
        QCOMPARE(report.pupil, Class[1]);

        // The chart: the term's additions only, a day's best each, oldest first.
        QList<qint64> chartMs;
        for (const records::DayBest &day : report.chartDays)
            chartMs << day.bestMs;
        // 20 May has two drills, 48.7 s and 50.1 s, and gives one point, 48700. The 30 s of 31
        // March would otherwise stand first.
        QCOMPARE(chartMs, (QList<qint64>{62400, 48700, 41200}));

        // Three operations with two levels each. Addition {0, 0} is at 0 and HardMultiplication
        // {2, 1} at 5, as operation * 2 + level gives; a mode without drills keeps its place, with
        // an empty best.
        QCOMPARE(report.bests.size(), 6);
        QCOMPARE(report.bests[0].mode, Addition);
        QCOMPARE(report.bests[0].drills, 4);
        // The true marks a best done on paper: here the 41.2 s of 15 July.
        QCOMPARE(report.bests[0].best, (WeekTime{41200, true}));
        QCOMPARE(report.bests[5].mode, HardMultiplication);
        QCOMPARE(report.bests[5].drills, 3);
        QCOMPARE(report.bests[5].best, (WeekTime{80900, false}));
        QCOMPARE(report.bests[1].drills, 0);
        QVERIFY(!report.bests[1].best);

        // Most missed first, counted within the term and across operations.
        QCOMPARE(report.mostMissed.size(), 3);
        QCOMPARE(report.mostMissed[0].fact, SevenEights);
        // Missed on 1, 3 and 5 June. The two misses of 6 × 9 on 1 September must not count: they
        // would make it 4 and put it first.
        QCOMPARE(report.mostMissed[0].times, 3);
        QCOMPARE(report.mostMissed[1].fact, SixNines);
        QCOMPARE(report.mostMissed[1].times, 2);
        QCOMPARE(report.mostMissed[2].operation, 0);
        QCOMPARE(report.mostMissed[2].fact, ThreeFours);
    }

    void mostMissedAreCappedInTheGridsOrder()
    {
        QList<records::Fact> many;
        // The tops have to reach 12 so that the second drill makes 2 × 12 a second miss, which
        // needs MostMissedShown to be at least 10. Above 12, the last loop would expect 2 × 12 at
        // its own place too, though it has moved to the front.
        for (int top = 1; top <= MostMissedShown + 2; ++top)
            many << records::Fact{2, top, 2 * top};
        QList<ClassDrill> drills{drillOn(1, QDate(2026, 5, 1), 60, HardMultiplication, many),
                                 drillOn(1, QDate(2026, 5, 2), 60, HardMultiplication, {{2, 12, 24}})};
        const ChildReport report = childReport({1, QStringLiteral("あおい")}, drills, Addition, FirstTerm2026);
        QCOMPARE(report.mostMissed.size(), MostMissedShown);
        QCOMPARE(report.mostMissed[0].fact, (records::Fact{2, 12, 24})); // twice
        for (int i = 1; i < MostMissedShown; ++i)
            QCOMPARE(report.mostMissed[i].fact.top, i); // then once each, in the grid's order
    }

    // Made as the drills come, by 出席番号 and each child's oldest first, the reports are those
    // of the drills read whole: children without drills, numbers not on the roster before,
    // between and after the roster's, a number twice, drills of other terms.
    void reportsAsTheDrillsCome_data()
    {
        QTest::addColumn<QList<Pupil>>("roster");
        QTest::addColumn<QList<ClassDrill>>("drills");
        QList<ClassDrill> strays = classDrills();
        for (const int number : {1, 5, 8, 13, 40})
            strays << drillOn(number, QDate(2026, 6, 2), 33, Addition, {SixNines});
        QTest::newRow("the class") << Class << classDrills();
        QTest::newRow("numbers not on the roster") << Class << strays;
        QTest::newRow("nobody played") << Class << QList<ClassDrill>{};
        QTest::newRow("no roster") << QList<Pupil>{} << strays;
        QTest::newRow("a number twice")
            << QList<Pupil>{{7, QStringLiteral("たける")}, {3, QStringLiteral("ひかり")}, {7, QStringLiteral("たけし")}}
            << strays;
    }
    void reportsAsTheDrillsCome()
    {
        QFETCH(QList<Pupil>, roster);
        QFETCH(QList<ClassDrill>, drills);
        std::stable_sort(drills.begin(), drills.end(), [](const ClassDrill &a, const ClassDrill &b) {
            return a.pupilNumber != b.pupilNumber ? a.pupilNumber < b.pupilNumber : a.result.finishedAt < b.result.finishedAt;
        });
        QList<ChildReport> made;
        forEachChildReport(roster, streamOf(drills), HardMultiplication, FirstTerm2026, [&](const ChildReport &report) {
            made << report;
            return true;
        });
        QCOMPARE(made, classReports(roster, drills, HardMultiplication, FirstTerm2026));
    }

    // Told to stop, it reads no further drills and makes no further report.
    void reportsStopWhenTold()
    {
        int read = 0;
        const ClassDrillStream counted = [&](const std::function<bool(const ClassDrill &)> &take) {
            for (const ClassDrill &drill : {drillOn(3, QDate(2026, 5, 1), 40, Addition), drillOn(7, QDate(2026, 5, 1), 41, Addition),
                                            drillOn(7, QDate(2026, 5, 2), 42, Addition), drillOn(12, QDate(2026, 5, 1), 43, Addition)})
                if (++read, !take(drill))
                    return;
        };
        QList<int> made;
        forEachChildReport(Class, counted, Addition, FirstTerm2026, [&](const ChildReport &report) {
            made << report.pupil.number;
            return false;
        });
        QCOMPARE(made, QList<int>{3});
        QCOMPARE(read, 2); // the drill that showed child 3 was done
    }

    // The chart's day labels stand under the marks of their days: at the ends for a term of several
    // days, in the middle, under its only mark, for one day.
    void dayLabelsUnderTheirMarks_data()
    {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QList<double>>("labelCentres"); // as a share of the plot's width
        QTest::newRow("one day") << QList<QDate>{QDate(2027, 1, 4)} << QList<double>{0.5};
        QTest::newRow("a week") << QList<QDate>{QDate(2027, 1, 4), QDate(2027, 1, 11)} << QList<double>{0.0, 1.0};
    }
    void dayLabelsUnderTheirMarks()
    {
        QFETCH(QList<QDate>, days);
        QFETCH(QList<double>, labelCentres);
        QList<records::DayBest> bests;
        for (const QDate &day : days)
            bests.append({day, 60000, 100, false});
        const records::ChartData chart = records::chartData(bests);
        constexpr double UnitsPerMm = 10;
        QImage image(1200, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            class_report::paintPaperChart(painter, QRectF(0, 0, 1200, 500), UnitsPerMm, chart);
        }
        // The plot runs from 14 mm to 4 mm short of the right; the labels are under its bottom edge.
        const double left = 14 * UnitsPerMm, width = 1200 - 18 * UnitsPerMm;
        QList<int> inked; // the columns with ink below the frame, left to right
        for (int x = 4; x < image.width() - 4; ++x)
            for (int y = 500 - 6 * UnitsPerMm; y < 500 - 4 * UnitsPerMm; ++y) // the days' line, below the plot
                if (qGray(image.pixel(x, y)) < 160) {
                    inked.append(x);
                    break;
                }
        QVERIFY(!inked.isEmpty());
        // Runs of inked columns less than 3 mm apart are one label.
        QList<std::pair<int, int>> labels{{inked.front(), inked.front()}};
        for (int x : inked)
            if (x - labels.back().second > 3 * UnitsPerMm)
                labels.append({x, x});
            else
                labels.back().second = x;
        QCOMPARE(labels.size(), labelCentres.size());
        for (int i = 0; i < labels.size(); ++i) {
            const double centre = (labels[i].first + labels[i].second) / 2.0;
            const double mark = left + labelCentres[i] * width;
            // Under its mark: a label at an end begins or ends at the plot's edge, where its mark is;
            // the one day's label is centred under its mark.
            const bool under = labels[i].first - 4 <= mark && mark <= labels[i].second + 4
                               && (labelCentres[i] != 0.5 || std::abs(centre - mark) <= 3);
            QVERIFY2(under, qPrintable(QStringLiteral("label %1 at %2..%3, its mark at %4")
                                    .arg(i).arg(labels[i].first).arg(labels[i].second).arg(mark)));
        }
    }

    void classPdfHasAPagePerChildByNumber()
    {
        const QString path = m_folder.filePath(QStringLiteral("class.pdf"));
        QCOMPARE(class_report::writeClassReportPdf(path, classReports(Class, classDrills(), Addition, FirstTerm2026)),
                 std::nullopt);
        const QList<sheet_pages::Page> pages = sheet_pages::readPdf(path);
        QCOMPARE(pages.size(), 3);
        // Class is listed as 12, 3, 7, so this order shows the sorting; the names are picked by
        // index to match.
        const QList<std::pair<int, QString>> expected{{3, Class[1].name}, {7, Class[2].name}, {12, Class[0].name}};
        for (int i = 0; i < 3; ++i) {
            const QString &text = pages[i].text;
            QVERIFY2(text.contains(QStringLiteral("出席番号 %1").arg(expected[i].first)), qPrintable(text));
            QVERIFY2(text.contains(expected[i].second + QStringLiteral(" さん")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("1学期")));
            QVERIFY(text.contains(QStringLiteral("2026/4/1 〜 2026/8/31")));
        }
        const QString &first = pages[0].text;
        // The best per mode, the paper drill marked; the chart's first and last day; the facts.
        static const QRegularExpression additionRow(QStringLiteral("たし算 やさしい\\s+4 かい\\s+0:41\\.2（プリント）"));
        // The closing \s matters: a paper mark right after the time would fail it. 80900 ms is
        // written as 1:20.9.
        static const QRegularExpression multiplicationRow(QStringLiteral("九九 むずかしい\\s+3 かい\\s+1:20\\.9\\s"));
        static const QRegularExpression unplayedRow(QStringLiteral("ひき算 やさしい\\s+0 かい\\s+—"));
        QVERIFY2(first.contains(additionRow), qPrintable(first));
        QVERIFY2(first.contains(multiplicationRow), qPrintable(first));
        QVERIFY2(first.contains(unplayedRow), qPrintable(first));
        QVERIFY2(first.contains(QRegularExpression(QStringLiteral("4/8\\s+7/15"))), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("7 × 8 = 56（3 かい）")));
        QVERIFY(first.contains(QStringLiteral("6 × 9 = 54（2 かい）")));
        QVERIFY(first.contains(QStringLiteral("3 ＋ 4 = 7（1 かい）")));
        // A child with no drills in the chart's mode.
        QVERIFY2(pages[2].text.contains(QStringLiteral("きろくは まだ ありません")), qPrintable(pages[2].text));
        // Pupil 7 missed nothing: the heading stays and no fact line follows. The closing bracket
        // is part of the search, as the table has かい without it.
        QVERIFY(pages[1].text.contains(QStringLiteral("よく まちがえた もんだい")));
        QVERIFY(!pages[1].text.contains(QStringLiteral("かい）")));
    }

    // A name of the longest kind fits whole on the page, beside the 出席番号.
    void longNameIsWholeOnThePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("40 kana") << QString(40, u'あ');
        QTest::newRow("40 full-width letters") << QString(40, u'Ｗ');
        QTest::newRow("40 kanji") << QString(20, u'髙') + QString(20, u'鷹');
    }
    void longNameIsWholeOnThePage()
    {
        QFETCH(QString, name);
        const QString path = m_folder.filePath(QStringLiteral("long.pdf"));
        QCOMPARE(class_report::writeClassReportPdf(path, classReports({{5, name}}, {}, Addition, FirstTerm2026)),
                 std::nullopt);
        const QList<sheet_pages::Page> pages = sheet_pages::readPdf(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].text.contains(QStringLiteral("出席番号 5")), qPrintable(pages[0].text));
        QVERIFY2(pages[0].text.contains(name + QStringLiteral(" さん")), qPrintable(pages[0].text));
    }

    void aFilePerChild()
    {
        QTemporaryDir folder;
        QCOMPARE(class_report::writeChildReportPdfs(folder.path(),
                                                    classReports(Class, classDrills(), Addition, FirstTerm2026)),
                 QStringList());
        // entryList sorts by name; the number padded to two digits makes that the order by number.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 (QStringList{"おたより-03.pdf", "おたより-07.pdf", "おたより-12.pdf"}));
        for (const Pupil &pupil : Class) {
            const QList<sheet_pages::Page> pages =
                sheet_pages::readPdf(folder.filePath(class_report::childReportFileName(pupil)));
            QCOMPARE(pages.size(), 1);
            QVERIFY(pages[0].text.contains(pupil.name + QStringLiteral(" さん")));
            QVERIFY(pages[0].text.contains(QStringLiteral("出席番号 %1").arg(pupil.number)));
        }
    }

    // Whatever a child is called, the file name comes from the number only.
    void childFileNameIgnoresTheName()
    {
        // Two digits are a minimum: 5 becomes 05, while 123 is kept whole.
        QCOMPARE(class_report::childReportFileName({5, QStringLiteral("../../etc/passwd")}), QStringLiteral("おたより-05.pdf"));
        QCOMPARE(class_report::childReportFileName({123, QStringLiteral("a/b")}), QStringLiteral("おたより-123.pdf"));
    }

    void leavesWhatIsNotAFileAlone()
    {
        const QString fifo = m_folder.filePath(QStringLiteral("fifo.pdf"));
        // Opening a FIFO for writing waits until someone reads it, so a writer that skipped the
        // check could hang here instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const auto failure = class_report::writeClassReportPdf(fifo, classReports(Class, {}, Addition, FirstTerm2026));
        QVERIFY(failure);
        QVERIFY2(failure->contains(QStringLiteral("FIFO")), qPrintable(*failure));
        QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));

        // One child's file that cannot be written does not stop the others.
        QTemporaryDir folder;
        // A folder under the name blocks the write even for root. Number 7 is the middle one, so
        // the file for 12 shows that the work went on after the failure.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("おたより-07.pdf")));
        const QStringList failures = class_report::writeChildReportPdfs(
            folder.path(), classReports(Class, classDrills(), Addition, FirstTerm2026));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].startsWith(QStringLiteral("おたより-07.pdf: ")), qPrintable(failures[0]));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("おたより-03.pdf"))).isFile());
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("おたより-12.pdf"))).isFile());
    }

private:
    // Shared by the tests that write a single PDF, which therefore use different names in it.
    QTemporaryDir m_folder;
};

QTEST_MAIN(TestParentReport)
#include "test_parent_report.moc"
