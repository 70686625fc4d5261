// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_report/paper_chart.h"

#include "records/drill_result.h"
#include "sheets/sheet_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace class_report {

namespace {

// The record window's colours, so that a parent sees the chart the child knows.
const QColor TimeColour(0x1E, 0x5A, 0xC8);
const QColor ScoreColour(0xC8, 0xE6, 0xC8);
const QColor BestColour(0xE6, 0x3C, 0x1E);
const QColor GridColour(0xDC, 0xDC, 0xDC);
const QColor LabelColour(0x50, 0x50, 0x50);

QPainterPath star(QPointF centre, double radius)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? radius * 0.45 : radius;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF corner = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
        i ? path.lineTo(corner) : path.moveTo(corner);
    }
    path.closeSubpath();
    return path;
}

QString dayText(QDate day) { return QStringLiteral("%1/%2").arg(day.month()).arg(day.day()); }

} // namespace

void paintPaperChart(QPainter &painter, const QRectF &area, double unitsPerMm, const records::ChartData &chart)
{
    const auto mm = [&](double length) { return length * unitsPerMm; };
    painter.save();
    QFont font(QString::fromLatin1(sheets::SheetFace));
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(QPen(LabelColour, mm(0.2)));
    painter.drawRect(area);
    if (chart.points.isEmpty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("この がっきの きろくは まだ ありません"));
        painter.restore();
        return;
    }

    const double line = mm(4);
    const QRectF plot = area.adjusted(mm(14), mm(4), -mm(4), -mm(7));
    const auto at = [&](double x, double y) {
        return QPointF(plot.left() + x * plot.width(), plot.bottom() - y * plot.height());
    };

    const double barWidth = std::clamp(plot.width() / (chart.points.size() * 2.0), mm(0.3), mm(2));
    for (const auto &point : chart.points) {
        const QPointF top = at(point.x, point.scoreY);
        painter.fillRect(QRectF(top.x() - barWidth / 2, top.y(), barWidth, plot.bottom() - top.y()), ScoreColour);
    }

    // A gridline every step, labelled with whole seconds as the record window does ("1:30").
    const qint64 steps = chart.timeAxisMs / std::max<qint64>(1, chart.timeStepMs);
    for (qint64 step = 0; step <= steps; ++step) {
        const double y = plot.bottom() - plot.height() * double(step) / double(steps);
        painter.setPen(QPen(GridColour, mm(0.2)));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(LabelColour);
        painter.drawText(QRectF(area.left(), y - line / 2, plot.left() - area.left() - mm(1.5), line),
                         Qt::AlignRight | Qt::AlignVCenter, records::durationText(step * chart.timeStepMs).chopped(2));
    }
    const QRectF days(plot.left(), plot.bottom() + mm(1), plot.width(), line);
    painter.drawText(days, Qt::AlignLeft | Qt::AlignTop, dayText(chart.firstDay));
    if (chart.lastDay != chart.firstDay)
        painter.drawText(days, Qt::AlignRight | Qt::AlignTop, dayText(chart.lastDay));

    QPolygonF polyline;
    for (const auto &point : chart.points)
        polyline << at(point.x, point.timeY);
    painter.setPen(QPen(TimeColour, mm(0.5)));
    painter.drawPolyline(polyline);
    painter.setBrush(TimeColour);
    const double dot = chart.points.size() > 60 ? mm(0.4) : mm(0.8);
    for (const QPointF &corner : polyline)
        painter.drawEllipse(corner, dot, dot);

    painter.setPen(QPen(BestColour.darker(130), mm(0.15)));
    painter.setBrush(BestColour);
    painter.drawPath(star(polyline[chart.bestIndex], mm(2.2)));
    painter.restore();
}

} // namespace class_report
