// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/record_window.h"

#include "record_access/background_job.h"
#include "record_window/child_deletion.h"
#include "record_window/child_picker.h"
#include "record_access/csv_saving.h"
#include "record_window/figure_tabs.h"
#include "record_window/mode_settings.h"
#include "record_window/paper_drill_dialog.h"
#include "record_window/record_buttons.h"
#include "record_window/unowned_drill_bar.h"
#include "record_window/window_label.h"
#include "records/paper_drill.h"
#include "widgets/beside_placement.h"
#include "widgets/error_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using records::Store;

namespace {

// Posted by drillFinished, to file the drill once the drill window has painted.
const QEvent::Type RecordFinishedEvent = QEvent::Type(QEvent::registerEventType());
// A drill the window cannot write waits on disk and is tried again every RetryMs.
constexpr int RetryMs = 2000;
// The window's sizes are at 100 % (96 logical dpi).
const QSize PreferredSize{400, 479};
const QSize SmallestSize{300, 300};

// A reader meets the record window as a window with its title, as it meets the drill window;
// Qt would make a plain widget a filler.
QAccessibleInterface *recordWindowAccessible(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<RecordWindow *>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

RecordWindow::RecordWindow(const records::Clock &clock, const QString &storePath, QWidget *parent,
                           records::StatfsFunction statfsFunction)
    : QWidget(parent, Qt::Window), m_clock(clock), m_book(clock), m_access(storePath, statfsFunction)
{
    start();
}

RecordWindow::RecordWindow(const records::Clock &clock, records::ClassSession *session, QWidget *parent)
    : QWidget(parent, Qt::Window), m_clock(clock), m_book(clock),
      m_access(session),
      m_class(session)
{
    session->setParent(this);
    start();
    m_picker->setPlaceholderText(QStringLiteral("なまえを えらぶ")); // shown while nobody is chosen here
    // The name list is filled anew only when the names changed, so that an open list stays open.
    connect(session, &records::ClassSession::childrenChanged, this, [this] {
        runHandler(this, [this] { reloadNames(m_class->lastUsedChild()); });
    });
    connect(session, &records::ClassSession::changed, this, [this] {
        runHandler(this, [this] {
            showClassState();
            m_settings->forgetChanged(*m_class);
            refresh();
        });
    });
    connect(session, &records::ClassSession::connectionChanged, this, [this] { runHandler(this, [this] { showClassState(); }); });
    connect(session, &records::ClassSession::startRequested, this,
            [this](int operation, int level, std::optional<std::uint32_t> sheet) {
                runHandler(this, [&] { teacherStarted(operation, level, sheet); });
            });
    showClassState();
}

void RecordWindow::start()
{
    QAccessible::installFactory(recordWindowAccessible); // once, however many windows
    setObjectName(QStringLiteral("RecordWindow"));
    setWindowTitle(QStringLiteral("きろく"));
    buildControls();
    m_retry = new QTimer(this);
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] { runHandler(this, [this] { retryWaiting(); }); });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { runHandler(this, [this] { m_access.lastTryAtQuit(m_book, this); }); });
    connect(&m_access, &StoreAccess::said, this, &RecordWindow::showMessage);
    connect(&m_access, &StoreAccess::opened, this, [this] {
        if (!m_book.hasWaiting())
            m_message->hide();
    });
    // Drills an earlier run could not write; in a class only where the outbox is ours alone.
    if (!m_class || m_class->outboxProblem().isEmpty())
        m_book.keepOnDisk(records::PendingDrills(m_access.pendingPath()));
    std::optional<qint64> last;
    m_access.use([&](Store &store) { last = store.lastUsedChild(); });
    m_picker->reload(last);
    if (m_book.hasWaiting())
        saveFinished();
    m_running->showRunningTime();
    refresh();
}

void RecordWindow::retryWaiting()
{
    if (!m_book.hasWaiting())
        return;
    saveFinished();
    refresh();
}

RecordWindow::~RecordWindow()
{
    // Closing the window takes the focus from a field, which then says its editing has finished:
    // by then this window's own parts are gone.
    for (QObject *part : std::initializer_list<QObject *>{m_picker, m_settings})
        disconnect(part, nullptr, this, nullptr);
}

