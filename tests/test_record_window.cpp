// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record window beside the real drill window, driven as a family would: names added and
// chosen, whole drills played with a clock moved by hand, the running time, target and today's
// sheet, paper drills typed in, a nameless drill given to a child, the CSV saved, the last drill's
// sheet printed, a child's records deleted.

#include "record_window/record_window.h"
#include "record_window/sheet_printing.h"
#include "record_window/time_chart.h"
#include "records/csv_export.h"
#include "family_store/record_store.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/next_dialog.h"
#include "tests/support/play_drill.h"
#include "tests/support/sheet_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPrintDialog>
#include <QTreeWidget>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QThread>

#include <sys/vfs.h>

using namespace std::chrono_literals;

namespace {

void clickButtonOf(QWidget *dialog, const QString &text)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    QVERIFY(box);
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button->click();
    QFAIL(qPrintable("no button " + text));
}

// Answers the print dialog once it is open: prints to this PDF file.
void printToPdf(const QString &pdfFile)
{
    QTimer::singleShot(0, [pdfFile] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return printToPdf(pdfFile); // not open yet
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(printers && fileName);
        printers->setCurrentIndex(printers->count() - 1);
        fileName->setText(pdfFile);
        dialog->accept();
    });
}

// statfs(2) as a home folder on NFS answers it (this machine mounts none). A job asks it on its
// own thread as it opens the file: there it waits while jobsHeld is set.
std::atomic<bool> jobsHeld{false};
int nfsStatfs(const char *, struct statfs *result)
{
    while (jobsHeld && QThread::currentThread() != QCoreApplication::instance()->thread())
        QThread::msleep(1);
    *result = {};
    result->f_type = 0x6969;
    return 0;
}

} // namespace

class TestRecordWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<DrillWindowFixture> w;
    std::unique_ptr<QTemporaryDir> data;
    ManualClock clock;
    std::unique_ptr<RecordWindow> records;

    QString storePath() const { return data->filePath("pelmora/records.sqlite"); }
    QString text(const char *name) const { return records->findChild<QLabel *>(name)->text(); }
    bool shown(const char *name) const { return records->findChild<QWidget *>(name)->isVisible(); }
    QComboBox *children() const { return records->findChild<QComboBox *>("children"); }
    void click(const char *name) { QTest::mouseClick(records->findChild<QPushButton *>(name), Qt::LeftButton); }
    QLineEdit *field(const char *name) const { return records->findChild<QLineEdit *>(name); }
    // Types into a field of the window and leaves it with Enter, as a parent does.
    void typeInto(const char *name, const QString &text)
    {
        QLineEdit *edit = field(name);
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void chooseChild(const QString &name)
    {
        const int index = children()->findText(name);
        QVERIFY(index >= 0);
        children()->setCurrentIndex(index);
        emit children()->activated(index); // as a click in the list does
    }
    qint64 childId(const QString &name) const
    {
        for (const records::Child &child : records::RecordStore(storePath()).children())
            if (child.name == name)
                return child.id;
        return -1;
    }
    QStringList modeRow(int row) const
    {
        auto *table = records->findChild<QTreeWidget *>("modes");
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->topLevelItem(row)->text(column);
        return cells;
    }

    // The progress dialog of an export or a deletion, while it is shown.
    QProgressDialog *progress() const
    {
        auto *dialog = records->findChild<QProgressDialog *>("progress");
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Many drills for one child at once, written as one transaction.
    void fillDrills(qint64 child, int count)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
            db.setDatabaseName(storePath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("BEGIN"));
            QVERIFY(query.prepare("INSERT INTO drills (child_id, finished_at_ms, utc_offset_s, operation, level,"
                                  " duration_ms, score) VALUES (?, ?, 32400, 2, 0, ?, 98)"));
            for (int i = 0; i < count; ++i) {
                query.addBindValue(child);
                query.addBindValue(1'764'572'400'000 + qint64(i) * 600'000);
                query.addBindValue(60'000 + i % 1000);
                QVERIFY(query.exec());
            }
            QVERIFY(query.exec("COMMIT"));
        }
        QSqlDatabase::removeDatabase("fill");
    }
    static std::function<void(QWidget *)> saveAs(const QString &path)
    {
        return [path](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            acceptFile(files, path);
        };
    }

    void openRecords()
    {
        records = std::make_unique<RecordWindow>(clock, storePath());
        records->follow(*w->link);
        records->placeBeside(*w->form);
        records->show();
    }
    void addChild(const QString &name)
    {
        auto *edit = records->findChild<QLineEdit *>("newName");
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Plays a whole drill in the drill window that takes the given time; the cells listed are
    // answered wrong once first. Returns the facts of those cells as the record window writes them.
    QStringList play(int operation, int level, std::chrono::milliseconds time, const QList<int> &missed = {})
    {
        w->choose(operation, level);
        w->start();
        clock.advance(time);
        QStringList facts;
        const QString sign = QStringList{"＋", "－", "×"}[operation];
        for (int k : missed)
            facts << QStringLiteral("%1 %2 %3 = %4")
                         .arg(w->form->edit(rowHeaderBox((k - 1) / 10 + 1))->text(), sign,
                              w->form->edit(columnHeaderBox((k - 1) % 10 + 1))->text())
                         .arg(w->answer(k));
        answerEveryCell(*w->form, missed);
        QCoreApplication::processEvents(); // the record window files the drill just after the Enter
        return facts;
    }

private slots:
    void init()
    {
        data = std::make_unique<QTemporaryDir>();
        w = std::make_unique<DrillWindowFixture>();
        openRecords();
    }
    void cleanup()
    {
        records.reset();
        w.reset();
        data.reset();
    }

    void timesBestAndCelebration()
    {
        addChild("はなこ");
        QCOMPARE(children()->currentText(), QString("はなこ"));

        const QStringList missed = play(2, 0, 95'000ms, {37});
        QCOMPARE(w->status(), QString("おしまい")); // the drill window keeps its own texts
        QCOMPARE(w->score(), QString("99てん"));
        QCOMPARE(text("mode"), QString("九九・やさしい"));
        QCOMPARE(text("lastTime"), QString("1:35.0"));
        QCOMPARE(text("bestTime"), QString("1:35.0"));
        QCOMPARE(text("drillCount"), QString("1 かい"));
        QVERIFY(shown("celebration"));
        QCOMPARE(text("celebration"), QString("はじめての きろく!"));
        QCOMPARE(text("lastMissed"), missed.join("、 "));

        play(2, 0, 100'300ms);
        QCOMPARE(text("celebration"), QString("ベストまで あと 5.3 びょう"));
        QCOMPARE(text("runningTime"), QString("1:40.3")); // the final time, beside the best
        QCOMPARE(text("finalBest"), QString("ベスト 1:35.0"));
        QCOMPARE(text("lastTime"), QString("1:40.3"));
        QCOMPARE(text("bestTime"), QString("1:35.0"));
        QCOMPARE(text("lastMissed"), QString("ぜんぶ 1かいで せいかい!"));

        const QStringList missedAgain = play(2, 0, 80'560ms, {37, 52});
        QVERIFY(shown("celebration"));
        QCOMPARE(text("celebration"), QString("しんきろく!"));
        QCOMPARE(text("finalBest"), QString("ベスト 1:20.5"));
        QCOMPARE(text("bestTime"), QString("1:20.5"));
        QCOMPARE(text("drillCount"), QString("3 かい"));
        for (const QString &fact : missed + missedAgain) // three facts at most: all of them are listed
            QVERIFY2(text("mostMissed").contains(fact + " ("), qPrintable(text("mostMissed")));

        // Three drills of one day: one point, the day's best time and that drill's score.
        const records::ChartData &chart = records->findChild<TimeChart *>("chart")->data();
        QCOMPARE(chart.points.size(), 1);
        QCOMPARE(chart.bestIndex, 0);
        QCOMPARE(chart.points[0].bestMs, 80'560);
        QCOMPARE(chart.points[0].scoreY, 0.98);
        clock.advance(24h);
        play(2, 0, 85'000ms);
        QCOMPARE(records->findChild<TimeChart *>("chart")->data().points.size(), 2);
        QCOMPARE(records->findChild<TimeChart *>("chart")->data().bestIndex, 0);

        w->start(); // the celebration lasts until the next drill
        QVERIFY(!shown("celebration"));
    }

    // The praise and the best beside the final time are the child's who played, in that mode:
    // they go when another child or mode is chosen, or the child is deleted, and do not stay
    // under a name that never played.
    void finishGoesWithItsChild_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("another child") << "child";
        QTest::newRow("another mode") << "mode";
        QTest::newRow("the child deleted") << "delete";
    }
    void finishGoesWithItsChild()
    {
        QFETCH(QString, away);
        addChild("たろう");
        addChild("はなこ");
        play(2, 0, 95'000ms);
        QVERIFY(shown("celebration"));
        QCOMPARE(text("finalBest"), QString("ベスト 1:35.0"));

        if (away == "child") {
            chooseChild("たろう");
        } else if (away == "mode") {
            w->choose(0, 0);
        } else {
            NextDialog yes([](QWidget *dialog) { clickButtonOf(dialog, "けす"); });
            click("deleteChild");
            QVERIFY(yes.seen());
            QTRY_VERIFY_WITH_TIMEOUT(!progress(), 15000);
        }
        QVERIFY(!shown("celebration"));
        QCOMPARE(text("finalBest"), QString());
    }

    // The drill is the child's chosen at はじめる: choosing another during the drill moves
    // neither the drill nor the name shown large.
    void drillStaysWithTheChildChosenAtStart()
    {
        addChild("はなこ");
        addChild("たろう");
        chooseChild("はなこ");
        QCOMPARE(text("player"), QString("はなこ"));
        w->choose(0, 0);
        w->start();
        chooseChild("たろう");
        QCOMPARE(text("player"), QString("はなこ"));
        clock.advance(70s);
        answerEveryCell(*w->form);
        QCoreApplication::processEvents();
        records::RecordStore store(storePath());
        QCOMPARE(store.summary(childId("はなこ"), 0, 0).count, 1);
        QCOMPARE(store.summary(childId("たろう"), 0, 0).count, 0);
        QCOMPARE(text("player"), QString("たろう")); // the drill is over: the chosen child again
    }

    // Choosing a child shows their records in every mode, whatever the drill window's choice.
    void tableOfEveryMode()
    {
        addChild("はなこ");
        play(2, 0, 95'000ms);
        play(2, 0, 85'000ms);
        play(2, 0, 90'000ms);
        play(0, 1, 61'000ms);
        QCOMPARE(modeRow(0), QStringList({"たし算・やさしい", "0", "—", "—"}));
        QCOMPARE(modeRow(1), QStringList({"たし算・むずかしい", "1", "1:01.0", "1:01.0"}));
        QCOMPARE(modeRow(4), QStringList({"九九・やさしい", "3", "1:30.0", "1:25.0"}));
        addChild("たろう");
        QCOMPARE(modeRow(4), QStringList({"九九・やさしい", "0", "—", "—"}));
    }

    // The running time moves while the drill runs (the window's timer reads the drill's clock),
    // and stops at the final time.
    void runningTimeMoves()
    {
        addChild("はなこ");
        QCOMPARE(text("runningTime"), QString("0:00.0"));
        w->choose(1, 0);
        w->start();
        clock.advance(3'400ms);
        QTRY_COMPARE(text("runningTime"), QString("0:03.4"));
        clock.advance(62s);
        QTRY_COMPARE(text("runningTime"), QString("1:05.4"));
        clock.advance(600ms);
        answerEveryCell(*w->form);
        QCoreApplication::processEvents();
        QCOMPARE(text("runningTime"), QString("1:06.0"));
        clock.advance(10s);
        QTest::qWait(3 * RecordWindow::RunningTimeIntervalMs); // the timer has stopped: nothing moves
        QCOMPARE(text("runningTime"), QString("1:06.0"));
    }

    // A child whose time is hidden sees no running time; the final time is shown and kept. The
    // choice is the child's, kept in the file.
    void hiddenTime()
    {
        addChild("たろう");
        addChild("はなこ");
        auto *hide = records->findChild<QCheckBox *>("hideTime");
        QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(4, hide->height() / 2));
        QVERIFY(hide->isChecked());
        w->choose(0, 0);
        w->start();
        clock.advance(5s);
        QTest::qWait(3 * RecordWindow::RunningTimeIntervalMs);
        QCOMPARE(text("runningTime"), QString("-:--.-"));
        clock.advance(70s);
        answerEveryCell(*w->form);
        QCoreApplication::processEvents();
        QCOMPARE(text("runningTime"), QString("1:15.0"));
        QCOMPARE(text("lastTime"), QString("1:15.0"));
        QCOMPARE(records::RecordStore(storePath()).summary(childId("はなこ"), 0, 0).bestMs, 75'000);

        chooseChild("たろう");
        QVERIFY(!hide->isChecked());
        records.reset();
        openRecords();
        chooseChild("はなこ");
        QVERIFY(records->findChild<QCheckBox *>("hideTime")->isChecked());
    }

    // A target time, each child's and each mode's, shown beside the running time.
    void targetTime()
    {
        addChild("たろう");
        addChild("はなこ");
        w->choose(2, 0);
        typeInto("targetEdit", "1:30");
        QCOMPARE(text("target"), QString("めあて 1:30"));
        w->choose(2, 1);
        QCOMPARE(text("target"), QString());
        QCOMPARE(field("targetEdit")->text(), QString());
        chooseChild("たろう");
        w->choose(2, 0);
        QCOMPARE(text("target"), QString());
        typeInto("targetEdit", "1:6"); // not a time: said, and nothing kept
        QVERIFY(shown("message"));
        QCOMPARE(records::RecordStore(storePath()).modeSetting(childId("たろう"), 2, 0), records::ModeSetting());

        records.reset();
        openRecords();
        chooseChild("はなこ");
        QCOMPARE(text("target"), QString("めあて 1:30"));
        QCOMPARE(field("targetEdit")->text(), QString("1:30"));

        // Reached, the child is told so, beside the celebration or instead of the distance to the best.
        play(2, 0, 85'000ms);
        QCOMPARE(text("celebration"), QString("はじめてで めあて クリア!"));
        play(2, 0, 95'000ms);
        QCOMPARE(text("celebration"), QString("ベストまで あと 10.0 びょう"));
        play(2, 0, 89'000ms);
        QCOMPARE(text("celebration"), QString("めあて クリア!"));
        play(2, 0, 80'000ms);
        QCOMPARE(text("celebration"), QString("しんきろく! めあて クリア!"));
    }

    // きょうの シート: the next starts draw that sheet through the drill window, the drill keeps
    // its number, and the window shows it. Each child and mode keeps their own; empty is the
    // sheet the program was started with (--seed), here none: the clock's.
    void todaysSheet()
    {
        addChild("たろう");
        addChild("はなこ");
        w->choose(2, 0);
        typeInto("sheet", "4294967295");
        QCOMPARE(w->link->sheet(), 4'294'967'295u);
        play(2, 0, 80s);
        QCOMPARE(w->form->drillSeed(), 4'294'967'295u);
        QCOMPARE(text("seed"), QString("シート ばんごう 4294967295"));
        play(2, 0, 79s); // every start, until changed
        QCOMPARE(w->form->drillSeed(), 4'294'967'295u);
        const QList<records::StoredDrill> drills = records::RecordStore(storePath()).history(childId("はなこ"));
        QCOMPARE(drills.size(), 2);
        QCOMPARE(drills[0].result.seed, 4'294'967'295u);

        chooseChild("たろう");
        QCOMPARE(field("sheet")->text(), QString());
        QVERIFY(!w->link->sheet());
        play(2, 0, 80s);
        QCOMPARE(text("seed"), QStringLiteral("シート ばんごう %1").arg(w->form->drillSeed())); // the clock's

        typeInto("sheet", "4294967296"); // too large: said, and the sheet stays the clock's
        QVERIFY(shown("message"));
        QVERIFY(!w->link->sheet());

        chooseChild("はなこ");
        QCOMPARE(field("sheet")->text(), QString("4294967295"));
        QCOMPARE(w->link->sheet(), 4'294'967'295u);
        w->choose(0, 0); // another mode: its own sheet, none yet
        QVERIFY(!w->link->sheet());
    }

    // Started with --seed S: an empty きょうの シート is S, read once as the window starts following.
    void emptySheetIsTheStartSheet()
    {
        records.reset();
        w->link->useSheet(777);
        openRecords();
        addChild("はなこ");
        typeInto("sheet", "12");
        QCOMPARE(w->link->sheet(), 12u);
        typeInto("sheet", "");
        QCOMPARE(w->link->sheet(), 777u);
    }

    // プリント prints the last drill's own sheet, read back from the printed page.
    void printsTheLastDrillsSheet()
    {
        addChild("はなこ");
        play(1, 1, 70s);
        const quint32 seed = w->form->drillSeed();
        QCOMPARE(records->sheetToPrint(), seed);
        QSignalSpy print(records.get(), &RecordWindow::printRequested);
        click("print");
        QCOMPARE(print.size(), 1);
        QCOMPARE(print.first(), QVariantList({1, 1}));
        const QString pdf = data->filePath("sheet.pdf");
        printToPdf(pdf);
        QVERIFY(printSheet(records.get(), 1, 1, records->sheetToPrint()));
        const QList<sheet_pages::Page> pages = sheet_pages::readPdf(pdf);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].seed, qint64(seed));
        sheet_pages::compareSheet(pages[0], sheet_pages::drillsDraw(1, 1, seed), seed, false);
    }

    // かみの ドリルを いれる: a drill from paper is kept marked as paper, counted for the best
    // time, a hollow mark on the chart where it is its day's best and marked in the CSV. Bad input is said in the form, which
    // stays open, and nothing is kept.
    void paperDrill_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("problem"); // empty: kept
        QTest::newRow("today, mistakes") << 0 << "1:20" << "まちがい" << "2" << "";
        QTest::newRow("yesterday, score") << 1 << "1:20.4" << "てん" << "98" << "";
        QTest::newRow("time of 0") << 0 << "0:00" << "まちがい" << "2" << "タイム";
        QTest::newRow("over an hour") << 0 << "61:00" << "まちがい" << "2" << "タイム";
        QTest::newRow("score above 100") << 0 << "1:20" << "てん" << "101" << "てん";
        QTest::newRow("mistakes above 100") << 0 << "1:20" << "まちがい" << "101" << "まちがい";
        QTest::newRow("tomorrow") << -1 << "1:20" << "まちがい" << "2" << "ひ";
    }
    void paperDrill()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, time);
        QFETCH(QString, counts);
        QFETCH(QString, number);
        QFETCH(QString, problem);
        addChild("はなこ");
        play(2, 0, 95s);
        QString shownProblem;
        bool stayedOpen = false;
        NextDialog form([&](QWidget *dialog) {
            QCOMPARE(dialog->findChild<QDateEdit *>("date")->date(), clock.now().date()); // today unless changed
            QCOMPARE(dialog->findChild<QComboBox *>("mode")->currentText(), QString("九九・やさしい"));
            dialog->findChild<QDateEdit *>("date")->setDate(clock.now().date().addDays(-daysAgo));
            dialog->findChild<QLineEdit *>("time")->setText(time);
            auto *countsBox = dialog->findChild<QComboBox *>("counts");
            countsBox->setCurrentIndex(countsBox->findText(counts));
            dialog->findChild<QLineEdit *>("number")->setText(number);
            dialog->findChild<QLineEdit *>("sheet")->setText("31");
            QTest::mouseClick(dialog->findChild<QPushButton *>("keep"), Qt::LeftButton);
            stayedOpen = dialog->isVisible();
            shownProblem = dialog->findChild<QLabel *>("problem")->text();
            if (stayedOpen)
                static_cast<QDialog *>(dialog)->reject();
        });
        click("paperDrill");
        QVERIFY(form.seen());
        const QList<records::StoredDrill> drills = records::RecordStore(storePath()).history(childId("はなこ"));
        if (!problem.isEmpty()) {
            QVERIFY(stayedOpen);
            QVERIFY2(shownProblem.contains(problem), qPrintable(shownProblem));
            QCOMPARE(drills.size(), 1);
            return;
        }
        QVERIFY(!stayedOpen);
        QCOMPARE(drills.size(), 2);
        const records::StoredDrill &paper = drills[daysAgo == 0 ? 1 : 0]; // oldest first
        QVERIFY(paper.result.paper);
        QCOMPARE(paper.result.seed, 31u);
        QCOMPARE(paper.result.score, 98);
        QCOMPARE(paper.result.durationMs, time == "1:20" ? 80'000 : 80'400);
        QCOMPARE(text("bestTime"), records::durationText(paper.result.durationMs)); // counted for the best
        QCOMPARE(text("drillCount"), QString("2 かい"));
        const records::ChartData &chart = records->findChild<TimeChart *>("chart")->data();
        // One point a day: today the paper drill beats the screen drill and its ring stands for the day.
        QList<bool> papers;
        for (const records::ChartData::Point &point : chart.points)
            papers << point.paper;
        QCOMPARE(papers, daysAgo == 0 ? QList<bool>({true}) : QList<bool>({true, false}));
        const QList<QByteArray> lines = records::csvText({{"はなこ", paper}}).split('\n');
        QVERIFY2(lines[1].trimmed().endsWith(",31,紙"), lines[1].constData());
    }

    // A drill played before a name was chosen is asked for: だれの ドリル? It waits on disk over
    // a quit, and once given it is that child's.
    void namelessDrillIsGivenToAChild_data()
    {
        QTest::addColumn<bool>("quitFirst");
        QTest::newRow("given at once") << false;
        QTest::newRow("given after a quit") << true;
    }
    void namelessDrillIsGivenToAChild()
    {
        QFETCH(bool, quitFirst);
        QVERIFY(!shown("unowned"));
        play(0, 0, 70s);
        QVERIFY(shown("unowned"));
        QVERIFY(text("unownedDrill").startsWith("だれの ドリル?"));
        QVERIFY(QFile::exists(storePath() + ".pending"));
        if (quitFirst) {
            records.reset();
            openRecords();
            QVERIFY(shown("unowned"));
        }
        addChild("たろう");
        addChild("はなこ");
        auto *whose = records->findChild<QComboBox *>("unownedChild");
        whose->setCurrentIndex(whose->findText("たろう"));
        click("giveUnowned");
        QVERIFY(!shown("unowned"));
        QVERIFY(!QFile::exists(storePath() + ".pending"));
        records::RecordStore store(storePath());
        QCOMPARE(store.summary(childId("たろう"), 0, 0).bestMs, 70'000);
        QCOMPARE(store.summary(childId("はなこ"), 0, 0).count, 0);
    }

    void abandonedDrillIsNotRecorded()
    {
        addChild("Ken");
        w->start();
        clock.advance(20s);
        for (int k = 1; k <= 30; ++k)
            w->enter(k, QString::number(w->answer(k)));
        play(0, 0, 70'000ms);
        w->enter(5, QString::number(w->answer(5))); // Enter after the end: nothing more is filed
        QCoreApplication::processEvents();
        QCOMPARE(text("drillCount"), QString("1 かい"));
        QCOMPARE(text("lastTime"), QString("1:10.0"));
        records::RecordStore store(storePath());
        QCOMPARE(store.history(store.children().first().id).size(), 1);
    }

    void followsTheChoicesOfTheDrillWindow()
    {
        addChild("Ken");
        play(1, 1, 61'000ms);
        w->choose(0, 1);
        QCOMPARE(text("mode"), QString("たし算・むずかしい"));
        QCOMPARE(text("drillCount"), QString("0 かい"));
        QCOMPARE(text("lastTime"), QString("—"));
        w->choose(1, 1);
        QCOMPARE(text("drillCount"), QString("1 かい"));
        QSignalSpy print(records.get(), &RecordWindow::printRequested);
        click("print");
        QCOMPARE(print.size(), 1);
        QCOMPARE(print.first(), QVariantList({1, 1}));
    }

    void eachChildHasOwnRecordsAndTheLastUsedComesBack()
    {
        addChild("はなこ");
        play(2, 0, 90'000ms);
        addChild("Ken 健");
        QCOMPARE(children()->currentText(), QString("Ken 健"));
        QCOMPARE(text("drillCount"), QString("0 かい"));
        QCOMPARE(text("lastTime"), QString("—")); // not はなこ's drill
        QCOMPARE(text("lastMissed"), QString("—"));
        play(2, 0, 50'000ms);
        QCOMPARE(text("bestTime"), QString("0:50.0"));
        QTest::keyClick(children(), Qt::Key_Up); // back to はなこ
        QCOMPARE(children()->currentText(), QString("はなこ"));
        QCOMPARE(text("bestTime"), QString("1:30.0"));

        records.reset();
        openRecords();
        QCOMPARE(children()->count(), 2);
        QCOMPARE(children()->currentText(), QString("はなこ"));
    }

    // A start stopped by a missing start picture has started the drill all the same, and a drill
    // whose reward picture is missing has ended all the same: both are timed and filed once.
    void drillsWithMissingPicturesAreStillTimed()
    {
        addChild("Ken");
        QVERIFY(QFile::remove(w->folder.filePath("mascot.bmp")));
        QVERIFY(QFile::remove(w->folder.filePath("maru1.bmp")));
        {
            MessageBoxCatcher startError;
            w->start();
            QVERIFY(startError.seen().shown);
        }
        clock.advance(72'000ms);
        for (int k = 1; k <= 99; ++k)
            w->enter(k, QString::number(w->answer(k)));
        MessageBoxCatcher endError;
        w->enter(100, QString::number(w->answer(100)));
        QVERIFY(endError.seen().shown);
        QCoreApplication::processEvents();
        QCOMPARE(text("lastTime"), QString("1:12.0"));
        QCOMPARE(text("drillCount"), QString("1 かい"));
    }

    void withoutANameNothingIsFiled()
    {
        play(0, 0, 70'000ms);
        QVERIFY(shown("message"));
        QVERIFY(text("message").contains("なまえ"));
        QCOMPARE(text("lastTime"), QString("1:10.0"));
        QCOMPARE(text("drillCount"), QString("0 かい"));
    }

    void brokenFileIsNamedAndTheDrillPlaysOn()
    {
        records.reset();
        QDir().mkpath(data->filePath("pelmora"));
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray junk = QByteArray("not a record file\n").repeated(100);
        file.write(junk);
        file.close();
        openRecords();
        QVERIFY(shown("message"));
        QVERIFY(text("message").contains(storePath()));
        QVERIFY(text("message").contains("こわれて"));
        play(0, 0, 65'000ms);
        QCOMPARE(w->status(), QString("おしまい"));
        QCOMPARE(text("lastTime"), QString("1:05.0"));
        QFile again(storePath());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), junk);
    }

    void exportCsv()
    {
        addChild("はなこ");
        play(2, 0, 95'000ms, {12});
        play(0, 1, 75'000ms);
        const QString csv = data->filePath("hanako.csv");
        NextDialog save(saveAs(csv));
        click("exportCsv");
        QVERIFY(save.seen());
        QTRY_VERIFY_WITH_TIMEOUT(text("message").contains(csv), 15000);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[1].startsWith("はなこ,"));
        QVERIFY(lines[1].contains(",九九,やさしい,95.0,99,"));
        QVERIFY(lines[2].contains(",たし算,むずかしい,75.0,100,"));
        QVERIFY(text("message").contains(csv));
    }

    void exportEveryonesCsv()
    {
        auto *everyone = records->findChild<QPushButton *>("exportEveryonesCsv");
        QVERIFY(!everyone->isEnabled()); // nobody yet
        addChild("はなこ");
        play(2, 0, 95'000ms, {12});
        addChild("=けん"); // a name a spreadsheet would take for a formula
        play(0, 1, 75'000ms);
        QTest::keyClick(children(), Qt::Key_Up); // はなこ chosen: everyone is saved all the same
        QVERIFY(everyone->isEnabled());

        const QString csv = data->filePath("class.csv");
        QString suggested;
        NextDialog save([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            suggested = files->selectedFiles().value(0);
            acceptFile(files, csv);
        });
        click("exportEveryonesCsv");
        QVERIFY(save.seen());
        QCOMPARE(suggested, QDir::home().filePath("みんなの-きろく.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(text("message").contains(csv), 15000);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("なまえ,"));
        QVERIFY2(lines[1].startsWith("'=けん,") && lines[1].contains(",たし算,むずかしい,75.0,100,"), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith("はなこ,") && lines[2].contains(",九九,やさしい,95.0,99,"), qPrintable(lines[2]));
        QVERIFY(text("message").contains(csv));
    }

    void deleteAfterConfirmation()
    {
        addChild("はなこ");
        play(2, 0, 95'000ms);
        NextDialog no([](QWidget *dialog) { clickButtonOf(dialog, "やめる"); });
        click("deleteChild");
        QVERIFY(no.seen());
        QCOMPARE(children()->count(), 1);
        QCOMPARE(text("drillCount"), QString("1 かい"));

        NextDialog yes([](QWidget *dialog) { clickButtonOf(dialog, "けす"); });
        click("deleteChild");
        QVERIFY(yes.seen());
        QCOMPARE(children()->count(), 0);
        QCOMPARE(text("drillCount"), QString("0 かい"));
        QTRY_VERIFY_WITH_TIMEOUT(records->findChild<QPushButton *>("exportEveryonesCsv")->isEnabled() == false
                                     && !progress(), 15000);
        records::RecordStore store(storePath());
        QCOMPARE(store.children().size(), 0);
    }

    // The export runs beside the window, with a progress dialog: the window goes on following the
    // drill window meanwhile; the file is whole at the end, or with a cancel nothing at all.
    void exportRunsBesideTheWindow_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("to the end") << false;
        QTest::newRow("cancelled") << true;
    }
    void exportRunsBesideTheWindow()
    {
        QFETCH(bool, cancel);
        constexpr int Drills = 20'000;
        addChild("はなこ");
        fillDrills(records::RecordStore(storePath()).children().first().id, Drills);
        const QString csv = data->filePath("exports/hanako.csv");
        QVERIFY(QDir().mkpath(data->filePath("exports")));
        NextDialog save(saveAs(csv));
        click("exportCsv");
        QVERIFY(save.seen());
        QVERIFY(progress());
        QVERIFY(!records->findChild<QPushButton *>("exportCsv")->isEnabled()); // one job at a time
        w->choose(1, 1);
        QCOMPARE(text("mode"), QString("ひき算・むずかしい"));
        if (cancel) {
            auto *button = progress()->findChild<QPushButton *>();
            QVERIFY(button);
            button->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(records->findChild<QPushButton *>("exportCsv")->isEnabled(), 60000); // ended
        QVERIFY(!progress());
        if (cancel) {
            QVERIFY2(text("message").contains("やめました"), qPrintable(text("message")));
            QCOMPARE(QDir(data->filePath("exports")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
            return;
        }
        QVERIFY2(text("message").contains(csv), qPrintable(text("message")));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), Drills + 1);
    }

    // A window closed while its job runs waits for the job: an export is cancelled and leaves no
    // file, a deletion asked is done; the next window has the file.
    void closedWhileAJobRuns_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::newRow("export") << false;
        QTest::newRow("deletion") << true;
    }
    void closedWhileAJobRuns()
    {
        QFETCH(bool, deletion);
        constexpr int Drills = 20'000;
        addChild("はなこ");
        const qint64 hanako = childId("はなこ");
        fillDrills(hanako, Drills);
        const QString exports = data->filePath("exports");
        QVERIFY(QDir().mkpath(exports));
        if (deletion) {
            NextDialog yes([](QWidget *dialog) { clickButtonOf(dialog, "けす"); });
            click("deleteChild");
            QVERIFY(yes.seen());
        } else {
            NextDialog save(saveAs(exports + "/hanako.csv"));
            click("exportCsv");
            QVERIFY(save.seen());
        }
        QVERIFY(progress());
        records.reset();
        QCOMPARE(QDir(exports).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(records::RecordStore(storePath()).drillCount(hanako), deletion ? 0 : Drills);
        openRecords();
        QCOMPARE(children()->count(), deletion ? 0 : 1);
    }

    // Deleting a child runs beside the window: the child is off the list at once, and a drill
    // finished for another child meanwhile (the file held by the deletion) waits and is filed after.
    void deleteRunsBesideTheWindow()
    {
        addChild("はなこ");
        const qint64 hanako = records::RecordStore(storePath()).children().first().id;
        fillDrills(hanako, 5'000);
        addChild("けん");
        QTest::keyClick(children(), Qt::Key_Up); // はなこ
        QCOMPARE(children()->currentText(), QString("はなこ"));
        {
            // Another program holds the file: the deletion waits for it.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
            other.setDatabaseName(storePath());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
            NextDialog yes([](QWidget *dialog) { clickButtonOf(dialog, "けす"); });
            click("deleteChild");
            QVERIFY(yes.seen());
            QVERIFY(progress());
            QCOMPARE(children()->count(), 1);
            QCOMPARE(children()->currentText(), QString("けん"));
            QVERIFY(!records->findChild<QPushButton *>("deleteChild")->isEnabled());
            play(0, 0, 70'000ms);
            QCOMPARE(text("lastTime"), QString("1:10.0"));
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("another program");
        QTRY_VERIFY_WITH_TIMEOUT(!progress(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(text("drillCount"), QString("1 かい"), 15000);
        QCOMPARE(children()->count(), 1);
        records::RecordStore store(storePath());
        QCOMPARE(store.children().size(), 1);
        QCOMPARE(store.drillCount(hanako), 0);
        QCOMPARE(store.drillCount(std::nullopt), 1);
    }

    // On a network file system the window's connection holds the file's lock; the export and the
    // deletion have the file while they run, and the window has it back after them.
    void jobsOnANetworkFileSystem()
    {
        records.reset();
        records = std::make_unique<RecordWindow>(clock, storePath(), nullptr, nfsStatfs);
        records->follow(*w->link);
        records->show();
        QVERIFY2(text("message").contains("NFS"), qPrintable(text("message")));
        addChild("はなこ");
        play(2, 0, 95'000ms, {12});
        addChild("けん");
        play(0, 1, 75'000ms);

        const QString csv = data->filePath("everyone.csv");
        NextDialog save([&](QWidget *dialog) { // typed whole, wherever the box opened
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name);
            name->setText(csv);
            static_cast<QDialog *>(dialog)->accept();
        });
        click("exportEveryonesCsv");
        QVERIFY(save.seen());
        QTRY_VERIFY_WITH_TIMEOUT(!progress(), 60000);
        QVERIFY2(text("message").contains("ほぞんしました"), qPrintable(text("message")));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), 3);
        QCOMPARE(text("drillCount"), QString("1 かい")); // けん's, read again

        // While the deletion has the file, a drill played waits for it.
        jobsHeld = true;
        const auto release = qScopeGuard([] { jobsHeld = false; });
        NextDialog yes([](QWidget *dialog) { clickButtonOf(dialog, "けす"); });
        click("deleteChild");
        QVERIFY(yes.seen());
        QVERIFY(progress());
        QCOMPARE(children()->count(), 1);
        QCOMPARE(children()->currentText(), QString("はなこ"));
        QVERIFY(!children()->isEnabled());
        play(2, 0, 80'000ms);
        QVERIFY2(text("message").contains("つかって います"), qPrintable(text("message")));
        QCOMPARE(text("lastTime"), QString("1:20.0")); // shown all the same
        jobsHeld = false;
        QTRY_VERIFY_WITH_TIMEOUT(!progress(), 60000);
        QVERIFY2(!text("message").contains("けせませんでした"), qPrintable(text("message")));
        QVERIFY(children()->isEnabled());
        QCOMPARE(text("drillCount"), QString("2 かい"));
        play(2, 0, 70'000ms);
        QCOMPARE(text("drillCount"), QString("3 かい"));
        QCOMPARE(text("celebration"), QString("しんきろく!"));

        records.reset(); // lets the file go
        records::RecordStore store(storePath(), records::RecordStore::DefaultBusyTimeoutMs, nfsStatfs);
        QCOMPARE(store.children().size(), 1);
        QCOMPARE(store.drillCount(std::nullopt), 3);
    }

    // A child deleted in another window meanwhile: the drill is shown, filed under no one, and it
    // holds up no drill after it.
    void drillOfAChildDeletedElsewhereIsFiledUnderNoOne()
    {
        addChild("はなこ");
        {
            records::RecordStore other(storePath());
            other.deleteChild(other.children().first().id);
            other.addChild("たろう");
        }
        play(0, 0, 70'000ms);
        QVERIFY(shown("message"));
        QVERIFY(shown("unowned")); // to be given to a child, or thrown away
        QCOMPARE(children()->count(), 1);
        QCOMPARE(children()->currentText(), QString("たろう"));
        records::RecordStore store(storePath());
        const QList<records::Child> left = store.children();
        QCOMPARE(left.size(), 1);
        QCOMPARE(store.summary(left.first().id, 0, 0).count, 0);
    }

    // With the file locked by another program over the final Enter, the drill waits on disk at
    // once; it is written once the lock is gone, or at the next start when the window ends first.
    void lockedFileKeepsTheDrill_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("written when the lock goes") << false;
        QTest::newRow("written at the next start") << true;
    }
    void lockedFileKeepsTheDrill()
    {
        QFETCH(bool, restart);
        addChild("はなこ");
        const QString pending = storePath() + ".pending";
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
            other.setDatabaseName(storePath());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
            play(0, 0, 70'000ms);
            QVERIFY(shown("message"));
            QVERIFY(QFile::exists(pending));
            QCOMPARE(text("lastTime"), QString("1:10.0"));
            if (restart)
                records.reset();
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("another program");
        if (restart)
            openRecords();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(pending), 15000);
        records::RecordStore store(storePath());
        QCOMPARE(store.summary(store.children().first().id, 0, 0).count, 1);
        QVERIFY(!shown("message"));
    }

    // A name typed again through another input method (か and the voicing mark for が) is the
    // child already there, not a second one.
    void nameTypedDecomposedIsTheSameChild()
    {
        addChild(QStringLiteral("がく"));
        addChild(QStringLiteral("か\u3099く"));
        QCOMPARE(children()->count(), 1);
        QCOMPARE(records::RecordStore(storePath()).children().size(), 1);
    }

    // Names stop at the longest a child can be given, counted in characters, with a message; a
    // longer name from an older file is cut short where it is shown, so neither the window nor
    // the question grows with it.
    void longNames_data()
    {
        QTest::addColumn<QString>("character");
        QTest::newRow("latin") << "a";
        QTest::newRow("beyond the BMP: two UTF-16 units") << "𠮷";
    }
    void longNames()
    {
        QFETCH(QString, character);
        auto *edit = records->findChild<QLineEdit *>("newName");
        edit->setFocus();
        for (int i = 0; i < RecordWindow::MaxNameLength + 5; ++i) // as an input method commits it
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, character, Qt::NoModifier);
        QCOMPARE(edit->text(), character.repeated(RecordWindow::MaxNameLength));
        QVERIFY(shown("message"));
        QVERIFY2(text("message").contains(QString::number(RecordWindow::MaxNameLength)), qPrintable(text("message")));

        const QString longName = QString(1000, QChar(u'た'));
        records.reset();
        records::RecordStore(storePath()).addChild(longName);
        openRecords();
        const QRect screen = records->screen()->availableGeometry();
        QVERIFY2(records->frameGeometry().width() <= screen.width(), qPrintable(QString::number(records->width())));
        QVERIFY(children()->currentText().size() < 100);
        QCOMPARE(children()->currentData(Qt::ToolTipRole).toString(), longName);
        QVERIFY2(text("player").size() < 40 && text("player").endsWith(u'…'), qPrintable(text("player"))); // large, cut short

        QSize questionSize;
        QString question;
        NextDialog no([&](QWidget *dialog) {
            questionSize = dialog->frameGeometry().size();
            question = qobject_cast<QMessageBox *>(dialog)->text();
            clickButtonOf(dialog, "やめる");
        });
        click("deleteChild");
        QVERIFY(no.seen());
        QVERIFY2(question.size() < 200 && question.contains(u'…'), qPrintable(question));
        QVERIFY(questionSize.width() <= screen.width() && questionSize.height() <= screen.height());
    }

    // A file that could not be used at the start is tried again when the window is next used; the
    // names it holds then come back.
    void namesComeBackOnceTheFileCanBeUsed()
    {
        records.reset();
        QVERIFY(QDir(data->filePath("pelmora")).removeRecursively());
        QVERIFY(QDir().mkpath(storePath())); // a folder where the file should be
        openRecords();
        QVERIFY(shown("message"));
        QCOMPARE(children()->count(), 0);
        QVERIFY(QDir(storePath()).removeRecursively());
        records::RecordStore(storePath()).addChild("はなこ");
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(records.get(), &activate);
        QCOMPARE(children()->count(), 1);
        QCOMPARE(children()->currentText(), QString("はなこ"));
        QVERIFY(!shown("message"));
    }

    void placedBesideWithoutCovering()
    {
        QVERIFY(!records->frameGeometry().intersects(w->form->frameGeometry()));
        QVERIFY(records->screen()->availableGeometry().contains(records->frameGeometry().topLeft()));
    }
};

QTEST_MAIN(TestRecordWindow)
#include "test_record_window.moc"
