// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The report for parents on paper: one A4 page per child with the name and 出席番号, the chart of
// the term, the best time in every mode and the facts most often missed.

#include "class_records/parent_report.h"

#include <QPageLayout>

#include <memory>

class QPagedPaintDevice;

namespace class_report {

// A4 portrait with the margins the page is drawn for.
QPageLayout reportPageLayout();

// Reports painted one per page as they come: painting begins on the device at once, and each
// page is drawn when its report is added.
class ReportPages {
public:
    explicit ReportPages(QPagedPaintDevice &device);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;
    // False when painting could not begin or the page could not be added.
    bool add(const class_records::ChildReport &report);
    bool finish(); // false when painting could not begin or end

private:
    struct Pages;
    std::unique_ptr<Pages> m_pages;
};

// Paints the reports, one per page, in the order given. Returns false when painting on the device
// could not begin or a page could not be added.
bool paintReports(QPagedPaintDevice &device, const QList<class_records::ChildReport> &reports);

} // namespace class_report
