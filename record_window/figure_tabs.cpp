// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/figure_tabs.h"

#include "record_access/store_access.h"
#include "record_window/time_chart.h"
#include "record_window/window_label.h"
#include "drill/mode_names.h"
#include "records/chart_data.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds three tab pages once, then refills their labels, chart and list whenever figures are
// shown. showFigures gathers one Figures value from the store and from the record book's unfiled
// drill, and hands it to show, which writes the texts and passes the totals on to showModes. No
// figures are kept between calls: what is on the screen is replaced by the next call, and
// showFigures returns the last drill for the caller to use. A time or list of facts that does not
// exist appears as a dash.
const QString NoValue = QStringLiteral("—");

// Keeps the order of the facts given. An empty list gives an empty text, so show deals with a
// drill without misses before it calls this.
QString factsText(int operation, const QList<records::Fact> &facts)
{
    QStringList texts;
    for (const records::Fact &fact : facts)
        texts << records::factText(operation, fact);
    return texts.join(QStringLiteral("、 "));
}

} // namespace

// The access and the book are held as references and must outlive the tabs. Nothing is read from
// the store here; the figures come with the first showFigures.
FigureTabs::FigureTabs(StoreAccess &access, const records::RecordBook &book, QWidget *parent)
    : QTabWidget(parent), m_access(access), m_book(book)
{
    setObjectName(QStringLiteral("tabs"));
    auto *modePage = new QWidget(this);
    auto *modeColumn = new QVBoxLayout(modePage);
    modeColumn->setContentsMargins(4, 4, 4, 4);
    m_mode = windowLabel(modePage, "mode", 0, true);
    modeColumn->addWidget(m_mode);
    auto *figures = new QGridLayout;
    // The grid is not yet part of the page's layout when the rows are added, so the captions are
    // given the page as parent directly.
    const auto addFigure = [&](int row, const QString &caption, QLabel *value) {
        figures->addWidget(new QLabel(caption, modePage), row, 0);
        figures->addWidget(value, row, 1);
    };
    m_lastTime = windowLabel(modePage, "lastTime", 16.5, true);
    m_bestTime = windowLabel(modePage, "bestTime", 13.5, true);
    m_count = windowLabel(modePage, "drillCount");
    addFigure(0, QStringLiteral("さいごの タイム"), m_lastTime);
    addFigure(1, QStringLiteral("ベスト タイム"), m_bestTime);
    addFigure(2, QStringLiteral("ドリルの かいすう"), m_count);
    // The spare width goes to the values, and the captions keep the width of their text.
    figures->setColumnStretch(1, 1);
    modeColumn->addLayout(figures);
    m_chart = new TimeChart(modePage);
    m_chart->setObjectName(QStringLiteral("chart"));
    // The only stretch in this column, so the chart takes the height that the labels leave over.
    modeColumn->addWidget(m_chart, 1);
    addTab(modePage, QStringLiteral("グラフ"));

    // A list with columns rather than a table: it has no row headers, which a screen reader would
    // find without a place on the screen.
    m_modes = new QTreeWidget(this);
    m_modes->setObjectName(QStringLiteral("modes"));
    m_modes->setColumnCount(4);
    m_modes->setHeaderLabels({QStringLiteral("しゅるい"), QStringLiteral("かいすう"), QStringLiteral("さいご"),
                              QStringLiteral("ベスト")});
    // The rows are all at the top level with nothing to unfold, so no room is kept for branch
    // arrows.
    m_modes->setRootIsDecorated(false);
    m_modes->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Has to follow the line above, which sets the mode of every column and would undo this
    // exception.
    m_modes->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents); // the mode's name whole
    m_modes->header()->setSectionsMovable(false);
    m_modes->setWordWrap(false);
    // With the next two lines this makes the list one for reading only: no cell opens for editing,
    // a click marks no row, and the Tab key passes it by.
    m_modes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_modes->setSelectionMode(QAbstractItemView::NoSelection);
    m_modes->setFocusPolicy(Qt::NoFocus);
    addTab(m_modes, QStringLiteral("ぜんぶの しゅるい"));

    auto *missedPage = new QWidget(this);
    auto *missedColumn = new QVBoxLayout(missedPage);
    missedColumn->addWidget(new QLabel(QStringLiteral("さいごの ドリルで まちがえた もんだい"), missedPage));
    m_lastMissed = windowLabel(missedPage, "lastMissed");
    m_lastMissed->setWordWrap(true);
    missedColumn->addWidget(m_lastMissed);
    // Counted over the last 100 drills (Store::mostMissed's recentDrills): what the child misses now.
    missedColumn->addWidget(new QLabel(QStringLiteral("さいきん よく まちがえる もんだい"), missedPage));
    m_mostMissed = windowLabel(missedPage, "mostMissed");
    m_mostMissed->setWordWrap(true);
    missedColumn->addWidget(m_mostMissed);
    missedColumn->addStretch(1);
    addTab(missedPage, QStringLiteral("まちがい"));
}

