// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/time_chart.h"

#include "charts/chart_marks.h"

#include "records/drill_result.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using charts::BestColour;
using charts::GridColour;
using charts::ScoreColour;
using charts::TimeColour;
// Turns the fractions in records::ChartData into widget coordinates and paints them. setData()
// stores the data and asks for a repaint; paintEvent() then calls layout(), which works out the
// plot and the text rectangles from the widget's size and font, and draws from that result.
// layout() stores nothing in the widget, so a resize or a new font needs no extra step before the
// next paint. Marks are painted by the charts functions, which get the same data and plot
// rectangle.
constexpr double LabelGap = 4; // the least room between two texts, and between a text and the plot

// Whole seconds: "1:30".
QString timeText(qint64 ms) { return records::durationText(ms).chopped(2); }

// The order in which the points' days are labelled while there is room: the last (today, as a
// rule), the first, and the one before the last, so that a child sees yesterday against today;
// then the middle of each gap between days labelled, the widest gaps first.
QList<int> dayLabelOrder(int points)
{
    QList<int> order;
    for (int i : {points - 1, 0, points - 2})
        if (i >= 0 && !order.contains(i))
            order.append(i);
    QList<std::pair<int, int>> gaps{{0, points - 2}};
    for (qsizetype next = 0; next < gaps.size(); ++next) {
        const auto [from, to] = gaps[next];
        if (to - from < 2)
            continue;
        const int middle = (from + to) / 2;
        order.append(middle);
        gaps.append({from, middle});
        gaps.append({middle, to});
    }
    return order;
}

// A period's text under the chart: its day alone after a label of the same month ("29"), else
// with the month ("1/2"), the first with the year where the chart spans more than one; a month's
// period by its month.
QString periodText(const records::ChartData &chart, QDate start, std::optional<QDate> before)
{
    const bool withYear = chart.firstDay.year() != chart.lastDay.year();
    if (chart.period == records::ChartPeriod::Month)
        return withYear ? QStringLiteral("%1/%2").arg(start.year()).arg(start.month())
                        : QStringLiteral("%1月").arg(start.month());
    if (before && before->year() == start.year() && before->month() == start.month())
        return QString::number(start.day());
    return charts::dayText(start, withYear && !before);
}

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

// With a font line of 20 this asks for 480 by 240.
QSize TimeChart::sizeHint() const
{
    const int line = fontMetrics().height();
    return {24 * line, 12 * line};
}

QSize TimeChart::minimumSizeHint() const
{
    const int line = fontMetrics().height();
    return {16 * line, 8 * line};
}

