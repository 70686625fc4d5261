// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_window/class_window.h"

#include "class_records/class_csv.h"
#include "class_records/class_table_text.h"
#include "class_records/roster_plan_text.h"
#include "class_report/report_pdf.h"
#include "records/clock.h"
#include "widgets/error_box.h"
#include "widgets/window_size.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

using namespace class_records;

namespace {

// The flags leave out ItemIsEditable, so the cell can be selected but not typed in. The caller
// hands the item to the table, which then owns it.
QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

// Wraps the data in operations of the window's own, so the rest of the class goes through
// m_operations whichever constructor was used.
ClassWindow::ClassWindow(ClassData &data, const records::Clock &clock, QWidget *parent)
    : ClassWindow(std::make_unique<DirectClassOperations>(data), nullptr, clock, parent)
{
}

ClassWindow::ClassWindow(ClassOperations &operations, const records::Clock &clock, QWidget *parent)
    : ClassWindow(nullptr, &operations, clock, parent)
{
}

// Exactly one of `own` and `given` is set by the two public constructors. m_ownOperations is
// declared before m_operations in the class and so is initialised first; the reference is bound to
// what it already holds. Swapping the two members would bind it to an object not yet there.
ClassWindow::ClassWindow(std::unique_ptr<ClassOperations> own, ClassOperations *given, const records::Clock &clock,
                         QWidget *parent)
    : QWidget(parent), m_ownOperations(std::move(own)), m_operations(given ? *given : *m_ownOperations),
      m_clock(clock)
{
    setObjectName(QStringLiteral("ClassWindow"));
    setWindowTitle(QStringLiteral("クラスの きろく"));
    auto *column = new QVBoxLayout(this);

    auto *choices = new QHBoxLayout;
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("mode"));
    // Items are added in the order of allModes(), so the combo box's index is also the index into
    // that list; mode() and setMode() depend on it. Filling it before its signal is connected
    // keeps the first item's selection from starting a read while m_weekStart is still unset.
    for (const Mode &mode : allModes())
        m_mode->addItem(modeName(mode));
    m_previousWeek = new QPushButton(QStringLiteral("◀ まえの しゅう"), this);
    m_previousWeek->setObjectName(QStringLiteral("previousWeek"));
    m_week = new QLabel(this);
    m_week->setObjectName(QStringLiteral("week"));
    m_week->setAlignment(Qt::AlignCenter);
    m_nextWeek = new QPushButton(QStringLiteral("つぎの しゅう ▶"), this);
    m_nextWeek->setObjectName(QStringLiteral("nextWeek"));
    choices->addWidget(m_mode);
    choices->addStretch();
    choices->addWidget(m_previousWeek);
    choices->addWidget(m_week);
    choices->addWidget(m_nextWeek);
    column->addLayout(choices);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("classTable"));
    m_table->setHorizontalHeaderLabels(classTableHeadings());
    // The rows keep to 出席番号: no column sorts, so no ranking can be made by clicking a header.
    m_table->setSortingEnabled(false);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The other columns take the width of their texts and the name column takes what is left.
    // fillTable() suspends this and sets it again, so a change here belongs there too.
    m_table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    column->addWidget(m_table);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    // Room for two lines, kept while empty: a message coming and going leaves the table as it is.
    m_message->setMinimumHeight(m_message->fontMetrics().lineSpacing() * 2);
    column->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    // Makes a button whose click runs a member function. Clicks are ignored while m_awaiting is
    // set: the nested event loop of awaitOperation() or awaitReads() still delivers them, and a
    // second piece of work would otherwise start inside the first. The flag is looked at on the
    // click, not when the button is made.
    const auto addButton = [&](const char *name, const QString &text, auto action) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (!m_awaiting)
                runHandler(this, [&] { (this->*action)(); });
        });
        buttons->addWidget(button);
    };
    addButton("importRoster", QStringLiteral("めいぼを よみこむ"), &ClassWindow::chooseRosterFile);
    auto *sheetLabel = new QLabel(QStringLiteral("シート ばんごう"), this);
    m_sheet = new QLineEdit(this);
    m_sheet->setObjectName(QStringLiteral("sheet"));
    m_sheet->setPlaceholderText(QStringLiteral("ひとりひとりの"));
    // Restricts typing to at most ten digits and lets the field be empty, which stands for each
    // child's own sheet. It does not bind text set by code, and sheetField() still judges the
    // number before a start.
    m_sheet->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_sheet));
    m_sheet->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("ひとりひとりの")) * 3 / 2);
    sheetLabel->setBuddy(m_sheet);
    buttons->addWidget(sheetLabel);
    buttons->addWidget(m_sheet);
    addButton("startForEveryone", QStringLiteral("いっせい スタート"), &ClassWindow::askToStartForEveryone);
    buttons->addStretch();
    addButton("exportCsv", QStringLiteral("CSV"), &ClassWindow::chooseCsvFile);
    addButton("report", QStringLiteral("おたより"), &ClassWindow::chooseReport);
    column->addLayout(buttons);

    // The mode and week controls do not look at m_awaiting, so they work while a button's work is
    // waiting. They only ask for another read, and a newer read replaces an older one.
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { runHandler(this, [&] { readClass(); }); });
    connect(m_previousWeek, &QPushButton::clicked, this,
            [this] { runHandler(this, [&] { showWeekOf(m_weekStart.addDays(-7)); }); });
    connect(m_nextWeek, &QPushButton::clicked, this,
            [this] { runHandler(this, [&] { showWeekOf(m_weekStart.addDays(7)); }); });

    // Single shot: one firing reads once for the changes gathered, and the next change starts it
    // again.
    m_changeGather.setSingleShot(true);
    m_changeGather.setInterval(ChangeGatherMs);
    connect(&m_changeGather, &QTimer::timeout, this, [this] { runHandler(this, [&] { readClass(); }); });
    m_fallbackRead.setInterval(FallbackReadMs);
    connect(&m_fallbackRead, &QTimer::timeout, this, [this] { runHandler(this, [&] { readClass(); }); });
    m_fallbackRead.start(); // until something tells of changes

    // The local date is used, since the UTC day can lie in another week: Sunday 16:00 UTC is
    // Monday 01:00 in Japan. It must be set before the first read below, which takes its range of
    // days from it.
    m_weekStart = class_records::weekStart(m_clock.now().toLocalTime().date());
    // Laid out at 100 %: at 150 % the same columns need half as much room again, or the names
    // are squeezed out of the table. Within the screen, with room for a window manager's frame.
    const QSize frame{16, 48};
    resize(sizeOnScreen(*screen(), {820, 560}).boundedTo(screen()->availableGeometry().size() - frame));
    runHandler(this, [&] { readClass(); });
}

