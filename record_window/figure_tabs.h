// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A child's figures in three tabs: for one mode the last and best time, how many drills and a
// chart of the times; a table of every mode; the facts missed in the last drill and often lately.

#include "records/drill_result.h"
#include "records/record_book.h"
#include "records/store.h"

#include <QTabWidget>

#include <optional>

class QLabel;
class QTreeWidget;
class StoreAccess;
class TimeChart;

class FigureTabs : public QTabWidget {
    Q_OBJECT
public:
    FigureTabs(StoreAccess &access, const records::RecordBook &book, QWidget *parent);

    // The child's figures (nobody's: none) in the mode, read from the store; the drill just
    // finished stands in for the store's last drill when the store could not take it. Returns
    // the last drill.
    std::optional<records::DrillResult> showFigures(std::optional<qint64> child, int operation, int level);

private:
    // How many of the facts missed most often are shown.
    static constexpr int MostMissedShown = 5;

    struct Figures {
        records::ModeSummary summary; // of the shown mode
        std::optional<records::DrillResult> last; // in the shown mode
        QList<records::DayBest> days;
        QList<records::FactCount> often;
        QList<records::ModeTotals> totals; // of every mode played
    };

    void show(int operation, const Figures &figures);
    void showModes(const QList<records::ModeTotals> &totals);

    StoreAccess &m_access;
    const records::RecordBook &m_book;
    QLabel *m_mode = nullptr;
    QLabel *m_lastTime = nullptr;
    QLabel *m_bestTime = nullptr;
    QLabel *m_count = nullptr;
    TimeChart *m_chart = nullptr;
    QTreeWidget *m_modes = nullptr;
    QLabel *m_lastMissed = nullptr;
    QLabel *m_mostMissed = nullptr;
};
