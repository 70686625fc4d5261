// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The record window in a class (the private server of tests/support/run-postgres.sh): a pupil's
// window without the name controls, saying when drills wait for the server; and the drill window
// playing on while the record window's server never answers.

#include "record_window/record_window.h"
#include "class_store/class_store.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/next_dialog.h"
#include "tests/support/play_drill.h"
#include "tests/support/test_database.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>

using namespace std::chrono_literals;
using records::ClassStore;

namespace {

constexpr int Patience = 30000; // ms
const QString Waiting = QStringLiteral("クラスの サーバーに つながりません。ドリルは あとで おくります。");

} // namespace

class TestClassRecordWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<DrillWindowFixture> w;
    std::unique_ptr<QTemporaryDir> outbox;
    ManualClock clock;
    std::unique_ptr<RecordWindow> records;
    records::ClassSession *session = nullptr;
    QString database;

    QString text(const char *name) const { return records->findChild<QLabel *>(name)->text(); }
    bool shown(const char *name) const { return records->findChild<QWidget *>(name)->isVisible(); }
    QComboBox *names() const { return records->findChild<QComboBox *>("children"); }
    void chooseChild(const QString &name) // as a click in the list does
    {
        const int index = names()->findText(name);
        QVERIFY(index >= 0);
        names()->setCurrentIndex(index);
        emit names()->activated(index);
    }

    void openRecords(const QString &connection) { openRecordsIn(connection, outbox->path()); }
    void openRecordsIn(const QString &connection, const QString &outboxFolder)
    {
        session = new records::ClassSession(connection, outboxFolder);
        records = std::make_unique<RecordWindow>(clock, session);
        records->follow(*w->link);
        records->placeBeside(*w->form);
        records->show();
    }
    void playDrill(std::chrono::milliseconds time)
    {
        w->choose(2, 0);
        w->start();
        clock.advance(time);
        answerEveryCell(*w->form);
        QCOMPARE(w->status(), QString("おしまい"));
    }
    // A role with the pupils' rights, as --class-setup prints them.
    QString pupilLogin()
    {
        static int made = 0;
        const QString role = QStringLiteral("window_pupil_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        for (const QString &name : {role, role + "_t"})
            TestDatabase::exec(database, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(name));
        for (const QString &grant : ClassStore::grants(role + "_t", role))
            TestDatabase::exec(database, grant);
        return database + QStringLiteral(" options='-c role=%1'").arg(role);
    }

    // A disk of its own, small enough to fill: a tmpfs in a mount namespace of this thread's
    // (and of the threads it starts), where the machine allows it.
    bool m_privateMounts = false;

private slots:
    void initTestCase()
    {
        QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh");
        m_privateMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    void init()
    {
        database = TestDatabase::fresh();
        QVERIFY(!database.isEmpty());
        ClassStore teacher(database, ClassStore::Purpose::SetUp);
        teacher.upgradeSchema();
        teacher.addChild("はなこ");
        outbox = std::make_unique<QTemporaryDir>();
        w = std::make_unique<DrillWindowFixture>();
    }
    void cleanup()
    {
        TestDatabase::control("start");
        records.reset();
        w.reset();
        outbox.reset();
    }

    // Who may add and delete names decides which controls the window has.
    void nameControlsFollowTheLogin_data()
    {
        QTest::addColumn<bool>("teacher");
        QTest::newRow("teacher") << true;
        QTest::newRow("pupil") << false;
    }
    void nameControlsFollowTheLogin()
    {
        QFETCH(bool, teacher);
        openRecords(teacher ? database : pupilLogin());
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        QCOMPARE(names()->itemText(0), QString("はなこ"));
        for (const char *control : {"newName", "addChild", "deleteChild"})
            QVERIFY2(shown(control) == teacher, control);
        QCOMPARE(shown("namesNote"), !teacher);
    }

    // A name the teacher adds is chosen once the server has it; until then the child chosen stays
    // chosen, and no child is remembered that the class does not have.
    void addedNameIsChosenOnceReadBack()
    {
        ClassStore(database).addChild("たろう");
        openRecords(database);
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        auto *children = records->findChild<QComboBox *>("children");
        children->setCurrentIndex(children->findText("たろう"));
        emit children->activated(children->currentIndex());
        const auto lastUsed = [this] {
            QFile file(session->childrenFile());
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll())["lastUsed"].toString() : QString();
        };
        const QString taro = lastUsed();
        QVERIFY(!taro.isEmpty());

        auto *name = records->findChild<QLineEdit *>("newName");
        name->setText("じろう");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(children->currentText(), QString("たろう"));
        QCOMPARE(lastUsed(), taro);
        QTRY_COMPARE_WITH_TIMEOUT(children->currentText(), QString("じろう"), Patience);
        QCOMPARE(lastUsed().toLongLong(), session->lastUsedChild().value_or(0));
        QVERIFY(lastUsed() != taro);
    }

    // A child deleted on the teacher's computer leaves a pupil's list, and the praise of the drill
    // just played, with the best beside its time, leaves with them: nothing stays under なまえなし.
    void childDeletedElsewhereTakesItsFinishAway()
    {
        openRecords(pupilLogin());
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        chooseChild("はなこ");
        playDrill(95s);
        QTRY_VERIFY_WITH_TIMEOUT(shown("celebration"), Patience); // once the drill is filed
        QCOMPARE(text("finalBest"), QString("ベスト 1:35.0"));

        ClassStore teacher(database);
        teacher.deleteChild(teacher.children().front().id);
        QTRY_COMPARE_WITH_TIMEOUT(names()->findText("はなこ"), -1, Patience);
        QCOMPARE(text("player"), QString("なまえなし"));
        QVERIFY(!shown("celebration"));
        QCOMPARE(text("finalBest"), QString());
    }

    // Settings changed on another computer reach this window at its next read of the class, also
    // when the child was chosen from this computer's copy of the names before the first read.
    void settingsFromAnotherComputerAreShown()
    {
        openRecords(database); // leaves the names beside the outbox, with the one chosen
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        chooseChild("はなこ");
        records.reset();
        ClassStore otherComputer(database);
        const qint64 hanako = otherComputer.children().front().id;
        otherComputer.setModeSetting(hanako, 0, 0, {100000, 1234u});
        openRecords(database);
        QCOMPARE(records->findChild<QComboBox *>("children")->currentText(), QString("はなこ"));
        auto *sheet = records->findChild<QLineEdit *>("sheet");
        QTRY_COMPARE_WITH_TIMEOUT(sheet->text(), QString("1234"), Patience);
        QCOMPARE(text("target"), QString("めあて 1:40"));

        otherComputer.setModeSetting(hanako, 0, 0, {100000, 99u});
        QTRY_COMPARE_WITH_TIMEOUT(sheet->text(), QString("99"), Patience);
    }

    // Everyone's CSV holds every child's drills, read from the server when asked, off the
    // window's thread: those of a child never chosen on this computer too, which it does not hold.
    void everyonesCsvIsReadFromTheServer()
    {
        ClassStore teacher(database);
        const qint64 jiro = teacher.addChild("じろう");
        teacher.addDrill(jiro, {QDateTime::currentDateTime(), 0, 1, 75000, 100, {}, std::nullopt, false});
        openRecords(pupilLogin());
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        chooseChild("はなこ");
        const qint64 hanako = session->lastUsedChild().value_or(0);
        QTRY_VERIFY_WITH_TIMEOUT(session->hasReadDrillsOf(hanako), Patience);
        QVERIFY(!session->hasReadDrillsOf(jiro));

        QTemporaryDir saved;
        const QString csv = saved.filePath("class.csv");
        NextDialog save([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            acceptFile(files, csv);
        });
        records->findChild<QPushButton *>("exportEveryonesCsv")->click();
        QVERIFY(save.seen());
        QTRY_COMPARE_WITH_TIMEOUT(text("message"), QStringLiteral("ほぞんしました: %1").arg(csv), Patience);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith("じろう,") && lines[1].contains(",たし算,むずかしい,75.0,100,"), qPrintable(lines[1]));
        QVERIFY(!session->hasReadDrillsOf(jiro)); // read for the file, not kept here
    }

    // A drill ended with the server stopped is shown at once and said to wait; once sent, the
    // window says nothing more and still counts it once.
    void waitingDrillIsShownAndSaid()
    {
        openRecords(pupilLogin());
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        chooseChild("はなこ");
        QVERIFY(TestDatabase::control("stop"));
        playDrill(95'000ms);
        // Filed just after the drill window's last paint.
        QTRY_COMPARE_WITH_TIMEOUT(text("lastTime"), QString("1:35.0"), Patience);
        QCOMPARE(text("drillCount"), QString("1 かい"));
        QTRY_COMPARE_WITH_TIMEOUT(text("message"), Waiting, Patience);
        QVERIFY(shown("message"));

        QVERIFY(TestDatabase::control("start"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown("message"), Patience);
        QCOMPARE(session->waitingCount(), 0);
        QCOMPARE(text("drillCount"), QString("1 かい"));
        QCOMPARE(ClassStore(database).everyonesHistory().size(), 1);
    }

    // The server is told of a drill under way here from its start to its end, for the teacher.
    void drillUnderWayIsToldToTheServer()
    {
        openRecords(pupilLogin());
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        chooseChild("はなこ");
        const qint64 hanako = names()->currentData().toLongLong();
        w->choose(2, 0);
        w->start();
        QTRY_COMPARE_WITH_TIMEOUT(ClassStore(database).childrenPlaying(), QList<qint64>({hanako}), Patience);
        clock.advance(61s);
        answerEveryCell(*w->form);
        QTRY_COMPARE_WITH_TIMEOUT(ClassStore(database).childrenPlaying(), QList<qint64>(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(ClassStore(database).everyonesHistory().size(), 1, Patience);
    }

    // With the server stopped the child reads one short Japanese line: no libpq English, no
    // connection string.
    void aServerAwayIsOneShortLine()
    {
        openRecords(pupilLogin());
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        QVERIFY(TestDatabase::control("stop"));
        session->setChildSettings(names()->itemData(0).toLongLong(), {true}); // something to send
        QTRY_COMPARE_WITH_TIMEOUT(text("message"), Waiting, Patience);
        QVERIFY(!session->problem().isEmpty()); // the whole of it went to standard error
    }

    // A new pupil's computer chooses nobody: a drill played, or started by the teacher for
    // everyone, is nobody's and asked for (だれの ドリル?) until the child picks a name, and the
    // name the child chooses is this computer's from then on.
    void aNewComputerChoosesNobody_data()
    {
        QTest::addColumn<bool>("teacherStarts");
        QTest::newRow("the child's start") << false;
        QTest::newRow("the teacher's start for everyone") << true;
    }
    void aNewComputerChoosesNobody()
    {
        QFETCH(bool, teacherStarts);
        const QString login = pupilLogin();
        openRecords(login);
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead() && session->listening(), Patience);
        QCOMPARE(names()->count(), 1);
        QCOMPARE(names()->currentIndex(), -1);
        QCOMPARE(text("player"), QString("なまえなし"));

        QSignalSpy started(w->form.get(), &TForm1::drillStarted);
        if (teacherStarts)
            ClassStore(database).startForEveryone(2, 0, 5u);
        else
            w->start();
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, Patience);
        clock.advance(61s);
        answerEveryCell(*w->form);
        QTRY_VERIFY_WITH_TIMEOUT(shown("unowned"), Patience);
        QVERIFY2(text("unownedDrill").startsWith(QStringLiteral("だれの ドリル?")), qPrintable(text("unownedDrill")));
        auto *owner = records->findChild<QComboBox *>("unownedChild");
        auto *give = records->findChild<QPushButton *>("giveUnowned");
        QCOMPARE(owner->currentIndex(), -1); // nobody offered: the child picks
        QVERIFY(!give->isEnabled());
        QCOMPARE(session->waitingCount(), 0);

        owner->setCurrentIndex(0);
        QVERIFY(give->isEnabled());
        give->click();
        QTRY_COMPARE_WITH_TIMEOUT(ClassStore(database).everyonesHistory().size(), 1, Patience);
        QCOMPARE(ClassStore(database).everyonesHistory().front().childName, QString("はなこ"));

        chooseChild("はなこ");
        records.reset();
        openRecords(login);
        QCOMPARE(names()->currentText(), QString("はなこ"));
    }

    // The record window's server takes the connection and never answers: the drill window
    // handles every key of a whole drill meanwhile, and the drill waits in the outbox.
    void drillWindowPlaysOnWhileTheServerNeverAnswers()
    {
        openRecords(database); // once with the server, which leaves its names beside the outbox
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        chooseChild("はなこ");
        records.reset();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        openRecords(QStringLiteral("host=127.0.0.1 port=%1 user=p dbname=p connect_timeout=30").arg(silent.serverPort()));
        QCOMPARE(records->findChild<QComboBox *>("children")->currentText(), QString("はなこ"));
        playDrill(80'000ms);
        QTRY_COMPARE_WITH_TIMEOUT(text("lastTime"), QString("1:20.0"), Patience);
        QVERIFY(!session->hasRead() && session->problem().isEmpty()); // the worker is still connecting
        QCOMPARE(session->waitingCount(), 1);
        QCOMPARE(QDir(outbox->path()).entryList({"*-*-*-*-*.json"}).size(), 1);
    }

    // This computer's disk is full: the drill goes into no file, so it waits in memory, is tried
    // again, and the quit asks first, naming it; room made, it is kept and sent, else it goes.
    // (Last: the program quits.)
    void fullDiskAsksAtTheQuit_data()
    {
        QTest::addColumn<bool>("roomMade");
        QTest::newRow("room made, tried again") << true;
        QTest::newRow("ended without it") << false;
    }
    void fullDiskAsksAtTheQuit()
    {
        QFETCH(bool, roomMade);
        if (!m_privateMounts)
            QSKIP("no private tmpfs can be mounted here");
        QTemporaryDir disk;
        QVERIFY(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", 0, "size=256k,mode=0700") == 0);
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH); });
        const QString folder = disk.path() + "/outbox";
        openRecordsIn(database, folder);
        QTRY_VERIFY_WITH_TIMEOUT(session->hasRead(), Patience);
        chooseChild("はなこ");
        QFile fill(disk.path() + "/fill");
        QVERIFY(fill.open(QIODevice::WriteOnly));
        while (fill.write(QByteArray(4096, 'x')) > 0 && fill.flush()) {
        }
        fill.close();

        playDrill(95'000ms);
        QTRY_VERIFY_WITH_TIMEOUT(text("message").contains("No space left on device"), Patience);
        QCOMPARE(session->waitingCount(), 0); // in no file
        QCOMPARE(QDir(folder).entryList({"*-*-*-*-*.json"}).size(), 0);

        QString asked;
        QTimer answer;
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != "unkeptDrills")
                return;
            if (!asked.isEmpty()) { // asked again: the room was not enough
                box->button(QMessageBox::Discard)->click();
                return;
            }
            asked = box->text();
            if (roomMade)
                QFile::remove(disk.path() + "/fill");
            box->button(roomMade ? QMessageBox::Retry : QMessageBox::Discard)->click();
        });
        answer.start();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        answer.stop();

        QVERIFY2(asked.contains("九九・やさしい 1:35.0"), qPrintable(asked));
        QVERIFY2(asked.contains("No space left on device"), qPrintable(asked));
        if (roomMade) { // kept in the outbox before the quit went on, and sent
            QTRY_COMPARE_WITH_TIMEOUT(ClassStore(database).drillCount(std::nullopt), 1, Patience);
        } else {
            QCOMPARE(QDir(folder).entryList({"*-*-*-*-*.json"}).size(), 0);
            QCOMPARE(ClassStore(database).drillCount(std::nullopt), 0);
        }
    }
};

QTEST_MAIN(TestClassRecordWindow)
#include "test_class_record_window.moc"
