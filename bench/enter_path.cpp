// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Enter key in the real drill window, on the offscreen platform: whole drills typed through
// key events, each Enter timed from the key event until the verdict is on screen.
//
// Two times per Enter: until QTest::keyClick returns (the handler has judged the answer and set
// the texts and colours), and until the event loop has also repainted the window. The second
// one is the verdict shown; the status line must have been painted within it. Besides the wall
// clock, the thread's CPU time until shown is kept: on a busy machine the wall clock's worst
// case is another process's turn, the CPU time is ours alone.
// Every seventh cell is first answered wrong, so the "ちがいます" path is timed as well. The
// Enter that ends a drill also loads the reward picture and starts the reward sound; it is
// reported apart. bench/run.sh plays the sound to a private PulseAudio server, as on a desktop;
// without SDL_AUDIODRIVER set this program uses SDL's silent dummy output.
//
// For the Enter that ends a drill, also the time until the status line's paint begins: the
// verdict on the screen, before whatever else the event loop then runs (the record window files
// the drill just after it).
// The same drills are then played with the record window following the drill window (a child
// chosen, a target set, the running time shown): its timer and its handlers of the start and the
// end must not slow the Enter key; they are reported apart, as "record window open".
//
// Usage: bench_enter [DRILLS]   (default 6: every operation and level once)

#include "bench/summary_rows.h"
#include "record_window/record_window.h"
#include "records/clock.h"
#include "family_store/record_store.h"
#include "tests/support/drill_window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Counts the paint events of one widget, and notes when the first after a start was done.
class PaintCounter : public QObject {
public:
    int paints = 0;
    const QElapsedTimer *clock = nullptr;
    qint64 firstPaintNs = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (clock && firstPaintNs < 0)
                firstPaintNs = clock->nsecsElapsed(); // the paint begins: the verdict's texts are set
        }
        return false;
    }
};

struct Times {
    std::vector<double> handlerMs, shownMs, shownCpuMs, paintedMs;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

[[noreturn]] void fail(const char *what, int k)
{
    std::fprintf(stderr, "bench_enter: cell %d: %s\n", k, what);
    std::exit(1);
}

class EnterBench {
public:
    explicit EnterBench(DrillWindowFixture &window) : m_window(window)
    {
        m_window.form->edit(StatusBox)->installEventFilter(&m_statusPaints);
    }

    void playDrill(int operation, int level)
    {
        ++m_drill;
        m_window.choose(operation, level);
        m_window.start();
        QCoreApplication::processEvents();
        for (int k = 1; k <= 100; ++k) {
            if (m_window.focused() != m_window.cell(k))
                fail("the focus is not in the cell", k);
            if (k % 7 == 0)
                enter(k, m_window.answer(k) + 1, "ちがいます");
            enter(k, m_window.answer(k), k < 100 ? "せいかい" : "おしまい");
        }
    }

    Times ordinary, last;

private:
    // Types the value into cell k untimed, then times its Enter.
    void enter(int k, int value, const char *verdict)
    {
        QLineEdit *box = m_window.cell(k);
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        QCoreApplication::processEvents(); // the typed text is painted before the clock starts
        const int paintsBefore = m_statusPaints.paints;

        const double cpuStart = threadCpuMs();
        QElapsedTimer clock;
        m_statusPaints.clock = &clock;
        m_statusPaints.firstPaintNs = -1;
        clock.start();
        QTest::keyClick(box, Qt::Key_Return);
        const qint64 handled = clock.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 shown = clock.nsecsElapsed();
        const double cpuShown = threadCpuMs() - cpuStart;

        if (m_window.status() != QString::fromUtf8(verdict))
            fail("the verdict is not the expected one", k);
        if (m_statusPaints.paints == paintsBefore)
            fail("the status line was not repainted", k);
        Times &times = k == 100 ? last : ordinary;
        times.handlerMs.push_back(handled / 1e6);
        times.shownMs.push_back(shown / 1e6);
        times.shownCpuMs.push_back(cpuShown);
        times.paintedMs.push_back(m_statusPaints.firstPaintNs / 1e6);
        m_statusPaints.clock = nullptr;
        if (k == 100)
            std::printf("drill %d ends: %.3f ms (CPU %.3f ms)\n", m_drill, shown / 1e6, cpuShown);
        if (shown / 1e6 > m_slowestMs) {
            m_slowestMs = shown / 1e6;
            std::printf("slowest so far: drill %d, cell %d, %.3f ms (CPU %.3f ms)\n", m_drill, k, m_slowestMs, cpuShown);
        }
    }

    DrillWindowFixture &m_window;
    PaintCounter m_statusPaints;
    int m_drill = 0;
    double m_slowestMs = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy"); // the reward sound is started, silently
    const int drills = argc > 1 ? std::atoi(argv[1]) : 6;
    QApplication application(argc, argv);

    DrillWindowFixture window; // the window in a folder with our media files
    if (!QTest::qWaitForWindowExposed(window.form.get()))
        return 1;
    const auto report = [](const EnterBench &bench, const std::string &suffix) {
        printRow("enter", "cells 1-99, until handled" + suffix, bench.ordinary.handlerMs);
        printRow("enter", "cells 1-99, until shown" + suffix, bench.ordinary.shownMs);
        printRow("enter", "cells 1-99, CPU time until shown" + suffix, bench.ordinary.shownCpuMs);
        printRow("enter", "cell 100 (ends the drill), until handled" + suffix, bench.last.handlerMs);
        printRow("enter", "cell 100 (ends the drill), until shown" + suffix, bench.last.shownMs);
        printRow("enter", "cell 100 (ends the drill), CPU time until shown" + suffix, bench.last.shownCpuMs);
        printRow("enter", "cell 100 (ends the drill), until the status line is painted" + suffix, bench.last.paintedMs);
    };
    {
        EnterBench bench(window);
        for (int d = 0; d < drills; ++d)
            bench.playDrill(d % 3, d / 3 % 2);
        report(bench, "");
    }

    // The record window beside it, a child chosen with a target in every mode, in a scratch file.
    QTemporaryDir data;
    const QString storePath = data.filePath("records.sqlite");
    {
        records::RecordStore store(storePath);
        const qint64 child = store.addChild(QStringLiteral("はなこ"));
        for (int mode = 0; mode < 6; ++mode)
            store.setModeSetting(child, mode / 2, mode % 2, {90'000, std::nullopt});
    }
    records::SystemClock clock;
    RecordWindow recordWindow(clock, storePath);
    recordWindow.follow(*window.link);
    recordWindow.placeBeside(*window.form);
    recordWindow.show();
    if (!QTest::qWaitForWindowExposed(&recordWindow))
        return 1;
    window.form->activateWindow();
    EnterBench withRecords(window);
    for (int d = 0; d < drills; ++d)
        withRecords.playDrill(d % 3, d / 3 % 2);
    report(withRecords, ", record window open");
    return 0;
}
