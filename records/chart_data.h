// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The chart of one child's drill times (and first-try scores) by date, worked out in fractions of
// the plot area, so that the widget drawing it only scales and paints.

#include <QDateTime>
#include <QList>

namespace records {

struct TimePoint {
    QDateTime finishedAt;
    qint64 durationMs = 0;
    int score = 0;
    bool paper = false;
};

struct ChartData {
    struct Point {
        double x = 0;      // 0 at the first drill, 1 at the last, by date and time
        double timeY = 0;  // 0 at the bottom, 1 at timeAxisMs
        double scoreY = 0; // 0 at no points, 1 at 100
        bool paper = false; // a drill played on paper
    };
    QList<Point> points; // oldest first
    int bestIndex = -1;  // the first drill of the best time; -1 when there is none
    qint64 timeAxisMs = 0; // the time at the top of the plot: a whole number of steps
    qint64 timeStepMs = 0; // between two gridlines
    QDate firstDay, lastDay;
};

// The points must be oldest first, as RecordStore::times gives them.
ChartData chartData(const QList<TimePoint> &times);

} // namespace records
