// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/record_window.h"

#include "record_window/background_job.h"
#include "record_window/time_chart.h"
#include "records/chart_data.h"
#include "records/csv_export.h"
#include "widgets/error_box.h"

#include <QAccessibleWidget>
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

using records::RecordStore;
using records::StoreError;

namespace {

constexpr int MostMissedShown = 5;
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
bool fileDrill(RecordStore &store, qint64 child, const records::DrillResult &drill)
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

RecordStore *RecordWindow::store()
{
    if (!m_store) {
        try {
            m_store = std::make_unique<RecordStore>(m_storePath, WindowBusyTimeoutMs);
            if (!m_book.hasWaiting())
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
    RecordStore *opened = store();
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

RecordWindow::RecordWindow(const records::Clock &clock, const QString &storePath, QWidget *parent)
    : QWidget(parent, Qt::Window), m_book(clock), m_storePath(storePath)
{
    QAccessible::installFactory(recordWindowAccessible); // once, however many windows
    setObjectName(QStringLiteral("RecordWindow"));
    setWindowTitle(QStringLiteral("きろく"));
    buildControls();
    m_retry = new QTimer(this);
    m_retry->setInterval(RetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] { runHandler(this, [this] { retryWaiting(); }); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { runHandler(this, [this] { lastTryAtQuit(); }); });
    m_book.keepOnDisk(records::PendingDrills(storePath)); // drills an earlier run could not write
    std::optional<qint64> last;
    useStore([&](RecordStore &store) { last = store.lastUsedChild(); });
    reloadChildren(last);
    if (m_book.hasWaiting())
        saveFinished();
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
    if (!m_book.hasWaiting())
        return;
    // Once more, waiting as long as any writer would.
    m_store.reset();
    try {
        records::RecordStore store(m_storePath);
        m_book.fileWaiting([&](qint64 child, const records::DrillResult &drill) { return fileDrill(store, child, drill); });
    } catch (const StoreError &) {
    }
    if (m_book.hasWaiting())
        QMessageBox::information(nullptr, windowTitle(),
                                 QStringLiteral("かきこめなかった ドリルが あります。つぎに きろくを ひらいた ときに かきこみます。\n%1")
                                     .arg(records::PendingDrills(m_storePath).path()));
}

RecordWindow::~RecordWindow() = default;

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
    names->setColumnStretch(1, 1);
    column->addLayout(names);

    m_mode = label(this, "mode", 0, true);
    column->addWidget(m_mode);

    auto *figures = new QGridLayout;
    const auto addFigure = [&](int row, const QString &caption, QLabel *value) {
        figures->addWidget(new QLabel(caption, this), row, 0);
        figures->addWidget(value, row, 1);
    };
    m_lastTime = label(this, "lastTime", 16.5, true);
    m_bestTime = label(this, "bestTime", 13.5, true);
    m_count = label(this, "drillCount");
    addFigure(0, QStringLiteral("さいごの タイム"), m_lastTime);
    addFigure(1, QStringLiteral("ベスト タイム"), m_bestTime);
    addFigure(2, QStringLiteral("ドリルの かいすう"), m_count);
    figures->setColumnStretch(1, 1);
    column->addLayout(figures);

    m_celebration = label(this, "celebration", 19.5, true);
    m_celebration->setStyleSheet(QStringLiteral("color: #e63c1e"));
    m_celebration->setAlignment(Qt::AlignCenter);
    m_celebration->hide();
    column->addWidget(m_celebration);

    m_chart = new TimeChart(this);
    m_chart->setObjectName(QStringLiteral("chart"));
    column->addWidget(m_chart, 1);

    column->addWidget(new QLabel(QStringLiteral("さいごの ドリルで まちがえた もんだい"), this));
    m_lastMissed = label(this, "lastMissed");
    m_lastMissed->setWordWrap(true);
    column->addWidget(m_lastMissed);
    column->addWidget(new QLabel(QStringLiteral("よく まちがえる もんだい"), this));
    m_mostMissed = label(this, "mostMissed");
    m_mostMissed->setWordWrap(true);
    column->addWidget(m_mostMissed);

    m_message = label(this, "message");
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse); // the file's name can be copied
    m_message->hide();
    column->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [&](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    m_export = addButton("exportCsv", QStringLiteral("CSV で ほぞん"));
    m_exportEveryone = addButton("exportEveryonesCsv", QStringLiteral("みんなの CSV"));
    m_print = addButton("print", QStringLiteral("プリント"));
    m_delete = addButton("deleteChild", QStringLiteral("きろくを けす"));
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
}

void RecordWindow::follow(DrillWindowLink &drillWindow)
{
    m_operation = drillWindow.chosenOperation();
    m_level = drillWindow.chosenLevel();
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
    if (event->type() == QEvent::WindowActivate && !m_store)
        runHandler(this, [this] {
            std::optional<qint64> last;
            if (useStore([&](RecordStore &store) { last = store.lastUsedChild(); })) {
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
    m_book.drillStarted();
    m_celebration->hide();
}

void RecordWindow::drillFinished(const drill::DrillState &state)
{
    const std::optional<qint64> child = chosenChild();
    const std::optional<records::DrillResult> result = m_book.drillFinished(state, child);
    if (!result)
        return;
    if (!child) {
        showMessage(QStringLiteral("なまえを えらぶと、つぎの ドリルから きろくが のこります。"), true);
        refresh();
        return;
    }
    std::optional<records::ModeSummary> before;
    useStore([&](RecordStore &store) { before = store.summary(*child, result->operation, result->level); });
    saveFinished();
    switch (before ? records::celebrationFor(*result, *before) : records::Celebration::None) {
    case records::Celebration::FirstRecord:
        m_celebration->setText(QStringLiteral("はじめての きろく!"));
        m_celebration->show();
        break;
    case records::Celebration::NewBest:
        m_celebration->setText(QStringLiteral("しんきろく!"));
        m_celebration->show();
        break;
    case records::Celebration::None: break;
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
    const bool saved = useStore([&](RecordStore &store) {
        setAside = m_book.fileWaiting([&](qint64 child, const records::DrillResult &drill) { return fileDrill(store, child, drill); });
    });
    if (setAside) {
        showMessage(QStringLiteral("この ドリルの なまえは けされました。きろくには のこりません。"), true);
        reloadChildren(std::nullopt); // the names as the file has them now
    } else if (saved)
        m_message->hide();
    if (m_book.hasWaiting())
        m_retry->start();
    else
        m_retry->stop();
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
    useStore([&](RecordStore &store) { children = store.children(); });
    m_children->clear();
    for (const records::Child &child : children) {
        if (child.id == m_deleting)
            continue;
        m_children->addItem(shownName(child.name), child.id);
        m_children->setItemData(m_children->count() - 1, child.name, Qt::ToolTipRole);
    }
    if (choose)
        m_children->setCurrentIndex(std::max(0, m_children->findData(*choose)));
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
    if (!useStore([&](RecordStore &store) {
            id = store.addChild(name);
            if (id != m_deleting)
                store.setLastUsedChild(id);
        }))
        return;
    if (id == m_deleting) { // the name is still in the file until the deletion ends
        showMessage(QStringLiteral("%1 さんの きろくを けして います。").arg(shownName(name)), true);
        return;
    }
    m_newName->clear();
    m_book.childAdded();
    reloadChildren(id);
    refresh();
}

void RecordWindow::childChosen()
{
    if (const std::optional<qint64> child = chosenChild())
        useStore([&](RecordStore &store) { store.setLastUsedChild(*child); });
    if (m_book.hasWaiting())
        saveFinished();
    m_celebration->hide();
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
    // Off the window's thread: years of drills take a while to delete. Meanwhile the child is no
    // longer listed, and a drill finished for another child waits until the file takes it.
    constexpr int DeleteBusyTimeoutMs = 60'000; // the window's own writes may hold the file a moment
    auto *job = new BackgroundJob(this, QStringLiteral("きろくを けして います…"), false,
                                  [path = m_storePath, id = *child](const records::Progress &progress) {
                                      RecordStore(path, DeleteBusyTimeoutMs).deleteChild(id, progress);
                                      return QString();
                                  });
    connect(job, &BackgroundJob::finished, this,
            [this](const QString &failure) { runHandler(this, [&] { childDeleted(failure); }); });
    if (!startJob(job))
        return;
    m_book.childDeleted(*child);
    m_deleting = child;
    reloadChildren(std::nullopt);
    m_celebration->hide();
    refresh();
}

void RecordWindow::childDeleted(const QString &failure)
{
    m_job->deleteLater();
    m_job = nullptr;
    m_deleting.reset();
    if (!failure.isEmpty())
        showMessage(QStringLiteral("きろくを けせませんでした: %1").arg(failure), true);
    std::optional<qint64> next = chosenChild();
    if (!next)
        useStore([&](RecordStore &store) { next = store.lastUsedChild(); });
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
    m_job->start();
    refresh(); // the buttons that would start another
    return true;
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
    auto *job = new BackgroundJob(this, QStringLiteral("CSV を ほぞん して います…"), true,
                                  [store = m_storePath, childId, csv](const records::Progress &progress) {
                                      RecordStore reader(store);
                                      return csv->write(reader, childId, progress).value_or(QString());
                                  });
    connect(job, &BackgroundJob::finished, this, [this, job, csv, path](const QString &failure) {
        runHandler(this, [&] {
            m_job = nullptr;
            job->deleteLater();
            QString problem = failure;
            if (job->cancelled() || csv->stopped()) {
                showMessage(QStringLiteral("CSV の ほぞんを やめました。"), false);
                refresh();
                return;
            }
            if (problem.isEmpty())
                problem = csv->commit().value_or(QString());
            if (problem.isEmpty())
                showMessage(QStringLiteral("ほぞんしました: %1").arg(path), false);
            else
                showMessage(QStringLiteral("CSV を ほぞん できませんでした: %1 (%2)").arg(path, problem), true);
            refresh();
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

    records::ModeSummary summary;
    QList<records::DayBest> days;
    QList<records::FactCount> often;
    if (child)
        useStore([&](RecordStore &store) {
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
}