ClassWindow::~ClassWindow()
{
    // Reads are numbered from 1, so 0 matches none. The counter is shared with the queued work,
    // which can still load it after the window is gone; work that has not begun then returns
    // without touching the data.
    m_newestRead->store(0); // no read's number: each one asked is overtaken
}

void ClassWindow::classChanged()
{
    // A running timer is left alone, not restarted. With changes at 0, 60 and 120 ms, the first
    // two are read together at about 100 ms and the third starts a new wait; restarting on each
    // change would let a steady stream put the read off without end.
    if (!m_changeGather.isActive())
        m_changeGather.start();
}

// Going either way ends in classChanged(), since changes may have passed untold around the switch.
// If that read fails while listening, readAnswered() starts the fallback timer again.
void ClassWindow::setListening(bool listening)
{
    m_listening = listening;
    if (listening)
        m_fallbackRead.stop();
    else
        m_fallbackRead.start();
    classChanged();
}

// Keeps the value apart from the timer's own interval, which readAnswered() lengthens during
// failures and sets back to this one after a success. Calling it during failures also ends the
// lengthening reached so far.
void ClassWindow::setFallbackReadInterval(int ms)
{
    m_fallbackReadMs = ms;
    m_fallbackRead.setInterval(ms);
}

// With nothing selected the index is -1, and value() then gives a default Mode instead of reading
// outside the list.
Mode ClassWindow::mode() const { return allModes().value(m_mode->currentIndex()); }

