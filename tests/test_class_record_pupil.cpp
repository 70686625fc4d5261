// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A pupil's record window beside the real drill window, with the class's server out of reach: the
// names in 出席番号 order with their numbers, and the teacher's start for the class, which starts
// the chosen child's drill unless one is under way.

#include "record_window/record_window.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/play_drill.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;
using Sheet = std::optional<std::uint32_t>;

Q_DECLARE_METATYPE(Sheet)

namespace {

// The class as a roster gives it: by 出席番号, the names typed in without a number last. Neither
// by name nor by id.
const QList<records::Child> Roster{
    {7, QStringLiteral("わたる"), 1},
    {3, QStringLiteral("あおい"), 2},
    {9, QStringLiteral("さくら"), 10},
    {2, QStringLiteral("いつき"), std::nullopt},
};
constexpr qint64 Aoi = 3;

// A session whose names are the roster's, as the class's server gives them.
class RosterSession : public records::ClassSession {
public:
    using ClassSession::ClassSession;
    QList<records::Child> children() override { return Roster; }
};

// A port on this computer where nothing listens: the session is refused at once, and goes on.
QString unreachableServer()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("host=127.0.0.1 port=%1 user=p dbname=p connect_timeout=5").arg(port);
}

} // namespace

class TestClassRecordPupil : public QObject {
    Q_OBJECT
    std::unique_ptr<DrillWindowFixture> w;
    std::unique_ptr<QTemporaryDir> outbox;
    ManualClock clock;
    std::unique_ptr<RecordWindow> records;
    records::ClassSession *session = nullptr;

    QComboBox *names() const { return records->findChild<QComboBox *>("children"); }
    QString text(const char *name) const { return records->findChild<QLabel *>(name)->text(); }
    void chooseChild(qint64 id)
    {
        const int index = names()->findData(id);
        QVERIFY(index >= 0);
        names()->setCurrentIndex(index);
        emit names()->activated(index); // as a click in the list does
    }
    void teacherStarts(int operation, int level, Sheet sheet) { emit session->startRequested(operation, level, sheet); }

private slots:
    void init()
    {
        const QString connection = unreachableServer();
        QVERIFY(!connection.isEmpty());
        outbox = std::make_unique<QTemporaryDir>();
        w = std::make_unique<DrillWindowFixture>();
        session = new RosterSession(connection, outbox->path());
        records = std::make_unique<RecordWindow>(clock, session);
        records->follow(*w->link);
        records->placeBeside(*w->form);
        records->show();
        chooseChild(Aoi);
    }
    void cleanup()
    {
        records.reset();
        w.reset();
        outbox.reset();
    }

    // The list keeps the class's order and puts the number before the name; the name itself, in
    // the player's line and wherever the drill is filed, stays the child's.
    void namesInRollOrderWithTheirNumbers()
    {
        QStringList shown, whole;
        QList<qint64> ids;
        for (int i = 0; i < names()->count(); ++i) {
            shown << names()->itemText(i);
            whole << names()->itemData(i, Qt::ToolTipRole).toString();
            ids << names()->itemData(i).toLongLong();
        }
        QCOMPARE(shown, QStringList({"1 わたる", "2 あおい", "10 さくら", "いつき"}));
        QCOMPARE(whole, QStringList({"わたる", "あおい", "さくら", "いつき"}));
        QCOMPARE(ids, QList<qint64>({7, 3, 9, 2}));
        QCOMPARE(text("player"), QString("あおい"));

        w->start();
        QCOMPARE(text("player"), QString("あおい"));
        clock.advance(70s);
        answerEveryCell(*w->form);
        QTRY_COMPARE(session->history(Aoi).size(), 1); // filed by the id chosen
    }