TimeChart::Layout TimeChart::layout() const
{
    Layout layout;
    const QFontMetricsF metrics(font());
    const double line = metrics.height();
    const auto textRect = [&](const QString &text, double left, double top) {
        return Label{text, QRectF(left, top, metrics.horizontalAdvance(text), line)};
    };

    // The legend in the top right corner; the time labels left of the plot, the days below it.
    const double timeLabelsWidth = metrics.horizontalAdvance(QStringLiteral("00:00"));
    layout.plot = QRectF(rect()).adjusted(timeLabelsWidth + 2 * LabelGap, line + 2 * LabelGap, -LabelGap - line / 2,
                                          -line - LabelGap);
    const QRectF &plot = layout.plot;
    if (m_data.points.isEmpty() || plot.width() <= 0 || plot.height() <= 0)
        return layout;

    const double key = metrics.ascent() * 0.7;
    const std::pair<QString, QColor> legend[] = {{QStringLiteral("タイム"), TimeColour},
                                                 {QStringLiteral("てん"), ScoreColour.darker(115)}};
    double legendWidth = 0;
    for (const auto &[text, colour] : legend)
        legendWidth += key + LabelGap + metrics.horizontalAdvance(text) + 2 * LabelGap;
    double x = std::max(plot.left(), plot.right() - legendWidth + 2 * LabelGap);
    for (const auto &[text, colour] : legend) {
        const Label label = textRect(text, x + key + LabelGap, LabelGap);
        layout.legend.append({QRectF(x, LabelGap + (line - key) / 2, key, key), colour, label});
        x = label.rect.right() + 2 * LabelGap;
    }

    // A gridline every step; a label on every so many of them, as many as the plot's height holds.
    const double stepHeight = plot.height() * double(m_data.timeStepMs) / double(m_data.timeAxisMs);
    const int labelEvery = std::max(1, int(std::ceil((line + LabelGap) / stepHeight)));
    for (qint64 step = 0; step * m_data.timeStepMs <= m_data.timeAxisMs; ++step) {
        const double y = plot.bottom() - step * stepHeight;
        layout.gridlines.append(y);
        if (step % labelEvery == 0) {
            const QString text = timeText(step * m_data.timeStepMs);
            const double width = metrics.horizontalAdvance(text);
            layout.times.append(textRect(text, plot.left() - LabelGap - width, y - line / 2));
        }
    }

    // Each day under its point, right of the time axis's labels and within the chart; taken in
    // dayLabelOrder while it keeps clear of those already there.
    const double daysTop = plot.bottom() + LabelGap / 2;
    const double daysRight = rect().right() + 1 - LabelGap;
    const auto dayLabels = [&](const QList<int> &indexes) {
        QList<Label> placed;
        std::optional<QDate> before;
        for (int i : indexes) {
            const records::ChartData::Point &point = m_data.points[i];
            Label label = textRect(periodText(m_data, point.start, before), 0, daysTop);
            label.rect.moveLeft(std::clamp(plot.left() + point.x * plot.width() - label.rect.width() / 2, plot.left(),
                                           std::max(plot.left(), daysRight - label.rect.width())));
            if (!placed.isEmpty() && label.rect.left() < placed.back().rect.right() + 2 * LabelGap)
                return std::optional<QList<Label>>();
            placed.append(label);
            before = point.start;
        }
        return std::optional(placed);
    };
    QList<int> labelled;
    for (int i : dayLabelOrder(int(m_data.points.size()))) {
        QList<int> tried = labelled;
        tried.insert(std::lower_bound(tried.begin(), tried.end(), i), i);
        if (const std::optional<QList<Label>> placed = dayLabels(tried)) {
            labelled = tried;
            layout.days = *placed;
        }
    }

    // "ベスト" above the star, or below it when the star is near the top; never outside the plot.
    const auto &best = m_data.points[m_data.bestIndex];
    layout.star = QPointF(plot.left() + best.x * plot.width(), plot.bottom() - best.timeY * plot.height());
    layout.starRadius = line * 0.6;
    Label bestLabel = textRect(QStringLiteral("ベスト"), 0, 0);
    bestLabel.rect.moveLeft(std::clamp(layout.star.x() - bestLabel.rect.width() / 2, plot.left(),
                                       plot.right() - bestLabel.rect.width()));
    bestLabel.rect.moveBottom(layout.star.y() - layout.starRadius - 2);
    if (bestLabel.rect.top() < plot.top())
        bestLabel.rect.moveTop(layout.star.y() + layout.starRadius + 2);
    if (plot.contains(bestLabel.rect))
        layout.best = bestLabel;

    // A time beyond the axis beside its mark at the top: to its right, or to its left where the
    // plot ends; left out where it would lie over another text.
    for (const records::ChartData::Point &point : m_data.points) {
        if (!point.beyondAxis)
            continue;
        const double x = plot.left() + point.x * plot.width();
        Label label = textRect(timeText(point.bestMs), x + layout.starRadius, plot.top() + LabelGap / 2);
        if (label.rect.right() > plot.right())
            label.rect.moveRight(x - layout.starRadius);
        const auto clear = [&](const Label &other) { return !other.rect.intersects(label.rect.adjusted(-LabelGap, 0, LabelGap, 0)); };
        if (plot.contains(label.rect) && std::all_of(layout.beyondAxis.begin(), layout.beyondAxis.end(), clear)
            && (!layout.best || clear(*layout.best)))
            layout.beyondAxis.append(label);
    }
    return layout;
}

QList<TimeChart::Label> TimeChart::labels(const Layout &layout)
{
    QList<Label> all = layout.times + layout.days;
    for (const Layout::Key &key : layout.legend)
        all << key.label;
    if (layout.best)
        all << *layout.best;
    return all + layout.beyondAxis;
}

void TimeChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    if (m_data.points.isEmpty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("まだ きろくが ありません"));
        return;
    }
    const Layout layout = this->layout();
    const QRectF &plot = layout.plot;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double line = QFontMetricsF(font()).height();
    const auto drawLabel = [&](const Label &label) { painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignTop, label.text); };

    const charts::MarkSizes sizes{1.0, line / 2, std::max(2.0, line / 8), (m_data.points.size() > 60 ? 0.1 : 0.2) * line,
                                  layout.starRadius, std::max(1.0, line / 10)};
    charts::paintScoreBars(painter, m_data, plot, sizes);
    painter.setPen(GridColour);
    for (double y : layout.gridlines)
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(Qt::darkGray);
    for (const Label &label : layout.times + layout.days)
        drawLabel(label);

    charts::paintTimes(painter, m_data, plot, sizes);
    painter.setPen(TimeColour);
    for (const Label &label : layout.beyondAxis)
        drawLabel(label);
    painter.setPen(BestColour);
    if (layout.best)
        drawLabel(*layout.best);

    painter.setPen(Qt::darkGray);
    for (const Layout::Key &key : layout.legend) {
        painter.fillRect(key.square, key.colour);
        drawLabel(key.label);
    }
}