// A change of index emits the signal that reads the class again; setting the mode already shown
// reads nothing. A mode not in allModes() gives -1, which clears the selection.
void ClassWindow::setMode(Mode mode) { m_mode->setCurrentIndex(int(allModes().indexOf(mode))); }

// Any day of the week will do, as it is brought back to the week's first day. The previous and
// next buttons pass the start moved by 7 days.
void ClassWindow::showWeekOf(QDate day)
{
    m_weekStart = class_records::weekStart(day);
    readClass();
}

// Asks for a read and returns; the table changes when the answer comes to readAnswered(). Each
// call takes the next number, and the number is checked twice: before the work begins, to save the
// effort, and when it answers, to keep an older week or mode from being shown over a newer one.
void ClassWindow::readClass()
{
    m_week->setText(weekText(m_weekStart));
    const quint64 number = ++m_readsAsked;
    m_newestRead->store(number);
    ++m_readsUnderWay;
    // Filled by the work and taken by the answer. Both lambdas hold it through a shared pointer,
    // so it lives as long as either of them does, whatever thread the work runs on.
    struct Read {
        QList<WeekRow> rows;
        QSet<int> playing;
    };
    auto read = std::make_shared<Read>();
    // The week before is read too, for the change of the best.
    const QDate first = m_weekStart.addDays(-7), last = m_weekStart.addDays(6);
    // The work captures copies of the mode, the week and the numbers and never `this`: it may run
    // off the window's thread, where widgets must not be touched, and may outlast the window. A
    // week starting on the 14th reads the 7th to the 20th, 14 days in all.
    m_operations.run(
        [read, first, last, number, newest = m_newestRead, mode = mode(), monday = m_weekStart](ClassData &data) {
            if (number != newest->load())
                return; // overtaken before it began: not worth a server's time
            const QList<ClassDrill> drills = data.drills(first, last);
            // Summed here, not on the window's thread: a large class's two weeks take a while.
            read->rows = weekTable(data.roster(), drills, mode, monday);
            read->playing = data.playingNow();
        },
        this,
        [this, number, read](std::exception_ptr failure) {
            // Counted down for overtaken and failed reads as well. If one were left out, readDue()
            // would stay true and awaitReads() would wait for ever.
            --m_readsUnderWay;
            if (number == m_readsAsked) // else a newer read is on its way, for what is shown now
                readAnswered(failure, read->rows, read->playing);
            if (m_readsUnderWay == 0 && m_readsWait)
                m_readsWait->quit();
        });
}

