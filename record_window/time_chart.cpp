// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/time_chart.h"

#include "records/drill_result.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor TimeColour(0x1E, 0x5A, 0xC8);
const QColor ScoreColour(0xC8, 0xE6, 0xC8);
const QColor BestColour(0xE6, 0x3C, 0x1E);
const QColor GridColour(0xDC, 0xDC, 0xDC);

// A five-pointed star around the centre.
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

TimeChart::TimeChart(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TimeChart::setData(const records::ChartData &data)
{
    m_data = data;
    update();
}

void TimeChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(font());
    if (m_data.points.isEmpty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("まだ きろくが ありません"));
        return;
    }

    // The plot, with room for the time labels on the left and the dates below.
    const int left = metrics.horizontalAdvance(QStringLiteral("00:00.0")) + 6;
    const QRectF plot = QRectF(rect()).adjusted(left, metrics.height() + 6, -10, -metrics.height() - 4); // the key above
    const auto at = [&](double x, double y) {
        return QPointF(plot.left() + x * plot.width(), plot.bottom() - y * plot.height());
    };

    // Scores first, so that the times are drawn over them.
    const double barWidth = std::clamp(plot.width() / (m_data.points.size() * 2.0), 1.0, 8.0);
    for (const auto &point : m_data.points) {
        const QPointF top = at(point.x, point.scoreY);
        painter.fillRect(QRectF(top.x() - barWidth / 2, top.y(), barWidth, plot.bottom() - top.y()), ScoreColour);
    }

    painter.setPen(GridColour);
    for (qint64 ms = 0; ms <= m_data.timeAxisMs; ms += m_data.timeStepMs) {
        const double y = at(0, double(ms) / double(m_data.timeAxisMs)).y();
        painter.setPen(GridColour);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::darkGray);
        const QString label = records::durationText(ms).chopped(2); // whole seconds: "1:30"
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, dayText(m_data.firstDay));
    if (m_data.lastDay != m_data.firstDay)
        painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), metrics.height()),
                         Qt::AlignRight | Qt::AlignTop, dayText(m_data.lastDay));

    QPolygonF line;
    for (const auto &point : m_data.points)
        line << at(point.x, point.timeY);
    painter.setPen(QPen(TimeColour, 2));
    painter.drawPolyline(line);
    painter.setBrush(TimeColour);
    const double dot = m_data.points.size() > 60 ? 1.5 : 3;
    for (const QPointF &corner : line)
        painter.drawEllipse(corner, dot, dot);

    const QPointF best = line[m_data.bestIndex];
    painter.setPen(QPen(BestColour.darker(130), 1));
    painter.setBrush(BestColour);
    painter.drawPath(star(best, 9));
    // The label above the star, or below it when the star is at the top; always inside the plot.
    painter.setPen(BestColour);
    const QString bestLabel = QStringLiteral("ベスト");
    const double labelWidth = metrics.horizontalAdvance(bestLabel);
    const double labelX = std::clamp(best.x() - labelWidth / 2, plot.left(), plot.right() - labelWidth);
    const double above = best.y() - 11 - metrics.descent();
    const double labelY = above - metrics.ascent() >= plot.top() ? above : best.y() + 11 + metrics.ascent();
    painter.drawText(QPointF(labelX, labelY), bestLabel);

    // What the two series are, in the top right corner.
    const QString timeLegend = QStringLiteral("タイム");
    const QString scoreLegend = QStringLiteral("てん");
    const double key = metrics.ascent() * 0.7;
    double x = plot.right() - metrics.horizontalAdvance(timeLegend) - metrics.horizontalAdvance(scoreLegend) - 3 * key - 12;
    const double y = 2;
    painter.fillRect(QRectF(x, y + (metrics.height() - key) / 2, key, key), TimeColour);
    x += key + 3;
    painter.setPen(Qt::darkGray);
    painter.drawText(QPointF(x, y + metrics.ascent()), timeLegend);
    x += metrics.horizontalAdvance(timeLegend) + 9;
    painter.fillRect(QRectF(x, y + (metrics.height() - key) / 2, key, key), ScoreColour.darker(115));
    x += key + 3;
    painter.drawText(QPointF(x, y + metrics.ascent()), scoreLegend);
}
