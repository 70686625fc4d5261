// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The chart of the record window: drill times by date as a line with dots, the first-try score as
// pale bars behind it, the best time marked with a star, a drill played on paper as a hollow ring.

#include "records/chart_data.h"

#include <QWidget>

#include <optional>

class TimeChart : public QWidget {
    Q_OBJECT
public:
    explicit TimeChart(QWidget *parent = nullptr);

    void setData(const records::ChartData &data);
    const records::ChartData &data() const { return m_data; }

    // A text of the chart and the rectangle it is drawn in, in the widget's coordinates.
    struct Label {
        QString text;
        QRectF rect;
    };
    // Where everything goes at the widget's size and font, as the chart is painted. The labels are
    // spaced by the font's height, so that none lies over another at any scale.
    struct Layout {
        QRectF plot;
        QList<double> gridlines;               // the y of every gridline, from the bottom
        QList<Label> times;                    // the time of every so many gridlines, left of the plot
        // Below the plot, each under its point: the last day and the one before it, the first,
        // and as many between as there is room for.
        QList<Label> days;
        QList<Label> beyondAxis;               // the time of a point beyond the axis, beside it
        struct Key {
            QRectF square;
            QColor colour;
            Label label; // what the colour stands for
        };
        QList<Key> legend;                     // in the top right corner
        QPointF star;                          // the best time's point
        double starRadius = 0;
        std::optional<Label> best;             // "ベスト" by the star, when the plot has room for it
    };
    Layout layout() const;
    // Every text of the layout (the time axis, the days, the legend, the best time's label, the
    // times beyond the axis).
    static QList<Label> labels(const Layout &layout);

    // In lines of the font, so that the chart grows with it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    records::ChartData m_data;
};