// Gets the answer of the newest read only. A failure leaves the rows alone, reports and slows the
// timer; a success fills the table and undoes all of that.
void ClassWindow::readAnswered(std::exception_ptr failure, const QList<WeekRow> &rows, const QSet<int> &playing)
{
    QString told;
    // Rethrown here because an exception_ptr gives no other access to what it holds. From here on
    // an empty `told` means success, so the catch-all needs a text of its own.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        told = problemLine(error);
    } catch (...) {
        told = QStringLiteral("unknown failure");
    }
    if (!told.isEmpty()) {
        // Told once in the message line, not in a box every few seconds; the table keeps what
        // was last read.
        m_outOfReach = true;
        // The wait doubles with each failure: from 5000 ms it goes to 10000, 20000, 40000, then
        // stays at 60000. The outer max keeps an interval set above the limit from being shortened
        // by a failure.
        m_fallbackRead.setInterval(std::max(m_fallbackReadMs,
                                            std::min(m_fallbackRead.interval() * 2, LongestFallbackReadMs)));
        // Tried again by the timer even while changes are being told: the reading connection may
        // have gone alone, and no notice may come for a while.
        if (!m_fallbackRead.isActive())
            m_fallbackRead.start();
        // One short line, which keeps the table's room; the server's words go to standard error,
        // once for each new failure.
        showMessage(QStringLiteral("クラスの きろくを よめません。よめるまで ためしつづけます。"), true);
        // The same problem met again is not logged again. The text is cleared on success, so a
        // later outage with the same words is logged anew.
        if (told != m_problemTold) {
            qWarning("pelmora: %s", qUtf8Printable(told));
            m_problemTold = told;
        }
        return;
    }
    fillTable(rows, playing);
    m_fallbackRead.setInterval(m_fallbackReadMs);
    // While changes are told, the timer ran only because of a failure, and a read that works makes
    // it needless. Otherwise it keeps running at the interval just restored.
    if (m_listening)
        m_fallbackRead.stop();
    m_problemTold.clear();
    // Only the first success after a failure announces the return; ordinary reads leave the
    // message line as it is, so a button's result stays readable.
    if (std::exchange(m_outOfReach, false))
        showMessage(QStringLiteral("クラスの サーバーに また つながりました。"), false);
}

// Makes the asynchronous run() look like a plain call: a nested event loop keeps the window drawn
// until the answer comes. The callback writes to locals by reference, which holds because this
// function does not return before it is called.
void ClassWindow::awaitOperation(ClassOperations::Work work)
{
    std::exception_ptr failure;
    bool answered = false;
    QEventLoop loop;
    // The former value is put back afterwards, not false, so a nested wait does not open the
    // buttons while an outer one still waits.
    const bool wasAwaiting = std::exchange(m_awaiting, true);
    m_operations.run(std::move(work), this, [&](std::exception_ptr thrown) {
        failure = thrown;
        answered = true;
        loop.quit();
    });
    // Operations that answer within run() have already called quit(), which does nothing to a loop
    // not yet started. Entering exec() then would never end, so the flag is checked first.
    if (!answered)
        loop.exec();
    m_awaiting = wasAwaiting;
    // Thrown only after m_awaiting is restored; otherwise a failed operation would leave the
    // buttons dead.
    if (failure)
        std::rethrow_exception(failure);
}

// Waits for the count to reach zero, not for one particular read, so reads asked meanwhile prolong
// the wait. The read that brings the count to zero quits the loop through m_readsWait. A failed
// read ends it as well, and its failure is told in the message line, not thrown here.
void ClassWindow::awaitReads()
{
    if (m_readsUnderWay == 0)
        return;
    QEventLoop loop;
    m_readsWait = &loop;
    const bool wasAwaiting = std::exchange(m_awaiting, true);
    loop.exec();
    m_awaiting = wasAwaiting;
    m_readsWait = nullptr;
}

void ClassWindow::fillTable(const QList<WeekRow> &rows, const QSet<int> &playing)
{
    // The columns sized to their contents once, after every cell is set: each cell's change would
    // have the header measure the whole class's rows again, several times for one drill.
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Surplus rows are removed with their items, and added rows start without any; the loop below
    // therefore creates a cell where item() is null and otherwise reuses it. A reused cell keeps
    // its alignment, which depends on the column alone.
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList texts = classRowTexts(rows[r], playing.contains(rows[r].pupil.number));
        for (int column = 0; column < ColumnCount; ++column) {
            const Qt::Alignment alignment = column == NameColumn      ? Qt::AlignLeft
                                            : column == PlayingColumn ? Qt::AlignCenter
                                                                      : Qt::AlignRight;
            // Only the cells that changed: a cell set again is drawn again.
            if (QTableWidgetItem *shown = m_table->item(r, column)) {
                if (shown->text() != texts.value(column))
                    shown->setText(texts.value(column));
            } else {
                m_table->setItem(r, column, cell(texts.value(column), alignment));
            }
        }
    }
    header->setSectionResizeMode(QHeaderView::ResizeToContents); // measured when next laid out
    // Must follow the call for all columns above, which would otherwise overwrite the name
    // column's stretching.
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
}

