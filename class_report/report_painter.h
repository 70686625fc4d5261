// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The report for parents on paper: one A4 page per child with the name and 出席番号, the chart of
// the term, the best time in every mode and the facts most often missed.

#include "class_records/parent_report.h"

#include <QPageLayout>

class QPagedPaintDevice;

namespace class_report {

// A4 portrait with the margins the page is drawn for.
QPageLayout reportPageLayout();

// Paints the reports, one per page, in the order given. Returns false when painting on the device
// could not begin or a page could not be added.
bool paintReports(QPagedPaintDevice &device, const QList<class_records::ChildReport> &reports);

} // namespace class_report
