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
    // The margins hold the texts: the time labels at the left, one line for the legend above, one
    // line for the days below.
    layout.plot = QRectF(rect()).adjusted(timeLabelsWidth + 2 * LabelGap, line + 2 * LabelGap, -LabelGap - line / 2,
                                          -line - LabelGap);
    const QRectF &plot = layout.plot;
    // An early return leaves only the plot filled in. The code below relies on this guard: without
    // points the time axis is 0, which would be divided by, and bestIndex is -1.
    if (m_data.points.isEmpty() || plot.width() <= 0 || plot.height() <= 0)
        return layout;

    const double key = metrics.ascent() * 0.7;
    const std::pair<QString, QColor> legend[] = {{QStringLiteral("タイム"), TimeColour},
                                                 {QStringLiteral("てん"), ScoreColour.darker(115)}};
    double legendWidth = 0;
    for (const auto &[text, colour] : legend)
        legendWidth += key + LabelGap + metrics.horizontalAdvance(text) + 2 * LabelGap;
    // The sum above counts a gap of 2 * LabelGap after the last entry too; adding it back puts the
    // end of the last text on the plot's right edge. In a narrow plot the legend starts at the
    // left edge instead.
    double x = std::max(plot.left(), plot.right() - legendWidth + 2 * LabelGap);
    for (const auto &[text, colour] : legend) {
        const Label label = textRect(text, x + key + LabelGap, LabelGap);
        layout.legend.append({QRectF(x, LabelGap + (line - key) / 2, key, key), colour, label});
        x = label.rect.right() + 2 * LabelGap;
    }

    // A gridline every step; a label on every so many of them, as many as the plot's height holds.
    const double stepHeight = plot.height() * double(m_data.timeStepMs) / double(m_data.timeAxisMs);
    // With a plot 100 high, six steps and a line of 16, a step is about 16.7 high and a label
    // needs 20, so every second gridline gets one. Step 0 is always labelled.
    const int labelEvery = std::max(1, int(std::ceil((line + LabelGap) / stepHeight)));
    // Counted in whole milliseconds, so rounding cannot lose the top gridline: an axis of 90000
    // with steps of 15000 gives steps 0 to 6.
    for (qint64 step = 0; step * m_data.timeStepMs <= m_data.timeAxisMs; ++step) {
        const double y = plot.bottom() - step * stepHeight;
        layout.gridlines.append(y);
        if (step % labelEvery == 0) {
            const QString text = timeText(step * m_data.timeStepMs);
            const double width = metrics.horizontalAdvance(text);
            layout.times.append(textRect(text, plot.left() - LabelGap - width, y - line / 2));
        }
    }

    const double daysTop = plot.bottom() + LabelGap / 2;
    // Both days show the year as soon as the drills run over a new year.
    const bool withYear = m_data.firstDay.year() != m_data.lastDay.year();
    layout.days.append(textRect(charts::dayText(m_data.firstDay, withYear), plot.left(), daysTop));
    if (m_data.lastDay != m_data.firstDay) {
        const QString last = charts::dayText(m_data.lastDay, withYear);
        Label lastDay = textRect(last, plot.right() - metrics.horizontalAdvance(last), daysTop);
        // Dropped when it would come closer than two gaps to the first day's label.
        if (lastDay.rect.left() >= layout.days.front().rect.right() + 2 * LabelGap)
            layout.days.append(lastDay);
    }

    // "ベスト" above the star, or below it when the star is near the top; never outside the plot.
    const auto &best = m_data.points[m_data.bestIndex];
    // y grows downwards, so the height is taken from the bottom: timeY 0.5 in a plot 180 high with
    // its bottom at 200 gives 110.
    layout.star = QPointF(plot.left() + best.x * plot.width(), plot.bottom() - best.timeY * plot.height());
    layout.starRadius = line * 0.6;
    Label bestLabel = textRect(QStringLiteral("ベスト"), 0, 0);
    bestLabel.rect.moveLeft(std::clamp(layout.star.x() - bestLabel.rect.width() / 2, plot.left(),
                                       plot.right() - bestLabel.rect.width()));
    bestLabel.rect.moveBottom(layout.star.y() - layout.starRadius - 2);
    if (bestLabel.rect.top() < plot.top())
        bestLabel.rect.moveTop(layout.star.y() + layout.starRadius + 2);
    // When neither place holds the whole label, best stays empty and paintEvent() draws none.
    if (plot.contains(bestLabel.rect))
        layout.best = bestLabel;
    return layout;
}

QList<TimeChart::Label> TimeChart::labels(const Layout &layout)
{
    QList<Label> all = layout.times + layout.days;
    for (const Layout::Key &key : layout.legend)
        all << key.label;
    if (layout.best)
        all << *layout.best;
    return all;
}

// The order of painting is the order of the layers: bars, gridlines, axis texts, then the times,
// so that a gridline never crosses a time's mark.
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
    // The new variable already hides the method's name here, so the call needs this->.
    const Layout layout = this->layout();
    const QRectF &plot = layout.plot;
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double line = QFontMetricsF(font()).height();
    const auto drawLabel = [&](const Label &label) { painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignTop, label.text); };

    // Above 60 points the fourth size is halved: with a line of 16 it goes from 3.2 to 1.6.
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
    painter.setPen(BestColour);
    if (layout.best)
        drawLabel(*layout.best);

    painter.setPen(Qt::darkGray);
    for (const Layout::Key &key : layout.legend) {
        painter.fillRect(key.square, key.colour);
        drawLabel(key.label);
    }
}