void RecordWindow::buildControls()
{
    auto *column = new QVBoxLayout(this);
    m_picker = new ChildPicker(m_access, this);
    column->addWidget(m_picker);
    m_running = new RunningTime(m_book, this);
    column->addWidget(m_running);

    m_settings = new ModeSettings(m_access, *m_running, this);
    column->addWidget(m_settings);

    m_tabs = new FigureTabs(m_access, m_book, this);
    column->addWidget(m_tabs, 1);
    m_unowned = new UnownedDrillBar(this);
    column->addWidget(m_unowned);

    m_message = windowLabel(this, "message");
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse); // the file's name can be copied
    m_message->hide();
    column->addWidget(m_message);

    m_buttons = new RecordButtons(this);
    column->addWidget(m_buttons);
    m_placement = new BesidePlacement(*this, PreferredSize, SmallestSize);
    m_csv = new CsvSaving(*this, m_access);
    m_deletion = new ChildDeletion(*this, m_access, m_book, *m_picker);

    // Every entry from Qt into our code goes through runHandler.
    const auto handle = [this](void (RecordWindow::*member)()) {
        return [this, member] { runHandler(this, [&] { (this->*member)(); }); };
    };
    connect(m_picker, &ChildPicker::said, this, &RecordWindow::showMessage);
    connect(m_picker, &ChildPicker::added, this, handle(&RecordWindow::refresh));
    connect(m_picker, &ChildPicker::chosen, this, handle(&RecordWindow::childChosen));
    connect(m_buttons, &RecordButtons::exportClicked, this, handle(&RecordWindow::exportCsv));
    connect(m_buttons, &RecordButtons::exportEveryoneClicked, this, handle(&RecordWindow::exportEveryonesCsv));
    connect(m_buttons, &RecordButtons::deleteClicked, this, handle(&RecordWindow::deleteChild));
    connect(m_buttons, &RecordButtons::printClicked, this, [this] { emit printRequested(m_operation, m_level); });
    connect(m_buttons, &RecordButtons::paperClicked, this, handle(&RecordWindow::enterPaperDrill));
    connect(m_unowned, &UnownedDrillBar::giveRequested, this, handle(&RecordWindow::giveUnowned));
    connect(m_unowned, &UnownedDrillBar::dropRequested, this, handle(&RecordWindow::dropUnowned));
    connect(m_running, &RunningTime::hideTimeClicked, this,
            [this] { runHandler(this, [this] { m_settings->keepHideTime(chosenChild()); }); });
    connect(m_settings, &ModeSettings::targetEdited, this,
            [this] { runHandler(this, [this] { m_settings->keepTarget(chosenChild(), m_operation, m_level); }); });
    connect(m_settings, &ModeSettings::sheetEdited, this,
            [this] { runHandler(this, [this] { m_settings->keepSheet(chosenChild(), m_operation, m_level); }); });
    connect(m_settings, &ModeSettings::said, this, &RecordWindow::showMessage);
    connect(m_settings, &ModeSettings::kept, m_message, &QWidget::hide);
    connect(m_settings, &ModeSettings::sheetChosen, this, &RecordWindow::useSheet);
    connect(m_deletion, &ChildDeletion::erased, m_running, &RunningTime::hideCelebration);
    connect(m_deletion, &ChildDeletion::jobEnding, this, &RecordWindow::jobEnded);
    connect(m_deletion, &ChildDeletion::said, this, &RecordWindow::showMessage);
    connect(m_deletion, &ChildDeletion::ended, this, &RecordWindow::refresh);
    connect(m_csv, &CsvSaving::said, this, [this](const QString &text, bool problem) {
        showMessage(text, problem);
        refresh();
    });
    connect(m_csv, &CsvSaving::jobFinished, this, [this](const QString &text, bool problem) {
        jobEnded();
        showMessage(text, problem);
        refresh();
    });
}

void RecordWindow::follow(DrillWindowLink &drillWindow)
{
    m_drillWindow = &drillWindow;
    m_startSheet = drillWindow.sheet(); // --seed S: what an empty きょうの シート means
    m_operation = drillWindow.chosenOperation();
    m_level = drillWindow.chosenLevel();
    m_settings->forget();
    drillWindow.listen(*this, *this);
    refresh();
}

void RecordWindow::placeBeside(QWidget &drillWindow) { m_placement->placeBeside(drillWindow); }

// A file that could not be opened at the start is tried again when the window is next used, and
// the names it holds come back.
bool RecordWindow::event(QEvent *event)
{
    if (event->type() == RecordFinishedEvent) {
        runHandler(this, [this] {
            while (!m_toRecord.isEmpty()) {
                const FinishedDrill finished = m_toRecord.takeFirst();
                recordFinished(finished.child, finished.drill);
            }
        });
        return true;
    }
    if (event->type() == QEvent::WindowActivate && m_access.closed() && !m_access.lent())
        runHandler(this, [this] {
            std::optional<qint64> last;
            if (m_access.use([&](Store &store) { last = store.lastUsedChild(); })) {
                reloadNames(last);
                refresh();
            }
        });
    return QWidget::event(event);
}

