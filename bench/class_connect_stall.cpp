// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The drill window while its record window's class server never answers (a socket that takes the
// connection and says nothing): a whole drill played through key events, offscreen, each Enter
// timed, and the longest the window's thread went without handling a 1 ms timer; the same with
// the family's record file, for comparison. Prints ROW lines for the table (summary_rows.h).

#include "bench/summary_rows.h"
#include "record_window/record_window.h"
#include "class_link/class_session.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/shown_answer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Figures {
    std::vector<double> enterMs;
    double longestGapMs = 0;
};

Figures playOneDrill(DrillWindowFixture &w)
{
    Figures figures;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        figures.longestGapMs = std::max(figures.longestGapMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    tick.start();
    w.choose(2, 0);
    w.start();
    for (int k = 1; k <= drill::CellCount; ++k) {
        QLineEdit *cell = w.form->edit(cellBox(k));
        QTest::keyClicks(cell, QString::number(shownAnswer(*w.form, k)));
        QElapsedTimer enter;
        enter.start();
        QTest::keyClick(cell, Qt::Key_Return);
        figures.enterMs.push_back(enter.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents(); // the timer's turn, as between a child's keys
    }
    return figures;
}

void report(const std::string &label, const Figures &figures)
{
    printRow("class", label + ": Enter", figures.enterMs);
    std::printf("ROW|class|%s: longest time without events|%.3f|%.3f|1\n", label.c_str(), figures.longestGapMs,
                figures.longestGapMs);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ManualClock clock;
    QTemporaryDir folder;

    {
        DrillWindowFixture w;
        RecordWindow family(clock, folder.filePath("records.sqlite"));
        family.follow(*w.link);
        family.show();
        auto *edit = family.findChild<QLineEdit *>("newName");
        edit->setText("はなこ");
        QTest::keyClick(edit, Qt::Key_Return);
        report("family file", playOneDrill(w));
    }
    {
        QTcpServer silent;
        silent.listen(QHostAddress::LocalHost);
        DrillWindowFixture w;
        // The names as a run before left them in the outbox, so that the drill is filed.
        QDir().mkpath(folder.filePath("outbox/names"));
        QFile names(folder.filePath("outbox/names/children.json"));
        names.open(QIODevice::WriteOnly);
        names.write(R"({"children":[{"id":"1","name":"はなこ"}],"canChangeChildren":false})");
        names.close();
        auto *session = new records::ClassSession(
            QStringLiteral("host=127.0.0.1 port=%1 user=p dbname=p connect_timeout=60").arg(silent.serverPort()),
            folder.filePath("outbox"));
        RecordWindow classWindow(clock, session);
        classWindow.follow(*w.link);
        classWindow.show();
        report("class server that never answers", playOneDrill(w));
        std::printf("drills waiting in the outbox: %d; server read: %s\n", session->waitingCount(),
                    session->hasRead() ? "yes" : "no");
    }
    return 0;
}