// Without a child neither store call is made and the figures keep their defaults, but the record
// book is still asked, so nobody's unfiled drill can be shown and returned.
std::optional<records::DrillResult> FigureTabs::showFigures(std::optional<qint64> child, int operation, int level)
{
    m_mode->setText(records::operationName(operation) + QStringLiteral("・") + records::levelName(level));
    Figures figures;
    // The result is not looked at: what could not be read stays at its default and the tabs are
    // filled all the same.
    if (child)
        m_access.use([&](records::Store &store) {
            figures.summary = store.summary(*child, operation, level);
            figures.days = store.dailyBests(*child, operation, level);
            figures.often = store.mostMissed(*child, operation, MostMissedShown);
        });
    // The unfiled drill goes before the store's last one, which is used only when the book has
    // none. The count and the best time still come from the store's summary alone.
    figures.last = m_book.unfiledLast(child, operation, level);
    if (!figures.last && figures.summary.last)
        figures.last = figures.summary.last->result;
    // A call of its own, so the totals are still asked for when the first call has returned false.
    // They cover the child's modes, not just the one shown.
    if (child)
        m_access.use([&](records::Store &store) { figures.totals = store.modeSummaries(*child); });
    show(operation, figures);
    return figures.last;
}

void FigureTabs::show(int operation, const Figures &figures)
{
    const std::optional<records::DrillResult> &last = figures.last;
    m_lastTime->setText(last ? records::durationText(last->durationMs) : NoValue);
    m_bestTime->setText(figures.summary.bestMs ? records::durationText(*figures.summary.bestMs) : NoValue);
    m_count->setText(QStringLiteral("%1 かい").arg(figures.summary.count));
    m_chart->setData(records::chartData(figures.days));
    // Three cases are told apart: no drill gives the dash, a drill without misses gives praise,
    // and otherwise the missed facts are listed. The first test must stay first, since the others
    // look into the drill.
    if (!last)
        m_lastMissed->setText(NoValue);
    else if (last->missed.isEmpty())
        m_lastMissed->setText(QStringLiteral("ぜんぶ 1かいで せいかい!"));
    else
        m_lastMissed->setText(factsText(operation, last->missed));
    QStringList oftenTexts;
    // A fact missed three times becomes its text followed by (3かい). The order is the one the store
    // returned.
    for (const records::FactCount &count : figures.often)
        oftenTexts << QStringLiteral("%1 (%2かい)").arg(records::factText(operation, count.fact)).arg(count.times);
    m_mostMissed->setText(oftenTexts.isEmpty() ? NoValue : oftenTexts.join(QStringLiteral("、 ")));
    showModes(figures.totals);
}

// Makes a row for each pair of operation and level, whether played or not, with the levels running
// fastest. With 3 levels, operation 1 at level 2 would be row 1 * 3 + 2 = 5, counted from 0.
void FigureTabs::showModes(const QList<records::ModeTotals> &totals)
{
    const int operations = int(drill::OperationNames.size());
    const int levels = int(drill::LevelNames.size());
    // Deletes the old rows but leaves the column headings. Without it each showing would add
    // another full set of rows.
    m_modes->clear();
    for (int operation = 0; operation < operations; ++operation)
        for (int level = 0; level < levels; ++level) {
            // Stands for a mode without drills and is replaced when the totals hold an entry for
            // this pair.
            records::ModeTotals line{operation, level, 0, 0, 0};
            for (const records::ModeTotals &each : totals)
                if (each.operation == operation && each.level == level)
                    line = each;
            // The count decides whether times are shown: the zeros of a mode never played would
            // otherwise read as real times.
            const QStringList cells{records::operationName(operation) + QStringLiteral("・") + records::levelName(level),
                                    QString::number(line.count),
                                    line.count ? records::durationText(line.lastMs) : NoValue,
                                    line.count ? records::durationText(line.bestMs) : NoValue};
            // Giving the list as parent appends the row and hands over its ownership, so clear
            // deletes it later.
            auto *item = new QTreeWidgetItem(m_modes, cells);
            // Starts at 1 to leave the mode's name aligned as text.
            for (int column = 1; column < cells.size(); ++column)
                item->setTextAlignment(column, Qt::AlignCenter);
        }
}
