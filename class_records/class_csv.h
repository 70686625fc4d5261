// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class's drills as one CSV, in the record window's style and with its columns (UTF-8 with a
// byte order mark, a header line, RFC 4180 quoting, names guarded against being run as formulas,
// the sheet number and 紙 for a paper drill), the 出席番号 first: one drill a line, by 出席番号 and
// each child's oldest first. Drills of numbers not on the roster are left out.

#include "class_records/class_drill.h"
#include "class_records/roster.h"

#include <QIODevice>

#include <optional>

namespace class_records {

QByteArray classCsvText(const QList<Pupil> &roster, const QList<ClassDrill> &drills);

// The CSV written to a device a line at a time: the byte order mark and the header first, then
// each drill's line as it is added. What it holds is the line being written.
class ClassCsvWriter {
public:
    explicit ClassCsvWriter(QIODevice &device);
    void add(const Pupil &pupil, const ClassDrill &drill);
    int drills() const { return m_drills; }
    std::optional<QString> failure() const { return m_failure; } // why a line did not go through

private:
    void write(const QByteArray &bytes);

    QIODevice &m_device;
    int m_drills = 0;
    std::optional<QString> m_failure;
};

struct ClassCsvWritten {
    std::optional<QString> failure; // why it could not be written
    int drills = 0;                 // the lines of drills in it
};

// The drills of the roster (a 出席番号 once in it, as on a class's server) written as they come,
// in the order they come (by 出席番号, each child's oldest first).
ClassCsvWritten writeClassCsv(QIODevice &device, const QList<Pupil> &roster, const ClassDrillStream &drills);
// Written whole or not at all, and only in place of a regular file or of nothing
// (files::OutputFile).
ClassCsvWritten writeClassCsvFile(const QString &path, const QList<Pupil> &roster, const ClassDrillStream &drills);

} // namespace class_records
