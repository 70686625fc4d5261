// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_report/report_pdf.h"

#include "class_report/report_painter.h"
#include "files/output_file.h"

#include <QDir>
#include <QPdfWriter>

#include <algorithm>

namespace class_report {

// Writes children's reports as PDF, either all into one document or a file for each child. The
// overloads lead to this one, which draws what a stream hands over onto a device: the path
// overloads wrap it in an output file that is committed after drawing succeeds, and the list
// overloads turn a sorted list into a stream. A failure comes back as its reason, and nullopt
// means success.
std::optional<QString> writeClassReportPdf(QIODevice &device, const ChildReportStream &reports)
{
    QPdfWriter writer(&device);
    // Has to come before ReportPages, whose constructor begins painting and measures the page.
    writer.setPageLayout(reportPageLayout());
    writer.setCreator(QStringLiteral("Pelmora"));
    writer.setTitle(QStringLiteral("けいさん きろく"));
    ReportPages pages(writer);
    bool drawn = true;
    // The result of add() is both kept and returned, so a page that fails also tells the stream to
    // stop.
    reports([&](const class_records::ChildReport &report) { return drawn = pages.add(report); });
    // finish() is called first, so the document is ended even when a page has failed.
    if (!pages.finish() || !drawn)
        return QStringLiteral("the PDF could not be drawn");
    return std::nullopt;
}

std::optional<QString> writeClassReportPdf(const QString &path, const ChildReportStream &reports)
{
    files::OutputFile file(path);
    if (const auto failure = file.open())
        return failure;
    if (const auto failure = writeClassReportPdf(file.device(), reports))
        return failure; // the unwritten file goes with `file`
    return file.commit();
}

namespace {

// The returned stream owns its list, so it stays valid after this function returns. Children with
// equal numbers keep the order they were given in.
ChildReportStream inOrder(QList<class_records::ChildReport> reports)
{
    std::stable_sort(reports.begin(), reports.end(), [](const auto &a, const auto &b) {
        return a.pupil.number < b.pupil.number;
    });
    return [reports = std::move(reports)](const std::function<bool(const class_records::ChildReport &)> &take) {
        for (const class_records::ChildReport &report : reports)
            if (!take(report))
                return;
    };
}

} // namespace

std::optional<QString> writeClassReportPdf(QIODevice &device, QList<class_records::ChildReport> reports)
{
    return writeClassReportPdf(device, inOrder(std::move(reports)));
}

std::optional<QString> writeClassReportPdf(const QString &path, QList<class_records::ChildReport> reports)
{
    return writeClassReportPdf(path, inOrder(std::move(reports)));
}

QString childReportFileName(const class_records::Pupil &pupil)
{
    // Two is the least width, not the most: 7 gives 07, and 123 stays 123.
    return QStringLiteral("おたより-%1.pdf").arg(pupil.number, 2, 10, QLatin1Char('0'));
}

QStringList writeChildReportPdfs(const QString &folder, const ChildReportStream &reports)
{
    QStringList failures;
    reports([&](const class_records::ChildReport &report) {
        const QString name = childReportFileName(report.pupil);
        // The braces make a list of one child, which picks the list overload; a failure is noted
        // under the file's name.
        if (const auto failure = writeClassReportPdf(QDir(folder).filePath(name), {report}))
            failures << QStringLiteral("%1: %2").arg(name, *failure);
        // True after a failure too, since false would ask the stream to stop before the remaining
        // children.
        return true;
    });
    return failures;
}

QStringList writeChildReportPdfs(const QString &folder, const QList<class_records::ChildReport> &reports)
{
    // The result of take is not looked at, because the callback above returns true in every case.
    // Capturing by reference is enough, as the stream is used up before this call returns.
    return writeChildReportPdfs(folder, [&](const std::function<bool(const class_records::ChildReport &)> &take) {
        for (const class_records::ChildReport &report : reports)
            take(report);
    });
}

} // namespace class_report