    // The teacher's start begins the chosen child's drill in the teacher's mode: from the teacher's
    // sheet when one was given, else from the child's own sheet for that mode, which stays for the
    // child's next starts; the drill is timed and filed as any.
    void teacherStartsTheChildsDrill_data()
    {
        QTest::addColumn<Sheet>("teachers");
        QTest::addColumn<Sheet>("childs"); // the child's きょうの シート in the teacher's mode
        QTest::newRow("the teacher's sheet") << Sheet(321u) << Sheet(888u);
        QTest::newRow("the child's sheet") << Sheet() << Sheet(888u);
        QTest::newRow("the teacher's, the child has none") << Sheet(5u) << Sheet();
    }
    void teacherStartsTheChildsDrill()
    {
        QFETCH(Sheet, teachers);
        QFETCH(Sheet, childs);
        session->setModeSetting(Aoi, 2, 1, {std::nullopt, childs});
        QSignalSpy started(w->form.get(), &TForm1::drillStarted);

        teacherStarts(2, 1, teachers);

        QCOMPARE(started.size(), 1);
        QCOMPARE(w->link->chosenOperation(), 2);
        QCOMPARE(w->link->chosenLevel(), 1);
        QCOMPARE(w->form->state().DrillMode, 21);
        QCOMPARE(w->form->state().GoalCount, 100); // drawn: at creation it is -1
        QCOMPARE(w->form->drillSeed(), *(teachers ? teachers : childs));
        QCOMPARE(w->link->sheet(), childs);
        QCOMPARE(text("mode"), QString("九九・むずかしい"));
        QCOMPARE(records->findChild<QLineEdit *>("sheet")->text(), childs ? QString::number(*childs) : QString());
        QTRY_VERIFY(w->form->isActiveWindow());

        clock.advance(83s);
        answerEveryCell(*w->form);
        QTRY_COMPARE(session->history(Aoi).size(), 1);
        const records::DrillResult filed = session->history(Aoi).front().result;
        QCOMPARE(filed.operation, 2);
        QCOMPARE(filed.level, 1);
        QCOMPARE(filed.durationMs, 83'000);
        QCOMPARE(filed.seed, w->form->drillSeed());
    }

    // A drill under way is the child's to finish: the teacher's start changes nothing in it, in
    // the choices or in its timing. A drill at its end is no longer under way, nor is a grid left
    // for longer than any drill takes: the start comes.
    void runningDrillIsNotInterrupted_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("startsNow");
        QTest::newRow("just started") << 0 << 0 << false;
        QTest::newRow("half answered") << 50 << 0 << false;
        QTest::newRow("half answered, 59 minutes on") << 50 << 59 << false;
        QTest::newRow("finished") << 100 << 0 << true;
        QTest::newRow("half answered and left for a day") << 50 << 24 * 60 << true;
    }
    void runningDrillIsNotInterrupted()
    {
        QFETCH(int, answered);
        QFETCH(int, minutes);
        QFETCH(bool, startsNow);
        w->choose(0, 0);
        w->start();
        clock.advance(40s);
        if (minutes > 0) // the record window's clock is the test's own
            clock.advance(std::chrono::minutes(minutes));
        for (int k = 1; k <= answered; ++k)
            w->enter(k, QString::number(w->answer(k)));
        const drill::DrillState before = w->form->state();
        const std::uint32_t seedBefore = w->form->drillSeed();
        QSignalSpy started(w->form.get(), &TForm1::drillStarted);
        QSignalSpy choices(w->form.get(), &TForm1::choicesChanged);

        teacherStarts(1, 1, 606u);

        QCOMPARE(started.size(), startsNow ? 1 : 0);
        if (startsNow) {
            QCOMPARE(w->form->state().DrillMode, 11);
            QCOMPARE(w->form->drillSeed(), 606u);
            return;
        }
        QVERIFY(w->form->state() == before);
        QCOMPARE(w->form->drillSeed(), seedBefore);
        QCOMPARE(choices.size(), 0);
        QCOMPARE(w->link->chosenOperation(), 0);
        QCOMPARE(w->focused(), w->cell(answered + 1));
        QCOMPARE(text("message"), QString("せんせいが ひき算・むずかしい を スタートしました"));
        // Timed from the child's own start still.
        clock.advance(20s);
        for (int k = answered + 1; k <= drill::CellCount; ++k)
            w->enter(k, QString::number(w->answer(k)));
        QTRY_COMPARE(session->history(Aoi).size(), 1);
        QCOMPARE(session->history(Aoi).front().result.durationMs, 60'000 + qint64(minutes) * 60'000);
        QCOMPARE(session->history(Aoi).front().result.operation, 0);
    }

    // A dialog open (a paper drill being typed in, an error box) keeps the child from the grid: the
    // drill is not started and timed behind it. Once it is closed, the teacher's next start comes.
    void noStartBehindAnOpenDialog()
    {
        QMessageBox dialog(QMessageBox::Information, "dialog", "open", QMessageBox::Ok, records.get());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        QSignalSpy started(w->form.get(), &TForm1::drillStarted);

        teacherStarts(2, 0, 7u);
        QCOMPARE(started.size(), 0);
        QCOMPARE(w->status(), QString("じゅんびOK?"));
        QCOMPARE(text("message"), QString("せんせいが 九九・やさしい を スタートしました"));

        dialog.close();
        teacherStarts(2, 0, 7u);
        QCOMPARE(started.size(), 1);
        QCOMPARE(w->form->drillSeed(), 7u);
    }
};

QTEST_MAIN(TestClassRecordPupil)
#include "test_class_record_pupil.moc"
