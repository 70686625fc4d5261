// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The marks of a chart of drill times, drawn the same in the record window and on the report for
// parents, so that a parent sees the chart the child knows: a green bar for each period's score,
// a blue line through its best times with a dot for each (a hollow ring where the best was played
// on paper; a triangle pointing up, at the top, for a time beyond the axis) and a red star on the
// best of all.

#include "records/chart_data.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace charts {

inline const QColor TimeColour(0x1E, 0x5A, 0xC8);
inline const QColor ScoreColour(0xC8, 0xE6, 0xC8);
inline const QColor BestColour(0xE6, 0x3C, 0x1E);
inline const QColor GridColour(0xDC, 0xDC, 0xDC);

// In the painter's units.
struct MarkSizes {
    double narrowestBar = 1;
    double widestBar = 8;
    double line = 2;     // the line of times
    double dot = 2;      // a period's dot, with a ring twice as wide
    double star = 8;     // the star's outer radius
    double outline = 1;  // of the star and the rings
};

// Where a point of the chart lies in the plot.
QPointF pointInPlot(const QRectF &plot, double x, double y);

// The scores, drawn first so that the times are drawn over them.
void paintScoreBars(QPainter &painter, const records::ChartData &chart, const QRectF &plot, const MarkSizes &sizes);
// The times and the star on the best; the chart must have points.
void paintTimes(QPainter &painter, const records::ChartData &chart, const QRectF &plot, const MarkSizes &sizes);

// "12/1"; with the year when the chart spans more than one ("2016/12/1").
QString dayText(QDate day, bool withYear);

} // namespace charts
