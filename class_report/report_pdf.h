// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reports for parents as PDF files: the class in one file, in 出席番号 order, or a file per child.
// Each file appears whole or not at all, and only in place of a regular file or of nothing
// (files::OutputFile): a FIFO, a device or a folder under the name is left as it is.

#include "class_records/parent_report.h"

#include <QIODevice>

#include <functional>
#include <optional>

namespace class_report {

// The reports in 出席番号 order into one PDF. Returns why, when it could not be written.
std::optional<QString> writeClassReportPdf(const QString &path, QList<class_records::ChildReport> reports);
std::optional<QString> writeClassReportPdf(QIODevice &device, QList<class_records::ChildReport> reports);

// The reports into one PDF as they come, each page drawn as its report is handed over (by
// forEachChildReport, in 出席番号 order): one child's report held at a time.
using class_records::ChildReportStream;
std::optional<QString> writeClassReportPdf(QIODevice &device, const ChildReportStream &reports);
std::optional<QString> writeClassReportPdf(const QString &path, const ChildReportStream &reports);

// A child's file name: from the 出席番号 alone, never from the name ("おたより-07.pdf").
QString childReportFileName(const class_records::Pupil &pupil);

// One PDF per child in the folder. Goes on after a file that cannot be written; returns the
// failures, each with its file's name.
QStringList writeChildReportPdfs(const QString &folder, const QList<class_records::ChildReport> &reports);
QStringList writeChildReportPdfs(const QString &folder, const ChildReportStream &reports);

} // namespace class_report
