// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window with its class read on another thread: while a read waits (for a class
// held back here, or for a server that takes the connection and never answers), the window's
// thread goes on, the table keeps what it showed, and a read overtaken by a newer one is not
// shown.

#include "class_records/class_operations.h"
#include "class_window/class_window.h"
#include "class_window/server_class_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_class_data.h"

#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QTcpServer>

#include <atomic>

using namespace class_records;

namespace {

constexpr int Tokyo = 9 * 3600;

ClassDrill drillOn(QDate day)
{
    ClassDrill drill;
    drill.pupilNumber = 1;
    drill.result.finishedAt = QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, Tokyo);
    drill.result.durationMs = 50000;
    drill.result.score = 100;
    return drill;
}

// The class in memory, read through a gate: while the gate is shut, each read of the drills
// waits until let through, on the operations' thread.
class GatedClassData : public ClassData {
public:
    GatedClassData(MemoryClassData &data, std::atomic<bool> &shut, QSemaphore &waiting, QSemaphore &letThrough)
        : m_data(data), m_shut(shut), m_waiting(waiting), m_letThrough(letThrough)
    {
    }
    QList<Pupil> roster() override { return m_data.roster(); }
    QSet<int> playingNow() override { return m_data.playingNow(); }
    QList<ClassDrill> drills(QDate first, QDate last) override
    {
        if (m_shut) {
            m_waiting.release();
            m_letThrough.acquire();
        }
        return m_data.drills(first, last);
    }
    records::RosterPlan importRoster(const QList<Pupil> &pupils, bool renames,
                                     const std::optional<records::RosterPlan> &shown) override
    {
        return m_data.importRoster(pupils, renames, shown);
    }
    void startForEveryone(Mode mode, std::optional<quint32> sheet) override { m_data.startForEveryone(mode, sheet); }

private:
    MemoryClassData &m_data;
    std::atomic<bool> &m_shut;
    QSemaphore &m_waiting;
    QSemaphore &m_letThrough;
};

} // namespace

class TestClassOperations : public QObject {
    Q_OBJECT

