// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record window beside the real drill window, driven as a family would: names added and
// chosen, whole drills played with a clock moved by hand, the CSV saved, a child's records deleted.

#include "record_window/record_window.h"
#include "record_window/time_chart.h"
#include "records/record_store.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/play_drill.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace std::chrono_literals;

namespace {

// Does with the next modal dialog what the test says, as soon as it opens.
class NextDialog {
public:
    explicit NextDialog(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                m_timer.stop();
                m_seen = true;
                m_answer(dialog);
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    bool m_seen = false;
};

void clickButtonOf(QWidget *dialog, const QString &text)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    QVERIFY(box);
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return button->click();
    QFAIL(qPrintable("no button " + text));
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
    // Accepts the save box with this file.
    static std::function<void(QWidget *)> saveAs(const QString &path)
    {
        return [path](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->selectFile(path);
            static_cast<QDialog *>(files)->accept();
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
        QVERIFY(!shown("celebration"));
        QCOMPARE(text("lastTime"), QString("1:40.3"));
        QCOMPARE(text("bestTime"), QString("1:35.0"));
        QCOMPARE(text("lastMissed"), QString("ぜんぶ 1かいで せいかい!"));

        const QStringList missedAgain = play(2, 0, 80'560ms, {37, 52});
        QVERIFY(shown("celebration"));
        QCOMPARE(text("celebration"), QString("しんきろく!"));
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

    void abandonedDrillIsNotRecorded()
    {
        addChild("Ken");
        w->start();
        clock.advance(20s);
        for (int k = 1; k <= 30; ++k)
            w->enter(k, QString::number(w->answer(k)));
        play(0, 0, 70'000ms);
        w->enter(5, QString::number(w->answer(5))); // Enter after the end: nothing more is filed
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
        NextDialog save([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->selectFile(csv);
            static_cast<QDialog *>(files)->accept();
        });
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
            files->selectFile(csv);
            static_cast<QDialog *>(files)->accept();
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

    // Names stop at the longest a child can be given, with a message; a longer name from an older
    // file is cut short where it is shown, so neither the window nor the question grows with it.
    void longNames()
    {
        auto *edit = records->findChild<QLineEdit *>("newName");
        edit->setFocus();
        QTest::keyClicks(edit, QString(RecordWindow::MaxNameLength + 5, QChar('a')));
        QCOMPARE(edit->text().size(), RecordWindow::MaxNameLength);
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