QString ClassWindow::message() const { return m_message->text(); }

void ClassWindow::showMessage(const QString &text, bool problem)
{
    m_message->setText(text);
    m_messageIsProblem = problem;
    m_message->setStyleSheet(problem ? QStringLiteral("color: #b40000") : QStringLiteral("color: #006400"));
}

// The file is read and judged first, so a refused roster never reaches the class data. The first
// import goes without leave to rename: it either succeeds at once or returns the renames to ask
// about. The loop goes on until a plan is imported or the teacher declines.
void ClassWindow::importRosterFile(const QString &path)
{
    const Roster roster = readRosterFile(path);
    if (roster.error) {
        showMessage(rosterRefusedText(*roster.error), true);
        return;
    }
    const auto import = [&](bool renames, const std::optional<records::RosterPlan> &shown) {
        auto plan = std::make_shared<records::RosterPlan>();
        // The result comes back through a shared plan, and the pupils and the shown plan are
        // captured by value, so the work does not depend on the caller's locals.
        awaitOperation([plan, pupils = roster.pupils, renames, shown](ClassData &data) {
            *plan = data.importRoster(pupils, renames, shown);
        });
        return *plan;
    };
    records::RosterPlan plan = import(false, std::nullopt);
    // What the teacher agreed to is done, or nothing: a class changed meanwhile is asked about again.
    while (!plan.imported) {
        // With no names to show, a question would be empty, so the plain import is tried again. It
        // may find new renames, and then the next round asks.
        if (plan.renamed.isEmpty()) { // changed meanwhile, and no rename left to ask about
            plan = import(false, std::nullopt);
            continue;
        }
        if (!askToRename(plan.renamed, plan.changedMeanwhile)) {
            showMessage(renamesDeclinedText(), false);
            return;
        }
        // Passes back the very plan the teacher was shown along with the leave to rename, so the
        // agreement covers those renames and not others that came up since.
        plan = import(true, plan);
    }
    showMessage(importedText(plan, roster.pupils.size()), false);
    readClass();
    awaitReads(); // the table shows the roster just imported
}

// A rename hands a child's drills to the new name: right for a spelling fix, wrong for another
// child given the number. Only the teacher knows which.
bool ClassWindow::askToRename(const QList<records::RosterRename> &renames, bool changedMeanwhile)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("なまえを かえる"), renameQuestionText(renames, changedMeanwhile),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("renameQuestion"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("なまえを かえる"));
    box.button(QMessageBox::No)->setText(QStringLiteral("やめる"));
    // Enter and Escape both land on No, so a rename takes a deliberate choice. The labels are
    // replaced, but the standard buttons keep their roles and exec() still returns Yes or No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Checks the sheet itself, as it can be called without the question. Nothing is sent when the
// field does not hold a valid sheet.
void ClassWindow::startForEveryone()
{
    const SheetField field = sheetField(m_sheet->text());
    if (!field.valid) {
        showMessage(badSheetText(), true);
        return;
    }
    // Mode and sheet are read from the widgets here, on the window's thread, and handed over as
    // values. A failure is thrown out of the wait, so the message below is not shown then.
    awaitOperation([mode = mode(), sheet = field.sheet](ClassData &data) { data.startForEveryone(mode, sheet); });
    showMessage(QStringLiteral("いっせい スタート: %1（%2）").arg(modeName(mode()), sheetText(field.sheet)), false);
}