    QString drillsShown() const { return m_window->findChild<QTableWidget *>()->item(0, ClassWindow::DrillsColumn)->text(); }
    QString weekShown() const { return m_window->findChild<QLabel *>(QStringLiteral("week"))->text(); }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Tokyo");
        ::tzset();
    }

    void init()
    {
        m_shut = false;
        m_data.pupils = {{1, QStringLiteral("あおい")}};
        // Two drills in the week shown, one in the week after.
        m_data.allDrills = {drillOn(QDate(2026, 6, 9)), drillOn(QDate(2026, 6, 10)), drillOn(QDate(2026, 6, 16))};
        m_data.reads = 0;
        m_data.unreachable = false;
        m_operations = std::make_unique<ThreadedClassOperations>(
            [this] { return std::make_unique<GatedClassData>(m_data, m_shut, m_waiting, m_letThrough); });
        m_window = std::make_unique<ClassWindow>(*m_operations, m_clock);
        m_window->setFallbackReadInterval(3600 * 1000);
        m_window->show();
        QTRY_VERIFY(m_window->findChild<QTableWidget *>()->rowCount() == 1);
        QCOMPARE(drillsShown(), QStringLiteral("2"));
    }
    void cleanup()
    {
        m_shut = false;
        m_letThrough.release(8); // whatever still waits
        m_window.reset();
        m_operations.reset();
        m_waiting.acquire(m_waiting.available());
        m_letThrough.acquire(m_letThrough.available());
    }

    // The window's own timers go on and its buttons answer while the read waits; the table shows
    // the old figures until the read is let through.
    void aWaitingReadLeavesTheWindowAnswering()
    {
        m_shut = true;
        m_data.allDrills << drillOn(QDate(2026, 6, 11)); // the operations' thread waits at the gate, or has not begun
        m_window->classChanged();
        QTRY_COMPARE(m_waiting.available(), 1);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(ticks >= 3);
        QCOMPARE(m_waiting.available(), 1); // still waiting
        QVERIFY(m_window->readDue());
        QCOMPARE(drillsShown(), QStringLiteral("2"));

        m_shut = false;
        m_letThrough.release();
        QTRY_COMPARE(drillsShown(), QStringLiteral("3"));
        QVERIFY(!m_window->readDue());
    }

    // Of the reads asked while the first waits, the first's answer is not shown (the week has
    // changed since), those between are never run, and the last is shown.
    void aReadOvertakenIsDropped()
    {
        m_shut = true;
        m_window->classChanged();
        QTRY_COMPARE(m_waiting.available(), 1);
        const int readsBefore = m_data.reads;
        auto *next = m_window->findChild<QPushButton *>(QStringLiteral("nextWeek"));
        auto *previous = m_window->findChild<QPushButton *>(QStringLiteral("previousWeek"));
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(previous, Qt::LeftButton); // the week after the clock's: one drill
        QCOMPARE(weekShown(), QStringLiteral("6/15（月） 〜 6/21（日）"));

        m_data.allDrills << drillOn(QDate(2026, 6, 11)); // what the first would show: 3 drills
        m_waiting.acquire();
        m_letThrough.release(); // the first read answers; those between are skipped; the last waits
        QTRY_COMPARE(m_waiting.available(), 1);
        QCoreApplication::processEvents(); // the first's answer, if it were shown
        QCOMPARE(drillsShown(), QStringLiteral("2"));
        m_letThrough.release();
        QTRY_COMPARE(drillsShown(), QStringLiteral("1"));
        QTRY_VERIFY(!m_window->readDue());
        QCOMPARE(m_data.reads, readsBefore + 2);
    }

    // What the work throws on the operations' thread is the window's to tell.
    void aFailureOnTheOperationsThreadIsTold()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^pelmora: .*cannot be reached")));
        m_data.unreachable = true;
        m_window->classChanged();
        QTRY_VERIFY(m_window->messageIsProblem());
        QCOMPARE(drillsShown(), QStringLiteral("2"));
    }

    // An asker gone before the answer gets none.
    void noAnswerToAnAskerGone()
    {
        m_shut = true;
        bool answered = false;
        auto asker = std::make_unique<QObject>();
        m_operations->run([](ClassData &data) { data.drills(QDate(2026, 6, 8), QDate(2026, 6, 14)); }, asker.get(),
                          [&](std::exception_ptr) { answered = true; });
        QTRY_COMPARE(m_waiting.available(), 1);
        asker.reset();
        m_letThrough.release();
        bool after = false;
        m_operations->run([](ClassData &) {}, this, [&](std::exception_ptr) { after = true; });
        QTRY_VERIFY(after); // answered in the order run
        QVERIFY(!answered);
    }

    // A server that takes the connection and never answers holds the read on its own thread,
    // not the window's, which goes on drawing while it waits.
    void aSilentServerLeavesTheWindowAnswering()
    {
        m_window.reset();
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=pelmora user=teacher").arg(silent.serverPort());
        ServerClassWindow teacher(connection, m_clock);
        teacher.window().show();
        QTRY_VERIFY(silent.hasPendingConnections()); // a read or the listener waits for the server
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(teacher.window().readDue());
    }

private:
    MemoryClassData m_data;
    std::atomic<bool> m_shut{false};
    QSemaphore m_waiting;
    QSemaphore m_letThrough;
    ManualClock m_clock{QDateTime(QDate(2026, 6, 10), QTime(16, 0), Qt::OffsetFromUTC, Tokyo)};
    std::unique_ptr<ThreadedClassOperations> m_operations;
    std::unique_ptr<ClassWindow> m_window;
};

QTEST_MAIN(TestClassOperations)
#include "test_class_operations.moc"
