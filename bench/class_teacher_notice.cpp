// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window on a class's database (bench/class_teacher_read.sh fills it), offscreen:
// drills filed one after another by another connection, each timed from its filing until the
// table shows it (through the server's notice and the window's read); and the longest the
// window's thread went without handling a 1 ms timer meanwhile, and while its reads wait for a
// server that takes the connection and never answers; then while another session holds the
// drills locked (ACCESS EXCLUSIVE) for LOCK_MS, the window told of changes every 250 ms as the
// class's other notices would, then left quiet: its reads wait for their lock timeout, give up
// and are tried again, and the last one's failure is told. Prints, in ms:
//   "notice p50 p99 longest-block silent-longest-block"
//   "lock longest-block lock-timeouts-told recovered-after-release"
//   "memory peak-resident-kB" (the process's VmHWM at its end)
//   bench_class_teacher_notice CONNECTION DRILLS [LOCK_MS]

#include "class_window/server_class_window.h"
#include "class_store/class_store.h"
#include "records/clock.h"
#include "tests/support/peak_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The longest gap between two ticks of a 1 ms timer on this thread, while it runs.
class BlockWatch {
public:
    BlockWatch()
    {
        m_sinceTick.start();
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceTick.nsecsElapsed() / 1e6);
            m_sinceTick.restart();
        });
        m_tick.start();
    }
    double longestMs() const { return m_longestMs; }
    void skip() { m_sinceTick.restart(); } // what the bench itself did on this thread is not counted

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

// Runs the event loop until done() or the time is up; false if it is up.
template <typename Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.hasExpired(ms))
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done();
}

// The window's warnings that a read gave up on another session's lock (told once for each new
// failure: at least one when any did).
int lockWarnings = 0;
constexpr int ClassStoreLockWaitMs = records::ClassStore::EverydayLimits.lockMs;
QtMessageHandler passOn = nullptr;
void countLockWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("lock timeout")))
        ++lockWarnings;
    passOn(type, context, message);
}

double percentile(QList<double> ms, double p)
{
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? 0 : ms[std::min<qsizetype>(ms.size() - 1, qsizetype(p * double(ms.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: bench_class_teacher_notice CONNECTION DRILLS [LOCK_MS]\n", stderr);
        return 2;
    }
    const QString connection = arguments[1];
    const int drills = std::max(1, arguments[2].toInt());
    const int lockMs = arguments.size() > 3 ? std::max(0, arguments[3].toInt()) : 5000;
    passOn = qInstallMessageHandler(countLockWarnings);
    const records::SystemClock clock;

    double silentLongestMs = 0;
    {
        QTcpServer silent;
        silent.listen(QHostAddress::LocalHost);
        ServerClassWindow teacher(QStringLiteral("host=127.0.0.1 port=%1 dbname=x").arg(silent.serverPort()), clock);
        teacher.window().show();
        BlockWatch watch;
        waitFor([&] { return teacher.window().messageIsProblem(); }, 20000); // a read has waited and failed
        silentLongestMs = watch.longestMs();
    }

    records::ClassStore filer(connection);
    QList<qint64> children; // by 出席番号
    for (const records::Child &child : filer.children())
        if (child.number)
            children << child.id;
    ServerClassWindow teacher(connection, clock);
    teacher.window().setMode({2, 0});
    teacher.window().show();
    auto *table = teacher.window().findChild<QTableWidget *>(QStringLiteral("classTable"));
    if (!waitFor([&] { return teacher.listening() && !teacher.window().readDue() && table->rowCount() > 0; }, 60000)) {
        std::fputs("bench_class_teacher_notice: the table was never read\n", stderr);
        return 1;
    }
    const auto count = [&](int row) { return table->item(row, ClassWindow::DrillsColumn)->text().section(u'（', 0, 0).toInt(); };
    BlockWatch watch;
    QList<double> ms;
    for (int i = 0; i < drills; ++i) {
        const int row = int(i % children.size());
        const int before = count(row);
        QElapsedTimer sinceFiled;
        filer.addDrill(children[row], {QDateTime::currentDateTime(), 2, 0, 60000, 100, {}, std::nullopt, false});
        sinceFiled.start();
        watch.skip();
        if (!waitFor([&] { return count(row) > before; }, 30000)) {
            std::fputs("bench_class_teacher_notice: a drill never reached the table\n", stderr);
            return 1;
        }
        ms << sinceFiled.nsecsElapsed() / 1e6;
        waitFor([] { return false; }, 150); // the next drill after a pause, as pupils' drills come
    }
    std::printf("notice %.1f %.1f %.1f %.1f\n", percentile(ms, 0.5), percentile(ms, 0.99), watch.longestMs(),
                silentLongestMs);
    std::fflush(stdout);

    // Another session holds the drills locked; the window is told of changes meanwhile.
    QSqlDatabase lockerDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("locker"));
    records::ClassStore::useConnection(lockerDb, connection);
    QSqlQuery locker(lockerDb);
    if (!lockerDb.open() || !locker.exec(QStringLiteral("BEGIN"))
        || !locker.exec(QStringLiteral("LOCK TABLE drills IN ACCESS EXCLUSIVE MODE"))) {
        std::fprintf(stderr, "bench_class_teacher_notice: no lock: %s\n", qPrintable(lockerDb.lastError().text()));
        return 1;
    }
    // Notices while the lock is young; then none for longer than a read waits, so that the last
    // read's giving up is told rather than overtaken by a newer read.
    const int quietMs = ClassStoreLockWaitMs + 1500;
    BlockWatch lockWatch;
    teacher.window().classChanged();
    QTimer notices;
    QObject::connect(&notices, &QTimer::timeout, &teacher.window(), &ClassWindow::classChanged);
    notices.start(250);
    waitFor([] { return false; }, std::max(0, lockMs - quietMs));
    notices.stop();
    waitFor([] { return false; }, std::min(lockMs, quietMs));
    const bool told = teacher.window().messageIsProblem();
    locker.exec(QStringLiteral("COMMIT"));
    lockWatch.skip();
    QElapsedTimer sinceReleased;
    sinceReleased.start();
    teacher.window().classChanged();
    if (!waitFor([&] { return !teacher.window().readDue() && !teacher.window().messageIsProblem(); }, 30000)) {
        std::fputs("bench_class_teacher_notice: the window did not read the class again after the lock\n", stderr);
        return 1;
    }
    std::printf("lock %.1f %d %.1f\n", lockWatch.longestMs(), told ? lockWarnings : 0, sinceReleased.nsecsElapsed() / 1e6);
    std::printf("memory %lld\n", static_cast<long long>(peakMemoryKb()));
    return 0;
}