// Events from the drill window

void RecordWindow::drillStarted()
{
    // The drill is the child's chosen now, whoever is chosen when it ends.
    m_book.drillStarted(chosenChild(), m_drillWindow ? std::optional(m_drillWindow->drillSeed()) : std::nullopt);
    if (m_class)
        m_class->setPlaying(chosenChild()); // for the teacher's window
    m_running->drillStarted();
    showPlayer();
}

void RecordWindow::drillFinished(const drill::DrillState &state)
{
    const std::optional<qint64> child = m_book.player();
    const std::optional<records::DrillResult> result = m_book.drillFinished(state);
    if (!result)
        return;
    if (m_class)
        m_class->setPlaying(std::nullopt);
    m_running->drillFinished(result->durationMs);
    // Filed and shown just after the drill window has painted its verdict: the file's sync and
    // the figures' redraw stay off the child's last Enter. The drill waits in the book meanwhile.
    // Low priority, as Qt posts the paint: after it.
    m_toRecord.append({child, *result});
    QCoreApplication::postEvent(this, new QEvent(RecordFinishedEvent), Qt::LowEventPriority);
}

void RecordWindow::recordFinished(std::optional<qint64> child, const records::DrillResult &result)
{
    if (!child) {
        showMessage(QStringLiteral("なまえを えらんでから はじめると、きろくが のこります。"), true);
        refresh();
        return;
    }
    std::optional<records::ModeSummary> before;
    std::optional<qint64> target;
    m_access.use([&](Store &store) {
        before = store.summary(*child, result.operation, result.level);
        target = store.modeSetting(*child, result.operation, result.level).targetMs;
    });
    saveFinished();
    if (before)
        m_running->celebrate(records::finishText(result, *before, target),
                             before->count > 0 ? std::min(result.durationMs, *before->bestMs) : result.durationMs);
    refresh();
}

void RecordWindow::choicesChanged(int operation, int level)
{
    m_operation = operation;
    m_level = level;
    m_running->hideCelebration();
    refresh();
}

void RecordWindow::saveFinished()
{
    bool setAside = false;
    const bool saved = m_access.use([&](Store &store) {
        setAside = StoreAccess::fileWaiting(m_book, store);
    });
    if (setAside) {
        showMessage(QStringLiteral("この ドリルの なまえは けされました。きろくには のこりません。"), true);
        m_picker->reload(std::nullopt); // the names as the file has them now
    } else if (saved && !m_class)
        m_message->hide();
    if (m_book.hasWaiting())
        m_retry->start();
    else
        m_retry->stop();
}

void RecordWindow::showClassState()
{
    // A pupil's login may not change the names: the controls go, and a note says why.
    const bool teacher = m_class->canChangeChildren();
    m_picker->setCanAddNames(teacher);
    m_buttons->setDeleteShown(teacher);
    // One short line for the child; the server's own words went to standard error.
    if (!m_class->reachable())
        showMessage(QStringLiteral("%1。ドリルは あとで おくります。")
                        .arg(m_class->problemSummary()),
                    true);
    else if (!m_book.hasWaiting())
        m_message->hide();
}

void RecordWindow::teacherStarted(int operation, int level, std::optional<std::uint32_t> sheet)
{
    if (!m_drillWindow)
        return;
    // Not taken from the child mid-drill, nor timed while a dialog keeps the child from typing;
    // the mode is said, for the next start. A grid under way for longer than any drill takes was
    // left, not being done (paper drills are refused beyond the same hour): it gives way.
    const bool midDrill = m_book.running() && m_book.runningMs().value_or(0) < records::LongestPaperDrillMs;
    if (midDrill || QApplication::activeModalWidget()) {
        showMessage(QStringLiteral("せんせいが %1・%2 を スタートしました")
                        .arg(records::operationName(operation), records::levelName(level)),
                    false);
        return;
    }
    // Through the drill window's own start: the choices, the drill and its timing as a click makes them.
    m_drillWindow->startDrill(operation, level, sheet);
}

void RecordWindow::showMessage(const QString &text, bool problem)
{
    m_message->setStyleSheet(problem ? QStringLiteral("color: #b40000") : QStringLiteral("color: #006400"));
    m_message->setText(text);
    m_message->show();
}

// The children

std::optional<qint64> RecordWindow::chosenChild() const { return m_picker->chosenChild(); }

