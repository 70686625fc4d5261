// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "charts/chart_marks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

// A five-pointed star around the centre.
QPainterPath star(QPointF centre, double radius)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Even corners lie on the outer radius and odd ones at 0.45 of it: with a radius of 8 the
        // notches are 3.6 from the centre.
        const double r = i % 2 ? radius * 0.45 : radius;
        // Starts straight up, since the painter's y grows downwards, and turns 36 degrees for each
        // corner: i = 0 is the top tip, i = 5 the notch straight below the centre.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF corner = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
        i ? path.lineTo(corner) : path.moveTo(corner);
    }
    path.closeSubpath();
    return path;
}

} // namespace

// Scales x and y by the plot's size, so that 0 to 1 spans it. y is counted up from the bottom
// edge: in a plot from top 20 to bottom 120, a y of 0.25 lies at 95.
QPointF pointInPlot(const QRectF &plot, double x, double y)
{
    return QPointF(plot.left() + x * plot.width(), plot.bottom() - y * plot.height());
}

void paintScoreBars(QPainter &painter, const records::ChartData &chart, const QRectF &plot, const MarkSizes &sizes)
{
    // Without points the width below would be divided by zero.
    if (chart.points.isEmpty())
        return;
    // A bar takes half of its point's share of the plot, within the limits: 20 points across 400
    // units give 10, which the default widest bar cuts to 8.
    const double width = std::clamp(plot.width() / (chart.points.size() * 2.0), sizes.narrowestBar, sizes.widestBar);
    for (const auto &point : chart.points) {
        const QPointF top = pointInPlot(plot, point.x, point.scoreY);
        painter.fillRect(QRectF(top.x() - width / 2, top.y(), width, plot.bottom() - top.y()), ScoreColour);
    }
}

// The polyline has one corner for each point, in the same order, so an index into one, bestIndex
// included, holds for the other.
void paintTimes(QPainter &painter, const records::ChartData &chart, const QRectF &plot, const MarkSizes &sizes)
{
    QPolygonF polyline;
    for (const auto &point : chart.points)
        polyline << pointInPlot(plot, point.x, point.timeY);
    painter.save();
    painter.setPen(QPen(TimeColour, sizes.line));
    // Drawn before the marks, so that the white inside of a ring or triangle hides the line
    // beneath it.
    painter.drawPolyline(polyline);
    for (int i = 0; i < polyline.size(); ++i) {
        if (chart.points[i].beyondAxis) {
            const double side = 3 * sizes.dot;
            // The tip is the point itself and the base lies below it: a dot of 2 gives a triangle
            // 12 wide and 10.2 high.
            const QPointF tip = polyline[i];
            painter.setBrush(chart.points[i].paper ? QColor(Qt::white) : TimeColour);
            painter.setPen(QPen(TimeColour, sizes.outline));
            painter.drawPolygon(QPolygonF({tip, tip + QPointF(side, 1.7 * side), tip + QPointF(-side, 1.7 * side)}));
        } else if (chart.points[i].paper) {
            painter.setBrush(Qt::white);
            painter.setPen(QPen(TimeColour, sizes.outline));
            painter.drawEllipse(polyline[i], 2 * sizes.dot, 2 * sizes.dot);
        } else {
            painter.setBrush(TimeColour);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(polyline[i], sizes.dot, sizes.dot);
        }
    }
    // An index outside the points, such as -1, draws no star. The star comes last, so that it
    // covers its own point's mark.
    if (chart.bestIndex >= 0 && chart.bestIndex < polyline.size()) {
        painter.setPen(QPen(BestColour.darker(130), sizes.outline));
        painter.setBrush(BestColour);
        painter.drawPath(star(polyline[chart.bestIndex], sizes.star));
    }
    painter.restore();
}

// Month and day are written without leading zeros, so the texts do not sort by date.
QString dayText(QDate day, bool withYear)
{
    const QString monthDay = QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
    return withYear ? QString::number(day.year()) + QLatin1Char('/') + monthDay : monthDay;
}

} // namespace charts
