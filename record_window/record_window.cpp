// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/record_window.h"

#include "record_window/background_job.h"
#include "record_window/paper_drill_dialog.h"
#include "record_window/time_chart.h"
#include "drill/mode_names.h"
#include "records/paper_drill.h"
#include "records/chart_data.h"
#include "records/csv_export.h"
#include "widgets/error_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using records::RecordStore;
using records::Store;
using records::StoreError;

namespace {

constexpr int MostMissedShown = 5;
// Posted by drillFinished, to file the drill once the drill window has painted.
const QEvent::Type RecordFinishedEvent = QEvent::Type(QEvent::registerEventType());
// The window waits no longer than this for a file another program has locked; a drill it cannot
// write then waits on disk and is tried again every RetryMs.
constexpr int WindowBusyTimeoutMs = 50;
constexpr int RetryMs = 2000;
constexpr int Gap = 8; // between the two windows
const QSize PreferredSize{400, 479};
const QString NoValue = QStringLiteral("—");

// The window's sizes are at 100 % (96 logical dpi). At 125 % and 150 % the desktop's scale
// reaches the window as its screen's logical dpi (see ScreenScaling::takeWholeDeviceRatios), by
// which they are scaled as the drill window scales itself; at 200 % and 300 % Qt doubles or
// triples them itself.
constexpr double DesignDpi = 96;
const QSize SmallestSize{300, 300};

QSize scaledTo(const QScreen &screen, QSize designSize)
{
    return (QSizeF(designSize) * (screen.logicalDotsPerInchY() / DesignDpi)).toSize();
}

// A label; a font of its own is given in points, so that it grows with the screen's logical dpi
// as the window's font does (16.5 points are 22 pixels at 100 %).
QLabel *label(QWidget *parent, const char *name, double pointSize = 0, bool bold = false)
{
    auto *result = new QLabel(parent);
    result->setObjectName(QLatin1String(name));
    QFont font = result->font();
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    result->setFont(font);
    return result;
}

// A reader meets the record window as a window with its title, as it meets the drill window;
// Qt would make a plain widget a filler.
QAccessibleInterface *recordWindowAccessible(const QString &, QObject *object)
{
    if (auto *window = qobject_cast<RecordWindow *>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

// Files the drill; false when its child was deleted meanwhile (in another window): a drill is never
// filed under someone else.
bool fileDrill(Store &store, qint64 child, const records::DrillResult &drill)
{
    try {
        store.addDrill(child, drill);
        return true;
    } catch (const StoreError &error) {
        if (error.kind() != StoreError::Kind::ChildGone)
            throw;
        return false;
    }
}

QString factsText(int operation, const QList<records::Fact> &facts)
{
    QStringList texts;
    for (const records::Fact &fact : facts)
        texts << records::factText(operation, fact);
    return texts.join(QStringLiteral("、 "));
}

} // namespace

// The file

Store *RecordWindow::store()
{
    if (m_class)
        return m_class;
    if (m_storeLent) {
        showMessage(QStringLiteral("きろくの ファイルを つかって います。おわるまで まってください。"), false);
        return nullptr;
    }
    if (!m_store) {
        try {
            m_store = std::make_unique<RecordStore>(m_storePath, WindowBusyTimeoutMs, m_statfs);
            if (const std::optional<QString> network = m_store->networkFileSystem())
                showMessage(QStringLiteral("きろくの ファイルは ネットワークの フォルダ (%1) に あります。"
                                           "いちどに ひとつの Pelmora だけが つかえます。").arg(*network), false);
            else if (!m_book.hasWaiting())
                m_message->hide();
        } catch (const StoreError &error) {
            showMessage(error.message(), true);
        }
    }
    return m_store.get();
}

template <typename Work>
bool RecordWindow::useStore(Work &&work)
{
    Store *opened = store();
    if (!opened)
        return false;
    try {
        work(*opened);
        return true;
    } catch (const StoreError &error) {
        showMessage(error.message(), true);
        // A file found broken or too new is let go; it is tried afresh at the next use.
        if (error.kind() == StoreError::Kind::Corrupt || error.kind() == StoreError::Kind::NewerSchema)
            m_store.reset();
        return false;
    }
}

RecordWindow::RecordWindow(const records::Clock &clock, const QString &storePath, QWidget *parent,
                           records::StatfsFunction statfsFunction)
    : QWidget(parent, Qt::Window), m_clock(clock), m_book(clock), m_storePath(storePath), m_statfs(statfsFunction)
{
    start();
}

RecordWindow::RecordWindow(const records::Clock &clock, records::ClassSession *session, QWidget *parent)
    : QWidget(parent, Qt::Window), m_clock(clock), m_book(clock),
      m_storePath(session->outboxFolder() + QStringLiteral("/records")),
      m_class(session)
{
    session->setParent(this);
    start();
    m_children->setPlaceholderText(QStringLiteral("なまえを えらぶ")); // shown while nobody is chosen here
    // The name list is filled anew only when the names changed, so that an open list stays open.
    connect(session, &records::ClassSession::childrenChanged, this, [this] {
        runHandler(this, [this] { reloadChildren(m_class->lastUsedChild()); });
    });
    connect(session, &records::ClassSession::changed, this, [this] {
        runHandler(this, [this] {
            showClassState();
            reloadChangedSettings();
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
    m_tick = new QTimer(this);
    m_tick->setInterval(RunningTimeIntervalMs);
    connect(m_tick, &QTimer::timeout, this, [this] { runHandler(this, [this] { showRunningTime(); }); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { runHandler(this, [this] { lastTryAtQuit(); }); });
    m_book.keepOnDisk(records::PendingDrills(m_storePath)); // drills an earlier run could not write
    std::optional<qint64> last;
    useStore([&](Store &store) { last = store.lastUsedChild(); });
    reloadChildren(last);
    if (m_book.hasWaiting())
        saveFinished();
    showRunningTime();
    refresh();
}

void RecordWindow::retryWaiting()
{
    if (!m_book.hasWaiting())
        return;
    saveFinished();
    refresh();
}

void RecordWindow::lastTryAtQuit()
{
    if (!m_book.hasWaiting() || m_class) // a class's drills wait in the outbox, on disk already
        return;
    // Once more, waiting as long as any writer would.
    m_store.reset();
    try {
        records::RecordStore store(m_storePath, records::RecordStore::DefaultBusyTimeoutMs, m_statfs);
        m_book.fileWaiting([&](qint64 child, const records::DrillResult &drill) { return fileDrill(store, child, drill); });
    } catch (const StoreError &) {
    }
    if (m_book.hasWaiting())
        QMessageBox::information(nullptr, windowTitle(),
                                 QStringLiteral("かきこめなかった ドリルが あります。つぎに きろくを ひらいた ときに かきこみます。\n%1")
                                     .arg(records::PendingDrills(m_storePath).path()));
}

RecordWindow::~RecordWindow()
{
    // Closing the window takes the focus from a field, which then says its editing has finished:
    // by then this window's own parts are gone.
    for (QLineEdit *field : {m_newName, m_sheet, m_targetEdit})
        disconnect(field, nullptr, this, nullptr);
}

void RecordWindow::buildControls()
{
    auto *column = new QVBoxLayout(this);

    auto *names = new QGridLayout;
    names->addWidget(new QLabel(QStringLiteral("なまえ"), this), 0, 0);
    m_children = new QComboBox(this);
    m_children->setObjectName(QStringLiteral("children"));
    // A long name from an older file must not widen the window: the box keeps its own width.
    m_children->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_children->setMinimumContentsLength(12);
    names->addWidget(m_children, 0, 1, 1, 2);
    m_newName = new QLineEdit(this);
    m_newName->setObjectName(QStringLiteral("newName"));
    m_newName->setPlaceholderText(QStringLiteral("あたらしい なまえ"));
    m_newName->setMaxLength(MaxNameLength);
    names->addWidget(m_newName, 1, 1);
    m_addChild = new QPushButton(QStringLiteral("ついか"), this);
    m_addChild->setObjectName(QStringLiteral("addChild"));
    names->addWidget(m_addChild, 1, 2);
    m_namesNote = new QLabel(QStringLiteral("なまえは せんせいが ふやします"), this);
    m_namesNote->setObjectName(QStringLiteral("namesNote"));
    m_namesNote->hide();
    names->addWidget(m_namesNote, 1, 1, 1, 2);
    names->setColumnStretch(1, 1);
    column->addLayout(names);

    // Who plays, and the time running as the child plays, large enough to be read from the grid.
    auto *playing = new QGridLayout;
    m_player = label(this, "player", 16.5, true);
    m_player->setMinimumWidth(0);
    m_player->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    playing->addWidget(m_player, 0, 0);
    m_runningTime = label(this, "runningTime", 22.5, true);
    m_runningTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playing->addWidget(m_runningTime, 0, 1, 1, 2);
    m_hideTime = new QCheckBox(QStringLiteral("タイムを かくす"), this);
    m_hideTime->setObjectName(QStringLiteral("hideTime"));
    playing->addWidget(m_hideTime, 1, 0);
    m_target = label(this, "target");
    m_target->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playing->addWidget(m_target, 1, 1);
    m_finalBest = label(this, "finalBest", 0, true);
    m_finalBest->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playing->addWidget(m_finalBest, 1, 2);
    playing->setColumnStretch(0, 1);
    column->addLayout(playing);

    m_celebration = label(this, "celebration", 19.5, true);
    m_celebration->setStyleSheet(QStringLiteral("color: #e63c1e"));
    m_celebration->setAlignment(Qt::AlignCenter);
    // Its room is kept while it is hidden, so that the window does not grow at the end of a drill.
    QSizePolicy keepRoom = m_celebration->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_celebration->setSizePolicy(keepRoom);
    m_celebration->hide();
    column->addWidget(m_celebration);

    auto *settings = new QHBoxLayout;
    const auto addField = [&](const char *name, const QString &caption, const QString &placeholder, int maxLength) {
        settings->addWidget(new QLabel(caption, this));
        auto *field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setPlaceholderText(placeholder);
        field->setMaxLength(maxLength);
        settings->addWidget(field, 1);
        return field;
    };
    m_sheet = addField("sheet", QStringLiteral("きょうの シート"), QStringLiteral("ばんごう"), 10);
    m_targetEdit = addField("targetEdit", QStringLiteral("めあて"), QStringLiteral("1:30"), 7);
    column->addLayout(settings);

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto *modePage = new QWidget(tabs);
    auto *modeColumn = new QVBoxLayout(modePage);
    modeColumn->setContentsMargins(4, 4, 4, 4);
    m_mode = label(modePage, "mode", 0, true);
    modeColumn->addWidget(m_mode);
    auto *figures = new QGridLayout;
    const auto addFigure = [&](int row, const QString &caption, QLabel *value) {
        figures->addWidget(new QLabel(caption, modePage), row, 0);
        figures->addWidget(value, row, 1);
    };
    m_lastTime = label(modePage, "lastTime", 16.5, true);
    m_bestTime = label(modePage, "bestTime", 13.5, true);
    m_count = label(modePage, "drillCount");
    addFigure(0, QStringLiteral("さいごの タイム"), m_lastTime);
    addFigure(1, QStringLiteral("ベスト タイム"), m_bestTime);
    addFigure(2, QStringLiteral("ドリルの かいすう"), m_count);
    figures->setColumnStretch(1, 1);
    modeColumn->addLayout(figures);
    m_chart = new TimeChart(modePage);
    m_chart->setObjectName(QStringLiteral("chart"));
    modeColumn->addWidget(m_chart, 1);
    tabs->addTab(modePage, QStringLiteral("グラフ"));

    // A list with columns rather than a table: it has no row headers, which a screen reader would
    // find without a place on the screen.
    m_modes = new QTreeWidget(tabs);
    m_modes->setObjectName(QStringLiteral("modes"));
    m_modes->setColumnCount(4);
    m_modes->setHeaderLabels({QStringLiteral("しゅるい"), QStringLiteral("かいすう"), QStringLiteral("さいご"),
                              QStringLiteral("ベスト")});
    m_modes->setRootIsDecorated(false);
    m_modes->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_modes->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents); // the mode's name whole
    m_modes->header()->setSectionsMovable(false);
    m_modes->setWordWrap(false);
    m_modes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_modes->setSelectionMode(QAbstractItemView::NoSelection);
    m_modes->setFocusPolicy(Qt::NoFocus);
    tabs->addTab(m_modes, QStringLiteral("ぜんぶの しゅるい"));

    auto *missedPage = new QWidget(tabs);
    auto *missedColumn = new QVBoxLayout(missedPage);
    missedColumn->addWidget(new QLabel(QStringLiteral("さいごの ドリルで まちがえた もんだい"), missedPage));
    m_lastMissed = label(missedPage, "lastMissed");
    m_lastMissed->setWordWrap(true);
    missedColumn->addWidget(m_lastMissed);
    // Counted over the last 100 drills (RecordStore::mostMissed): what the child misses now.
    missedColumn->addWidget(new QLabel(QStringLiteral("さいきん よく まちがえる もんだい"), missedPage));
    m_mostMissed = label(missedPage, "mostMissed");
    m_mostMissed->setWordWrap(true);
    missedColumn->addWidget(m_mostMissed);
    missedColumn->addStretch(1);
    tabs->addTab(missedPage, QStringLiteral("まちがい"));
    column->addWidget(tabs, 1);

    // A drill played with no name chosen waits here until it is given to a child.
    m_unowned = new QWidget(this);
    m_unowned->setObjectName(QStringLiteral("unowned"));
    auto *unownedRow = new QGridLayout(m_unowned);
    unownedRow->setContentsMargins(0, 0, 0, 0);
    m_unownedDrill = label(m_unowned, "unownedDrill", 0, true);
    m_unownedDrill->setStyleSheet(QStringLiteral("color: #b40000"));
    unownedRow->addWidget(m_unownedDrill, 0, 0, 1, 3);
    m_unownedChild = new QComboBox(m_unowned);
    m_unownedChild->setObjectName(QStringLiteral("unownedChild"));
    m_unownedChild->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_unownedChild->setMinimumContentsLength(6);
    m_unownedChild->setPlaceholderText(QStringLiteral("なまえを えらぶ"));
    unownedRow->addWidget(m_unownedChild, 1, 0);
    unownedRow->setColumnStretch(0, 1);
    m_giveUnowned = new QPushButton(QStringLiteral("この こ"), m_unowned);
    m_giveUnowned->setObjectName(QStringLiteral("giveUnowned"));
    m_giveUnowned->setAutoDefault(false);
    unownedRow->addWidget(m_giveUnowned, 1, 1);
    auto *dropUnowned = new QPushButton(QStringLiteral("すてる"), m_unowned);
    dropUnowned->setObjectName(QStringLiteral("dropUnowned"));
    dropUnowned->setAutoDefault(false);
    unownedRow->addWidget(dropUnowned, 1, 2);
    m_unowned->hide();
    column->addWidget(m_unowned);

    m_message = label(this, "message");
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse); // the file's name can be copied
    m_message->hide();
    column->addWidget(m_message);

    const auto button = [&](const char *name, const QString &caption) {
        auto *result = new QPushButton(caption, this);
        result->setObjectName(QLatin1String(name));
        result->setAutoDefault(false);
        return result;
    };
    auto *sheetRow = new QHBoxLayout;
    m_seed = label(this, "seed");
    sheetRow->addWidget(m_seed, 1);
    m_print = button("print", QStringLiteral("プリント"));
    sheetRow->addWidget(m_print);
    m_paper = button("paperDrill", QStringLiteral("かみの ドリルを いれる"));
    sheetRow->addWidget(m_paper);
    column->addLayout(sheetRow);

    auto *buttons = new QHBoxLayout;
    m_export = button("exportCsv", QStringLiteral("CSV で ほぞん"));
    m_exportEveryone = button("exportEveryonesCsv", QStringLiteral("みんなの CSV"));
    m_delete = button("deleteChild", QStringLiteral("きろくを けす"));
    for (QPushButton *each : {m_export, m_exportEveryone, m_delete})
        buttons->addWidget(each);
    column->addLayout(buttons);

    // Every entry from Qt into our code goes through runHandler.
    const auto handle = [this](void (RecordWindow::*member)()) {
        return [this, member] { runHandler(this, [&] { (this->*member)(); }); };
    };
    connect(m_addChild, &QPushButton::clicked, this, handle(&RecordWindow::addChild));
    connect(m_newName, &QLineEdit::returnPressed, this, handle(&RecordWindow::addChild));
    connect(m_newName, &QLineEdit::inputRejected, this, [this] {
        if (m_newName->text().size() >= MaxNameLength)
            showMessage(QStringLiteral("なまえは %1 もじ までです。").arg(MaxNameLength), true);
    });
    connect(m_children, &QComboBox::activated, this, handle(&RecordWindow::childChosen));
    connect(m_export, &QPushButton::clicked, this, handle(&RecordWindow::exportCsv));
    connect(m_exportEveryone, &QPushButton::clicked, this, handle(&RecordWindow::exportEveryonesCsv));
    connect(m_delete, &QPushButton::clicked, this, handle(&RecordWindow::deleteChild));
    connect(m_print, &QPushButton::clicked, this, [this] { emit printRequested(m_operation, m_level); });
    connect(m_paper, &QPushButton::clicked, this, handle(&RecordWindow::enterPaperDrill));
    connect(m_giveUnowned, &QPushButton::clicked, this, handle(&RecordWindow::giveUnowned));
    connect(m_unownedChild, &QComboBox::currentIndexChanged, m_giveUnowned,
            [this](int index) { m_giveUnowned->setEnabled(index >= 0); });
    connect(dropUnowned, &QPushButton::clicked, this, handle(&RecordWindow::dropUnowned));
    connect(m_hideTime, &QCheckBox::clicked, this, handle(&RecordWindow::hideTimeToggled));
    connect(m_targetEdit, &QLineEdit::editingFinished, this, handle(&RecordWindow::targetEdited));
    connect(m_sheet, &QLineEdit::editingFinished, this, handle(&RecordWindow::sheetEdited));
}

void RecordWindow::follow(DrillWindowLink &drillWindow)
{
    m_drillWindow = &drillWindow;
    m_startSheet = drillWindow.sheet(); // --seed S: what an empty きょうの シート means
    m_operation = drillWindow.chosenOperation();
    m_level = drillWindow.chosenLevel();
    m_settingsFor.reset();
    drillWindow.listen(*this, *this);
    refresh();
}

void RecordWindow::placeBeside(QWidget &drillWindow)
{
    drillWindow.installEventFilter(this);
    const QRect drill = drillWindow.frameGeometry();
    const QRect screen = drillWindow.screen()->availableGeometry();
    // The window manager's part, as it frames the drill window: this window's own frame is not
    // known until it is mapped, and a frame place given before that lands on the client area.
    const QSize frame = drill.size() - drillWindow.size();
    const QPoint clientOffset = drillWindow.geometry().topLeft() - drill.topLeft();
    const QSize preferred = scaledTo(*drillWindow.screen(), PreferredSize);
    const QSize minimum = minimumSizeHint().expandedTo(scaledTo(*drillWindow.screen(), SmallestSize));
    const int roomRight = screen.right() - drill.right() - Gap - frame.width();
    const int roomBelow = screen.bottom() - drill.bottom() - Gap - frame.height();
    // The frame's top left and the client area's size; on a screen too small for both, running
    // off the screen's right edge rather than covering the drill.
    QRect place;
    if (roomRight >= minimum.width() || roomBelow < minimum.height())
        place = QRect(drill.right() + 1 + Gap, drill.top(), std::max(minimum.width(), std::min(roomRight, preferred.width())),
                      std::max(minimum.height(), drill.height() - frame.height()));
    else
        place = QRect(drill.left(), drill.bottom() + 1 + Gap, std::max(minimum.width(), drill.width() - frame.width()),
                      std::max(minimum.height(), std::min(roomBelow, preferred.height())));
    // The title bar on the screen, where the window can be dragged from, though the drill
    // window's may not be.
    place.moveTopLeft(QPoint(std::max(place.left(), screen.left()), std::max(place.top(), screen.top())));
    setGeometry(place.translated(clientOffset));
}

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
    if (event->type() == QEvent::WindowActivate && !m_store && !m_class && !m_storeLent)
        runHandler(this, [this] {
            std::optional<qint64> last;
            if (useStore([&](Store &store) { last = store.lastUsedChild(); })) {
                reloadChildren(last);
                refresh();
            }
        });
    return QWidget::event(event);
}

// The window manager gives the drill window its frame, and its size at 150 %, only after this
// window was placed at start; a child moving the drill window takes this one along.
bool RecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        runHandler(this, [&] { placeBeside(*static_cast<QWidget *>(watched)); });
    return false;
}

// Events from the drill window

void RecordWindow::drillStarted()
{
    // The drill is the child's chosen now, whoever is chosen when it ends.
    m_book.drillStarted(chosenChild(), m_drillWindow ? std::optional(m_drillWindow->drillSeed()) : std::nullopt);
    if (m_class)
        m_class->setPlaying(chosenChild()); // for the teacher's window
    m_hidePlaying = m_hideTime->isChecked();
    m_celebration->hide();
    m_finalBest->clear();
    m_tick->start();
    showRunningTime();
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
    m_tick->stop();
    m_runningTime->setText(records::durationText(result->durationMs)); // the final time, even when hidden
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
    useStore([&](Store &store) {
        before = store.summary(*child, result.operation, result.level);
        target = store.modeSetting(*child, result.operation, result.level).targetMs;
    });
    saveFinished();
    if (before) {
        m_celebration->setText(records::finishText(result, *before, target));
        m_celebration->show();
        const qint64 best = before->count > 0 ? std::min(result.durationMs, *before->bestMs) : result.durationMs;
        m_finalBest->setText(QStringLiteral("ベスト %1").arg(records::durationText(best)));
    }
    refresh();
}

void RecordWindow::choicesChanged(int operation, int level)
{
    m_operation = operation;
    m_level = level;
    m_celebration->hide();
    refresh();
}

void RecordWindow::saveFinished()
{
    bool setAside = false;
    const bool saved = useStore([&](Store &store) {
        setAside = m_book.fileWaiting([&](qint64 child, const records::DrillResult &drill) { return fileDrill(store, child, drill); });
    });
    if (setAside) {
        showMessage(QStringLiteral("この ドリルの なまえは けされました。きろくには のこりません。"), true);
        reloadChildren(std::nullopt); // the names as the file has them now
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
    m_newName->setVisible(teacher);
    m_addChild->setVisible(teacher);
    m_delete->setVisible(teacher);
    m_namesNote->setVisible(!teacher);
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

std::optional<qint64> RecordWindow::chosenChild() const
{
    const QVariant id = m_children->currentData();
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

void RecordWindow::reloadChildren(std::optional<qint64> choose)
{
    QList<records::Child> children;
    useStore([&](Store &store) { children = store.children(); });
    m_children->clear();
    for (const records::Child &child : children) {
        if (child.id == m_deleting)
            continue;
        m_children->addItem(listedName(child), child.id);
        m_children->setItemData(m_children->count() - 1, child.name, Qt::ToolTipRole);
    }
    if (choose)
        m_children->setCurrentIndex(std::max(0, m_children->findData(*choose)));
    else if (m_class) // a pupil's computer: nobody until the child chooses here (the list chose the first)
        m_children->setCurrentIndex(-1);
}

// In the order the store gives: a class's is the 出席番号's, and the list never sorts it again.
QString RecordWindow::listedName(const records::Child &child) const
{
    if (!child.number)
        return shownName(child.name);
    return QStringLiteral("%1 %2").arg(*child.number).arg(shownName(child.name));
}

QString RecordWindow::chosenName() const { return m_children->currentData(Qt::ToolTipRole).toString(); }

QString RecordWindow::shownName(const QString &name) const
{
    const QFontMetrics metrics = fontMetrics();
    return metrics.elidedText(name, Qt::ElideRight, metrics.horizontalAdvance(QLatin1Char('M')) * 24);
}

void RecordWindow::addChild()
{
    const QString name = m_newName->text().simplified();
    if (name.isEmpty())
        return;
    if (name.size() > MaxNameLength) { // typed names stop there; this is for any other way in
        showMessage(QStringLiteral("なまえは %1 もじ までです。").arg(MaxNameLength), true);
        return;
    }
    qint64 id = 0;
    bool listed = false;
    if (!useStore([&](Store &store) {
            id = store.addChild(name);
            // A class's server adds the name later: the session chooses it once it is read back,
            // and until then there is no child to remember or to choose here.
            const QList<records::Child> children = store.children();
            listed = std::any_of(children.begin(), children.end(), [&](const records::Child &child) { return child.id == id; });
            if (listed && id != m_deleting)
                store.setLastUsedChild(id);
        }))
        return;
    if (id == m_deleting) { // the name is still in the file until the deletion ends
        showMessage(QStringLiteral("%1 さんの きろくを けして います。").arg(shownName(name)), true);
        return;
    }
    m_newName->clear();
    if (!listed)
        return;
    reloadChildren(id);
    refresh();
}

void RecordWindow::childChosen()
{
    if (const std::optional<qint64> child = chosenChild())
        useStore([&](Store &store) { store.setLastUsedChild(*child); });
    if (m_book.hasWaiting())
        saveFinished();
    m_celebration->hide();
    refresh();
}

// Puts a written export in place unless its writing failed, and says how it went.
void RecordWindow::commitCsv(records::CsvExport &csv, const QString &path, QString problem)
{
    if (problem.isEmpty())
        problem = csv.commit().value_or(QString());
    if (problem.isEmpty())
        showMessage(QStringLiteral("ほぞんしました: %1").arg(path), false);
    else
        showMessage(QStringLiteral("CSV を ほぞん できませんでした: %1 (%2)").arg(path, problem), true);
    refresh();
}

void RecordWindow::deleteChild()
{
    const std::optional<qint64> child = chosenChild();
    if (!child || m_job)
        return;
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("%1 さんの きろくを ぜんぶ けします。もとに もどせません。").arg(shownName(chosenName())),
                    QMessageBox::NoButton, this);
    QPushButton *erase = box.addButton(QStringLiteral("けす"), QMessageBox::DestructiveRole);
    box.setDefaultButton(box.addButton(QStringLiteral("やめる"), QMessageBox::RejectRole));
    box.exec();
    if (box.clickedButton() != erase)
        return;
    if (m_class) {
        // The teacher's, at once here: the worker deletes on the server, away from this thread.
        std::optional<qint64> next;
        if (useStore([&](Store &store) {
                store.deleteChild(*child);
                next = store.lastUsedChild();
            })) {
            m_book.childDeleted(*child);
            m_celebration->hide();
            reloadChildren(next);
        }
        refresh();
        return;
    }
    // Off the window's thread: years of drills take a while to delete. Meanwhile the child is no
    // longer listed, and a drill finished for another child waits until the file takes it.
    constexpr int DeleteBusyTimeoutMs = 60'000; // the window's own writes may hold the file a moment
    auto *job = new BackgroundJob(this, QStringLiteral("きろくを けして います…"), false,
                                  [path = m_storePath, id = *child, statfs = m_statfs](const records::Progress &progress) {
                                      RecordStore(path, DeleteBusyTimeoutMs, statfs).deleteChild(id, progress);
                                      return QString();
                                  });
    connect(job, &BackgroundJob::finished, this,
            [this](const QString &failure) { runHandler(this, [&] { childDeleted(failure); }); });
    // Off the list before the job may take the file.
    m_book.childDeleted(*child);
    m_deleting = child;
    reloadChildren(std::nullopt);
    m_celebration->hide();
    startJob(job);
}

void RecordWindow::childDeleted(const QString &failure)
{
    jobEnded();
    m_deleting.reset();
    if (!failure.isEmpty())
        showMessage(QStringLiteral("きろくを けせませんでした: %1").arg(failure), true);
    std::optional<qint64> next = chosenChild();
    if (!next)
        useStore([&](Store &store) { next = store.lastUsedChild(); });
    reloadChildren(next);
    refresh();
}

bool RecordWindow::startJob(BackgroundJob *job)
{
    if (m_job) {
        delete job;
        return false;
    }
    m_job = job;
    if (m_store && m_store->networkFileSystem()) {
        m_store.reset();
        m_storeLent = true;
    }
    m_job->start();
    refresh(); // the buttons that would start another
    return true;
}

void RecordWindow::jobEnded()
{
    m_job->deleteLater();
    m_job = nullptr;
    if (!m_storeLent)
        return;
    m_storeLent = false;
    m_settingsFor.reset(); // not read while the job had the file
    store();
    if (m_book.hasWaiting())
        saveFinished();
}

void RecordWindow::exportCsv()
{
    const std::optional<qint64> child = chosenChild();
    if (!child)
        return;
    saveCsv(QStringLiteral("%1-きろく.csv").arg(chosenName()), child);
}

void RecordWindow::exportEveryonesCsv()
{
    saveCsv(QStringLiteral("みんなの-きろく.csv"), std::nullopt);
}

void RecordWindow::saveCsv(const QString &suggestedName, std::optional<qint64> childId)
{
    if (m_job)
        return;
    // A name is the child's to choose: a "/" in it must not lead the suggestion into another folder.
    QString fileName = suggestedName;
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("CSV で ほぞん"),
                                                      QDir::home().filePath(fileName), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // Written on the job's thread, put in place here: a cancel seen here, however late, leaves no file.
    auto csv = std::make_shared<records::CsvExport>(path);
    if (m_class) {
        // A class is read already, and in memory: written here, at once.
        QString problem;
        if (!useStore([&](Store &store) { problem = csv->write(store, childId).value_or(QString()); }))
            return; // the window says why
        commitCsv(*csv, path, problem);
        return;
    }
    auto *job = new BackgroundJob(this, QStringLiteral("CSV を ほぞん して います…"), true,
                                  [store = m_storePath, childId, csv, statfs = m_statfs](const records::Progress &progress) {
                                      RecordStore reader(store, records::RecordStore::DefaultBusyTimeoutMs, statfs);
                                      return csv->write(reader, childId, progress).value_or(QString());
                                  });
    connect(job, &BackgroundJob::finished, this, [this, job, csv, path](const QString &failure) {
        runHandler(this, [&] {
            Q_ASSERT(m_job == job);
            jobEnded();
            QString problem = failure;
            if (job->cancelled() || csv->stopped()) {
                showMessage(QStringLiteral("CSV の ほぞんを やめました。"), false);
                refresh();
                return;
            }
            commitCsv(*csv, path, problem);
        });
    });
    startJob(job);
}

// What is shown

void RecordWindow::refresh()
{
    m_mode->setText(records::operationName(m_operation) + QStringLiteral("・") + records::levelName(m_level));
    const std::optional<qint64> child = chosenChild();
    m_export->setEnabled(child.has_value() && !m_job);
    m_exportEveryone->setEnabled(m_children->count() > 0 && !m_job);
    m_delete->setEnabled(child.has_value() && !m_job);
    // Filed like a drill window's, so it waits out a deletion; but not typed in while a job has
    // the file, when nothing can be read or changed in it (and the figures are empty).
    m_paper->setEnabled(child.has_value() && !m_storeLent);
    for (QWidget *control : std::initializer_list<QWidget *>{m_children, m_newName, m_addChild, m_hideTime, m_sheet,
                                                             m_targetEdit, m_unowned})
        control->setEnabled(!m_storeLent);
    if (!m_storeLent)
        loadSettings();
    showPlayer();

    records::ModeSummary summary;
    QList<records::DayBest> days;
    QList<records::FactCount> often;
    if (child)
        useStore([&](Store &store) {
            summary = store.summary(*child, m_operation, m_level);
            days = store.dailyBests(*child, m_operation, m_level);
            often = store.mostMissed(*child, m_operation, MostMissedShown);
        });

    // The drill just finished stands in for the file's last drill when the file could not take it.
    std::optional<records::DrillResult> last = m_book.unfiledLast(child, m_operation, m_level);
    if (!last && summary.last)
        last = summary.last->result;

    m_lastTime->setText(last ? records::durationText(last->durationMs) : NoValue);
    m_bestTime->setText(summary.bestMs ? records::durationText(*summary.bestMs) : NoValue);
    m_count->setText(QStringLiteral("%1 かい").arg(summary.count));
    m_chart->setData(records::chartData(days));
    if (!last)
        m_lastMissed->setText(NoValue);
    else if (last->missed.isEmpty())
        m_lastMissed->setText(QStringLiteral("ぜんぶ 1かいで せいかい!"));
    else
        m_lastMissed->setText(factsText(m_operation, last->missed));
    QStringList oftenTexts;
    for (const records::FactCount &count : often)
        oftenTexts << QStringLiteral("%1 (%2かい)").arg(records::factText(m_operation, count.fact)).arg(count.times);
    m_mostMissed->setText(oftenTexts.isEmpty() ? NoValue : oftenTexts.join(QStringLiteral("、 ")));
    m_lastSeed = last ? last->seed : std::nullopt;
    m_seed->setText(m_lastSeed ? QStringLiteral("シート ばんごう %1").arg(*m_lastSeed) : QString());
    refreshModes(child);
    refreshUnowned();
}

void RecordWindow::refreshModes(std::optional<qint64> child)
{
    QList<records::ModeTotals> totals;
    if (child)
        useStore([&](Store &store) { totals = store.modeSummaries(*child); });
    const int operations = int(drill::OperationNames.size());
    const int levels = int(drill::LevelNames.size());
    m_modes->clear();
    for (int operation = 0; operation < operations; ++operation)
        for (int level = 0; level < levels; ++level) {
            records::ModeTotals line{operation, level, 0, 0, 0};
            for (const records::ModeTotals &each : totals)
                if (each.operation == operation && each.level == level)
                    line = each;
            const QStringList cells{records::operationName(operation) + QStringLiteral("・") + records::levelName(level),
                                    QString::number(line.count),
                                    line.count ? records::durationText(line.lastMs) : NoValue,
                                    line.count ? records::durationText(line.bestMs) : NoValue};
            auto *item = new QTreeWidgetItem(m_modes, cells);
            for (int column = 1; column < cells.size(); ++column)
                item->setTextAlignment(column, Qt::AlignCenter);
        }
}

void RecordWindow::refreshUnowned()
{
    const QList<records::DrillResult> &unowned = m_book.unowned();
    m_unowned->setVisible(!unowned.isEmpty());
    if (unowned.isEmpty())
        return;
    const records::DrillResult &drill = unowned.front();
    m_unownedDrill->setText(QStringLiteral("だれの ドリル? %1・%2 %3 (%4)")
                                .arg(records::operationName(drill.operation), records::levelName(drill.level),
                                     records::durationText(drill.durationMs),
                                     drill.finishedAt.toString(QStringLiteral("M/d H:mm"))));
    const QVariant chosen = m_unownedChild->currentData().isValid() ? m_unownedChild->currentData() : m_children->currentData();
    m_unownedChild->clear();
    for (int i = 0; i < m_children->count(); ++i)
        m_unownedChild->addItem(m_children->itemText(i), m_children->itemData(i));
    // In a class nobody is offered: the child picks a name, or the drill would be another's.
    const int index = m_unownedChild->findData(chosen);
    m_unownedChild->setCurrentIndex(m_class ? index : std::max(0, index));
    m_giveUnowned->setEnabled(m_unownedChild->currentIndex() >= 0);
}

// Who plays: during a drill the child it belongs to, else the chosen one.
void RecordWindow::showPlayer()
{
    const std::optional<qint64> player = m_book.running() ? m_book.player() : chosenChild();
    // Cut short in the large font, in the room beside the running time.
    const QFontMetrics large = m_player->fontMetrics();
    m_player->setText(player ? large.elidedText(nameOf(*player), Qt::ElideRight, large.horizontalAdvance(QLatin1Char('M')) * 9)
                             : QStringLiteral("なまえなし"));
    m_player->setToolTip(player ? nameOf(*player) : QString());
}

QString RecordWindow::nameOf(qint64 childId) const
{
    const int index = m_children->findData(childId);
    return index < 0 ? QString() : m_children->itemData(index, Qt::ToolTipRole).toString();
}

// The running time

void RecordWindow::showRunningTime()
{
    if (!m_book.running()) {
        m_tick->stop();
        if (m_runningTime->text().isEmpty())
            m_runningTime->setText(records::durationText(0));
        return;
    }
    m_runningTime->setText(m_hidePlaying ? QStringLiteral("-:--.-") : records::durationText(*m_book.runningMs()));
}

// The settings of a child and a mode

void RecordWindow::reloadChangedSettings()
{
    if (!m_settingsFor || !m_settingsFor->child)
        return;
    const qint64 child = *m_settingsFor->child;
    if (m_class->childSettings(child) != m_loadedChildSettings
        || m_class->modeSetting(child, m_settingsFor->operation, m_settingsFor->level) != m_loadedModeSetting)
        m_settingsFor.reset(); // read at the refresh
}

void RecordWindow::loadSettings()
{
    const SettingsKey key{chosenChild(), m_operation, m_level};
    if (m_settingsFor == key)
        return;
    m_settingsFor = key;
    records::ChildSettings child;
    records::ModeSetting mode;
    if (key.child)
        useStore([&](Store &store) {
            child = store.childSettings(*key.child);
            mode = store.modeSetting(*key.child, m_operation, m_level);
        });
    m_loadedChildSettings = child;
    m_loadedModeSetting = mode;
    m_hideTime->setChecked(child.hideTime);
    m_sheet->setText(mode.sheet ? QString::number(*mode.sheet) : QString());
    m_targetEdit->setText(mode.targetMs ? records::durationText(*mode.targetMs).chopped(2) : QString());
    m_target->setText(mode.targetMs ? QStringLiteral("めあて %1").arg(m_targetEdit->text()) : QString());
    useSheet(mode.sheet);
}

void RecordWindow::useSheet(std::optional<std::uint32_t> sheet)
{
    if (m_drillWindow)
        m_drillWindow->useSheet(sheet ? sheet : m_startSheet);
}

void RecordWindow::hideTimeToggled()
{
    if (const std::optional<qint64> child = chosenChild())
        useStore([&](Store &store) { store.setChildSettings(*child, {m_hideTime->isChecked()}); });
}

void RecordWindow::targetEdited()
{
    const QString text = m_targetEdit->text().trimmed();
    const std::optional<qint64> target = records::parseDurationText(text);
    if (!text.isEmpty() && (!target || *target <= 0)) {
        showMessage(QStringLiteral("めあては 1:30 の ように いれてください。"), true);
        return;
    }
    const std::optional<qint64> child = chosenChild();
    if (!child)
        return;
    records::ModeSetting setting;
    if (!useStore([&](Store &store) {
            setting = store.modeSetting(*child, m_operation, m_level);
            setting.targetMs = text.isEmpty() ? std::nullopt : target;
            store.setModeSetting(*child, m_operation, m_level, setting);
        }))
        return;
    m_message->hide();
    m_target->setText(setting.targetMs ? QStringLiteral("めあて %1").arg(records::durationText(*setting.targetMs).chopped(2))
                                       : QString());
}

void RecordWindow::sheetEdited()
{
    bool ok = false;
    const std::optional<std::uint32_t> sheet = records::parseSheetNumber(m_sheet->text(), &ok);
    if (!ok) {
        showMessage(QStringLiteral("シート ばんごうは 0 から 4294967295 までの かずです。"), true);
        return;
    }
    if (const std::optional<qint64> child = chosenChild()) {
        const bool kept = useStore([&](Store &store) {
            records::ModeSetting setting = store.modeSetting(*child, m_operation, m_level);
            setting.sheet = sheet;
            store.setModeSetting(*child, m_operation, m_level, setting);
        });
        if (kept)
            m_message->hide();
    }
    useSheet(sheet);
}

std::optional<std::uint32_t> RecordWindow::sheetToPrint() const
{
    if (m_lastSeed)
        return m_lastSeed;
    bool ok = false;
    const std::optional<std::uint32_t> today = records::parseSheetNumber(m_sheet->text(), &ok);
    return today ? today : m_startSheet;
}

// Drills not played on the screen, or played with no name

void RecordWindow::enterPaperDrill()
{
    const std::optional<qint64> child = chosenChild();
    if (!child)
        return;
    bool ok = false;
    PaperDrillDialog dialog(m_clock, m_operation, m_level, records::parseSheetNumber(m_sheet->text(), &ok), this);
    dialog.setWindowTitle(QStringLiteral("%1 さんの かみの ドリル").arg(shownName(chosenName())));
    if (dialog.exec() != QDialog::Accepted || !dialog.drill())
        return;
    m_book.fileLater(*child, *dialog.drill());
    saveFinished();
    refresh();
}

void RecordWindow::giveUnowned()
{
    const QVariant child = m_unownedChild->currentData();
    if (!child.isValid() || m_book.unowned().isEmpty())
        return;
    m_book.giveUnowned(child.toLongLong());
    saveFinished();
    m_message->hide();
    refresh();
}

void RecordWindow::dropUnowned()
{
    m_book.dropUnowned();
    refresh();
}