// Thirty drills start at once: a stray click must not do it.
void ClassWindow::askToStartForEveryone()
{
    // Checked before asking, so the teacher is not asked to confirm a start that would be refused.
    const SheetField field = sheetField(m_sheet->text());
    if (!field.valid) {
        startForEveryone(); // tells what is wrong
        return;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("いっせい スタート"),
                    QStringLiteral("クラスの みんなの まどで いま はじめます。\n\n%1\n%2\n\nはじめますか？")
                        .arg(modeName(mode()), sheetText(field.sheet)),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("startQuestion"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はじめる"));
    box.button(QMessageBox::No)->setText(QStringLiteral("やめる"));
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes)
        startForEveryone();
}

// The shown week comes first, and chooseCsvFile() relies on that for its first button. The week's
// name is made of its days, such as 4/14〜4/20, while the terms bring their own names.
QList<Term> ClassWindow::csvChoices() const
{
    const QDate sunday = m_weekStart.addDays(6);
    const Term week{m_weekStart, sunday, QStringLiteral("%1/%2〜%3/%4")
                                             .arg(m_weekStart.month())
                                             .arg(m_weekStart.day())
                                             .arg(sunday.month())
                                             .arg(sunday.day())};
    return QList<Term>{week} + termsOfWeek(m_weekStart);
}

void ClassWindow::writeClassCsv(const QString &path, const Term &days)
{
    // Written on the operations' thread as the drills are read.
    auto csv = std::make_shared<ClassCsvWritten>();
    awaitOperation([csv, path, first = days.first, last = days.last](ClassData &data) {
        *csv = writeClassCsvFile(path, data.roster(), drillStream(data, first, last));
    });
    const ClassCsvWritten written = *csv;
    // A failure is looked at before the count, so a file that could not be written is not told as
    // one with 0 drills. The empty file is saved, yet flagged as a problem to make it stand out.
    if (written.failure)
        showMessage(QStringLiteral("CSV を ほぞん できませんでした: %1 (%2)").arg(path, *written.failure), true);
    else if (written.drills == 0) // not to be taken for the class's drills
        showMessage(QStringLiteral("%1の ドリルは 0 けん です。みだしだけの CSV を ほぞんしました: %2").arg(days.name, path),
                    true);
    else
        showMessage(QStringLiteral("%1の CSV を ほぞんしました（%2 けん）: %3").arg(days.name).arg(written.drills).arg(path),
                    false);
}

void ClassWindow::writeClassReport(const QString &path)
{
    // The term follows from the week on screen together with today's local date, in the same way
    // as in chooseReport(), so the file covers the term named in the question.
    const Term term = reportTermOf(m_weekStart, m_clock.now().toLocalTime().date());
    auto drawn = std::make_shared<std::optional<QString>>();
    awaitOperation([drawn, path, mode = mode(), term](ClassData &data) {
        *drawn = class_report::writeClassReportPdf(
            path, childReports(data.roster(), drillStream(data, term.first, term.last), mode, term));
    });
    if (const std::optional<QString> failure = *drawn)
        showMessage(QStringLiteral("おたよりを ほぞん できませんでした: %1 (%2)").arg(path, *failure), true);
    else
        showMessage(QStringLiteral("おたよりを ほぞんしました: %1").arg(path), false);
}

void ClassWindow::writeChildReports(const QString &folder)
{
    const Term term = reportTermOf(m_weekStart, m_clock.now().toLocalTime().date());
    struct Written {
        QStringList failures;
        qsizetype reports = 0;
    };
    auto written = std::make_shared<Written>();
    awaitOperation([written, folder, mode = mode(), term](ClassData &data) {
        // The roster is read once and used for both the count and the reports, so the number told
        // fits the children the files were made for.
        const QList<Pupil> roster = data.roster();
        written->reports = roster.size(); // a file for each
        written->failures = class_report::writeChildReportPdfs(
            folder, childReports(roster, drillStream(data, term.first, term.last), mode, term));
    });
    const QStringList failures = written->failures;
    // One file's failure does not hide another's: the list is shown whole, one per line. The
    // number of reports is told only when the list is empty.
    if (!failures.isEmpty())
        showMessage(QStringLiteral("ほぞん できなかった おたよりが あります (%1):\n%2").arg(folder, failures.join(u'\n')),
                    true);
    else
        showMessage(QStringLiteral("おたよりを %1 まい ほぞんしました: %2").arg(written->reports).arg(folder), false);
}

// A cancelled dialog gives an empty path, and then nothing happens. The other choosers treat their
// dialogs the same way.
void ClassWindow::chooseRosterFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("めいぼを よみこむ"), QDir::homePath(),
                                                      QStringLiteral("CSV (*.csv);;すべての ファイル (*)"));
    if (!path.isEmpty())
        importRosterFile(path);
}