void RecordWindow::reloadNames(std::optional<qint64> choose)
{
    const std::optional<qint64> shown = chosenChild();
    m_picker->reload(choose);
    // The child shown was deleted on another computer: the last drill's praise goes with them.
    if (chosenChild() != shown)
        m_running->hideCelebration();
}

void RecordWindow::childChosen()
{
    if (const std::optional<qint64> child = chosenChild())
        m_access.use([&](Store &store) { store.setLastUsedChild(*child); });
    if (m_book.hasWaiting())
        saveFinished();
    m_running->hideCelebration();
    refresh();
}

void RecordWindow::deleteChild()
{
    const std::optional<qint64> child = chosenChild();
    if (!child || m_access.busy() || !m_buttons->confirmDeletion(m_picker->shownName(m_picker->chosenName())))
        return;
    if (BackgroundJob *job = m_deletion->erase(*child))
        startJob(job);
    else
        refresh();
}

void RecordWindow::startJob(BackgroundJob *job)
{
    if (m_access.startJob(job))
        refresh(); // the buttons that would start another
}

void RecordWindow::jobEnded()
{
    if (!m_access.endJob())
        return;
    m_settings->forget(); // not read while the job had the file
    m_access.store();
    if (m_book.hasWaiting())
        saveFinished();
}

void RecordWindow::exportCsv()
{
    const std::optional<qint64> child = chosenChild();
    if (!child)
        return;
    if (BackgroundJob *job = m_csv->save(QStringLiteral("%1-きろく.csv").arg(m_picker->chosenName()), child))
        startJob(job);
}

void RecordWindow::exportEveryonesCsv()
{
    if (BackgroundJob *job = m_csv->save(QStringLiteral("みんなの-きろく.csv"), std::nullopt))
        startJob(job);
}

// What is shown

void RecordWindow::refresh()
{
    const std::optional<qint64> child = chosenChild();
    const bool lent = m_access.lent();
    m_buttons->enableFor(child.has_value(), m_picker->count() > 0, m_access.busy(), lent);
    m_picker->setNamesEnabled(!lent);
    m_running->setHideTimeEnabled(!lent);
    m_settings->setFieldsEnabled(!lent);
    m_unowned->setEnabled(!lent);
    if (!lent)
        m_settings->load(child, m_operation, m_level);
    showPlayer();

    const std::optional<records::DrillResult> last = m_tabs->showFigures(child, m_operation, m_level);
    m_lastSeed = last ? last->seed : std::nullopt;
    m_buttons->showSheet(m_lastSeed);
    // In a class nobody is offered for a drill with no name: the child picks one, or the drill
    // would be another's.
    const QList<records::DrillResult> &unowned = m_book.unowned();
    m_unowned->showDrill(unowned.isEmpty() ? std::nullopt : std::optional(unowned.front()), m_picker->list(),
                         m_picker->list().currentData(), m_class != nullptr);
}

// Who plays: during a drill the child it belongs to, else the chosen one.
void RecordWindow::showPlayer()
{
    const std::optional<qint64> player = m_book.running() ? m_book.player() : chosenChild();
    m_running->showPlayer(player ? std::optional(m_picker->nameOf(*player)) : std::nullopt);
}

void RecordWindow::useSheet(std::optional<std::uint32_t> sheet)
{
    if (m_drillWindow)
        m_drillWindow->useSheet(sheet ? sheet : m_startSheet);
}

std::optional<std::uint32_t> RecordWindow::sheetToPrint() const
{
    if (m_lastSeed)
        return m_lastSeed;
    const std::optional<std::uint32_t> today = m_settings->todaysSheet();
    return today ? today : m_startSheet;
}

// Drills not played on the screen, or played with no name

void RecordWindow::enterPaperDrill()
{
    const std::optional<qint64> child = chosenChild();
    if (!child)
        return;
    PaperDrillDialog dialog(m_clock, m_operation, m_level, m_settings->todaysSheet(), this);
    dialog.setWindowTitle(QStringLiteral("%1 さんの かみの ドリル").arg(m_picker->shownName(m_picker->chosenName())));
    if (dialog.exec() != QDialog::Accepted || !dialog.drill())
        return;
    m_book.fileLater(*child, *dialog.drill());
    saveFinished();
    refresh();
}

void RecordWindow::giveUnowned()
{
    const std::optional<qint64> child = m_unowned->chosenChild();
    if (!child || m_book.unowned().isEmpty())
        return;
    m_book.giveUnowned(*child);
    saveFinished();
    m_message->hide();
    refresh();
}

void RecordWindow::dropUnowned()
{
    m_book.dropUnowned();
    refresh();
}
