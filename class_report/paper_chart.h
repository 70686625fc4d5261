// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The chart of drill times by date on paper, as the record window draws it on the screen: the
// times as a line with dots, the first-try scores as pale bars behind it, the best time starred,
// the time axis on the left and the first and last day below.

#include "records/chart_data.h"

#include <QRectF>

class QPainter;

namespace class_report {

// Draws into the area, which is in the painter's units; `unitsPerMm` sizes the lines and texts.
void paintPaperChart(QPainter &painter, const QRectF &area, double unitsPerMm, const records::ChartData &chart);

} // namespace class_report
