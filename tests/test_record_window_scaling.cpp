// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record window at the desktop's scale, beside the drill window: as much wider as the drill
// window is larger, its big figures scaled with it, its chart's texts never over one another,
// and its frame on the screen. Runs once for each scale under an X server and a window manager
// of its own (see tests/CMakeLists.txt); what it measures is in device pixels.

#include "family_store/record_store.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "record_window/record_window.h"
#include "widgets/screen_scaling.h"
#include "record_window/time_chart.h"
#include "records/chart_data.h"

#include <QRegularExpression>
#include <QScreen>

namespace {

// At 100 %: the window's width and its big figures' character heights.
constexpr int WidthAt100 = 400;

// Two labels are apart when there is at least a pixel between them.
bool apart(const QRectF &a, const QRectF &b) { return !a.adjusted(-0.5, -0.5, 0.5, 0.5).intersects(b); }

// Every label of the chart inside the widget and clear of every other.
void checkLabels(const TimeChart &chart)
{
    const TimeChart::Layout layout = chart.layout();
    const QList<TimeChart::Label> labels = TimeChart::labels(layout);
    QVERIFY2(layout.times.size() >= 2, "the time axis has fewer than two labels");
    QVERIFY2(!layout.days.isEmpty(), "no day under the chart");
    for (int i = 0; i < labels.size(); ++i) {
        QVERIFY2(QRectF(chart.rect()).contains(labels[i].rect),
                 qPrintable(QStringLiteral("%1 is not inside the chart").arg(labels[i].text)));
        for (int j = i + 1; j < labels.size(); ++j)
            QVERIFY2(apart(labels[i].rect, labels[j].rect),
                     qPrintable(QStringLiteral("%1 lies over %2").arg(labels[i].text, labels[j].text)));
    }
}

} // namespace

class TestRecordWindowScaling : public QObject {
    Q_OBJECT
    QTemporaryDir data;
    ManualClock clock;
    std::unique_ptr<DrillWindowFixture> w;
    std::unique_ptr<RecordWindow> records;
    double scale = 1; // the desktop's: 1.5 at 150 %
    double ratio = 1; // Qt's device pixel ratio

    int device(double logical) const { return qRound(logical * ratio); }
    TimeChart *chart() const { return records->findChild<TimeChart *>("chart"); }

    // A child with drills on many days in the drill window's mode, slow enough for seven gridlines.
    void fileDrills()
    {
        records::RecordStore store(data.filePath("records.sqlite"));
        const qint64 child = store.addChild(QStringLiteral("はなこ"));
        const int times[] = {352, 300, 281, 240, 247, 199, 186, 190, 151, 160, 142, 128};
        for (int day = 0; day < int(std::size(times)); ++day) {
            records::DrillResult drill;
            drill.finishedAt = QDateTime(QDate(2026, 11, 3 + 2 * day), QTime(17, 5));
            drill.operation = w->form->chosenOperation();
            drill.level = w->form->chosenLevel();
            drill.durationMs = times[day] * 1000;
            drill.score = 88 + day;
            drill.missed = {{7, 8, 56}};
            store.addDrill(child, drill);
        }
    }

public:
    static void initMain() { ScreenScaling::takeWholeDeviceRatios(); } // before the QApplication, as in main()

private slots:

    void initTestCase()
    {
        w = std::make_unique<DrillWindowFixture>();
        fileDrills();
        records = std::make_unique<RecordWindow>(clock, data.filePath("records.sqlite"), w->form.get());
        records->follow(*w->link);
        records->placeBeside(*w->form);
        records->show();
        QVERIFY(QTest::qWaitForWindowExposed(records.get()));
        ratio = records->devicePixelRatioF();
        scale = records->screen()->logicalDotsPerInchY() * ratio / 96.0;
        qInfo("desktop scale %.2f: logical dpi %.0f, device pixel ratio %.2f; drill window %dx%d, record window %dx%d",
              scale, records->screen()->logicalDotsPerInchY(), ratio, device(w->form->width()),
              device(w->form->height()), device(records->width()), device(records->height()));
    }
    void cleanupTestCase()
    {
        records.reset();
        w.reset();
    }

    // As much wider as the desktop's scale: 600 pixels at 150 %, 800 at 200 %.
    void widthFollowsTheScale()
    {
        QVERIFY2(std::abs(device(records->width()) - WidthAt100 * scale) <= ratio,
                 qPrintable(QStringLiteral("%1 pixels wide").arg(device(records->width()))));
    }