// The week on screen and the term may differ: the file holds what the teacher picks by name.
void ClassWindow::chooseCsvFile()
{
    const QList<Term> choices = csvChoices();
    QMessageBox box(QMessageBox::Question, QStringLiteral("CSV で ほぞん"),
                    QStringLiteral("どの ドリルを CSV に いれますか？"), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("csvQuestion"));
    // Kept in step with `choices`: the button at index i stands for choices[i], so the position of
    // the clicked one picks the days. The first is the week, and the loop adds the terms in order.
    QList<QAbstractButton *> buttons{box.addButton(QStringLiteral("この しゅう（%1）").arg(choices.front().name),
                                                   QMessageBox::AcceptRole)};
    for (const Term &term : choices.mid(1))
        buttons << box.addButton(QStringLiteral("%1（%2/%3〜%4/%5）")
                                     .arg(term.name)
                                     .arg(term.first.month())
                                     .arg(term.first.day())
                                     .arg(term.last.month())
                                     .arg(term.last.day()),
                                 QMessageBox::AcceptRole);
    // The cancel button is left out of `buttons`, so choosing it, or closing the box, gives index
    // -1 below and ends without a file.
    box.setDefaultButton(box.addButton(QStringLiteral("やめる"), QMessageBox::RejectRole));
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    if (chosen < 0)
        return;
    // A week's name holds slashes, which would read as folders in a path: 4/14〜4/20 becomes
    // 4-14〜4-20. The replacement is made on the file name alone, before filePath() joins it to the
    // home folder.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("CSV で ほぞん"),
        QDir::home().filePath(QStringLiteral("クラスの-きろく-%1.csv").arg(choices[chosen].name).replace(u'/', u'-')),
        QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        writeClassCsv(path, choices[chosen]);
}

// The question names the term and the chart's mode, since both come from what the window shows and
// are not asked for here.
void ClassWindow::chooseReport()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("おたより"),
                    QStringLiteral("%1の おたよりを つくります（グラフは %2）。")
                        .arg(reportTermOf(m_weekStart, m_clock.now().toLocalTime().date()).name, modeName(mode())),
                    QMessageBox::NoButton, this);
    QPushButton *whole = box.addButton(QStringLiteral("クラスで 1 つの PDF"), QMessageBox::AcceptRole);
    QPushButton *each = box.addButton(QStringLiteral("ひとり 1 つずつ"), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(QStringLiteral("やめる"), QMessageBox::RejectRole));
    box.exec();
    // The two choices are told apart by the button clicked; cancelling matches neither and writes
    // nothing. One PDF needs a file name, while a PDF per child needs a folder.
    if (box.clickedButton() == whole) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("おたより"),
                                                          QDir::home().filePath(QStringLiteral("おたより.pdf")),
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty())
            writeClassReport(path);
    } else if (box.clickedButton() == each) {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("おたよりを ほぞんする フォルダ"),
                                                                 QDir::homePath());
        if (!folder.isEmpty())
            writeChildReports(folder);
    }
}
