// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_report/paper_chart.h"

#include "charts/chart_marks.h"
#include "records/drill_result.h"
#include "sheets/sheet_painter.h"

#include <QPainter>

#include <algorithm>

namespace class_report {

namespace {

// Draws one chart of drill times into a rectangle and gives the painter back in the state it came
// in. Lengths are given in millimetres and converted to painter units, and the plot is set in from
// the frame to leave room for the labels. The layers then go on from back to front: score bars,
// gridlines with their labels, days, times. A chart without points gets its frame and a message
// instead.
const QColor LabelColour(0x50, 0x50, 0x50);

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
    // Leaves before the axis is worked out, and needs its own restore() to match the save() above.
    if (chart.points.isEmpty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("この がっきの きろくは まだ ありません"));
        painter.restore();
        return;
    }

    const double line = mm(4);
    // The 14 mm on the left hold the time labels; the 7 mm below hold a 1 mm gap and the 4 mm line
    // of days.
    const QRectF plot = area.adjusted(mm(14), mm(4), -mm(4), -mm(7));
    const charts::MarkSizes sizes{mm(0.3), mm(2), mm(0.5), chart.points.size() > 60 ? mm(0.4) : mm(0.8), mm(2.2),
                                  mm(0.15)};
    charts::paintScoreBars(painter, chart, plot, sizes);

    // A gridline every step, labelled with whole seconds as the record window does ("1:30").
    const qint64 steps = chart.timeAxisMs / std::max<qint64>(1, chart.timeStepMs);
    // Both ends of the axis get a line: an axis of 60000 ms with steps of 15000 gives steps = 4
    // and five lines, the one for step 1 a quarter of the way up.
    for (qint64 step = 0; step <= steps; ++step) {
        const double y = plot.bottom() - plot.height() * double(step) / double(steps);
        painter.setPen(QPen(charts::GridColour, mm(0.2)));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(LabelColour);
        painter.drawText(QRectF(area.left(), y - line / 2, plot.left() - area.left() - mm(1.5), line),
                         Qt::AlignRight | Qt::AlignVCenter, records::durationText(step * chart.timeStepMs).chopped(2));
    }
    const QRectF days(plot.left(), plot.bottom() + mm(1), plot.width(), line);
    const bool withYear = chart.firstDay.year() != chart.lastDay.year();
    if (chart.lastDay == chart.firstDay) { // one day's marks stand in the plot's middle: so does its day
        painter.drawText(days, Qt::AlignHCenter | Qt::AlignTop, charts::dayText(chart.firstDay, withYear));
    } else {
        painter.drawText(days, Qt::AlignLeft | Qt::AlignTop, charts::dayText(chart.firstDay, withYear));
        painter.drawText(days, Qt::AlignRight | Qt::AlignTop, charts::dayText(chart.lastDay, withYear));
    }

    // Painted last, so that the times lie over the bars and the gridlines.
    charts::paintTimes(painter, chart, plot, sizes);
    painter.restore();
}

} // namespace class_report
