// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window on a class's database (bench/class_teacher_read.sh fills it), offscreen:
// drills filed one after another by another connection, each timed from its filing until the
// table shows it (through the server's notice and the window's read); and the longest the
// window's thread went without handling a 1 ms timer meanwhile, and while its reads wait for a
// server that takes the connection and never answers. Prints
// "notice p50 p99 longest-block silent-longest-block", in ms.
//   bench_class_teacher_notice CONNECTION DRILLS

#include "class_window/server_class_window.h"
#include "class_store/class_store.h"
#include "records/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
        std::fputs("usage: bench_class_teacher_notice CONNECTION DRILLS\n", stderr);
        return 2;
    }
    const QString connection = arguments[1];
    const int drills = std::max(1, arguments[2].toInt());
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
    return 0;
}