    void bigFiguresFollowTheScale_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("pixelsAt100");
        QTest::newRow("last time") << "lastTime" << 22;
        QTest::newRow("best time") << "bestTime" << 18;
        QTest::newRow("celebration") << "celebration" << 26;
        QTest::newRow("running time") << "runningTime" << 30;
        QTest::newRow("who plays") << "player" << 22;
    }
    void bigFiguresFollowTheScale()
    {
        QFETCH(QString, label);
        QFETCH(int, pixelsAt100);
        const int pixels = device(QFontInfo(records->findChild<QLabel *>(label)->font()).pixelSize());
        QVERIFY2(std::abs(pixels - pixelsAt100 * scale) <= ratio, qPrintable(QStringLiteral("%1 pixels").arg(pixels)));
    }

    // The chart's texts are as large as the window's and none lies over another, in the window
    // and at the chart's smallest size.
    void chartLabelsApart()
    {
        QCOMPARE(chart()->font(), records->font());
        QCOMPARE(chart()->data().points.size(), 12);
        QCOMPARE(chart()->data().timeAxisMs, 360'000); // seven gridlines: one a minute
        checkLabels(*chart());
        QVERIFY(chart()->layout().best);

        TimeChart smallest;
        smallest.setFont(records->font());
        smallest.setData(chart()->data());
        smallest.resize(smallest.minimumSizeHint());
        checkLabels(smallest);
        QVERIFY2(smallest.layout().times.size() < chart()->layout().gridlines.size(),
                 "at its smallest the chart labels every gridline: its labels are too close");
    }

    // Two weeks over the new year with one slow paper drill, at the window's chart size: the days
    // a child compares are labelled (yesterday and today, the first, enough between), the screen
    // drills keep the plot's height, and the slow one is marked beyond it with its time.
    void twoWeeksWithOneSlowPaperDrill()
    {
        QList<records::DayBest> days;
        for (int day = 0; day < 14; ++day)
            days.append({QDate(2026, 12, 21).addDays(day), (day == 9 ? 1200 : 80 + day % 4 * 5) * 1000, 95, day == 9});
        TimeChart twoWeeks;
        twoWeeks.setFont(records->font());
        twoWeeks.setData(records::chartData(days));
        twoWeeks.resize(chart()->size());
        checkLabels(twoWeeks);
        const TimeChart::Layout layout = twoWeeks.layout();
        QCOMPARE(twoWeeks.data().timeAxisMs, 120'000);
        QCOMPARE(layout.beyondAxis.size(), 1);
        QCOMPARE(layout.beyondAxis.front().text, QString("20:00"));

        QStringList texts;
        for (const TimeChart::Label &label : layout.days)
            texts << label.text;
        QVERIFY2(texts.size() >= 14 / 3, qPrintable(texts.join(' ')));
        QVERIFY2(texts.front() == "2026/12/21", qPrintable(texts.join(' ')));
        // Today and yesterday, with their month where the label before is December's.
        QVERIFY2(QRegularExpression("^(1/)?2 3$").match(texts.mid(texts.size() - 2).join(' ')).hasMatch(),
                 qPrintable(texts.join(' ')));
    }

    // Beside the drill window, at its top (these screens have room for both), and whole on the
    // screen; still beside it once the drill window has been moved.
    void placedOnTheScreenBesideTheDrill()
    {
        const QRect screen = records->screen()->availableGeometry();
        for (const QPoint moved : {QPoint(0, 0), QPoint(40, 100)}) {
            w->form->move(w->form->pos() + moved);
            const auto besideTheDrill = [&] {
                const QRect drill = w->form->frameGeometry();
                return QPoint(drill.right() + 9, std::max(drill.top(), screen.top()));
            };
            QTRY_COMPARE_WITH_TIMEOUT(records->frameGeometry().topLeft(), besideTheDrill(), 20000);
            const QRect frame = records->frameGeometry();
            QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("the frame %1,%2 %3x%4 is off the screen")
                                                            .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
            QVERIFY(!frame.intersects(w->form->frameGeometry()));
        }
    }
};

QTEST_MAIN(TestRecordWindowScaling)
#include "test_record_window_scaling.moc"
