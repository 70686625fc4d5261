// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drills as CSV for a spreadsheet: UTF-8 with a byte order mark (so that Excel on a Japanese
// Windows does not read it as Shift_JIS), a header line, then one drill a line with the child's
// name, the date and time as the child's clock showed it ("2026/12/01 16:05:09", which
// spreadsheets read as a date), the operation, level, seconds, first-try score, the facts
// missed, the sheet number and "紙" for a drill played on paper. Fields are quoted as RFC 4180
// says when they need it, and a field that a spreadsheet would run as a formula (a name like
// "=1+2" or "-たろう") is made plain text by a leading "'".

#include "files/output_file.h"
#include "records/store.h"

namespace records {

QByteArray csvHeader(); // the byte order mark and the header line
QByteArray csvLine(const NamedDrill &drill);
// The header's names and a drill's fields, unquoted: for a list that adds columns of its own.
QStringList csvColumns();
QStringList csvFields(const NamedDrill &drill);
QByteArray csvText(const QList<NamedDrill> &drills);

// The pieces, for other lists of drills: one line of fields, quoted and guarded as above and
// ending in CRLF; a drill's date and time; a time in seconds with tenths ("41.2").
QString csvLine(const QStringList &fields);
QString csvDateTime(const QDateTime &when);
QString csvSeconds(qint64 ms);

// Writes the file whole or not at all (a failed write leaves an earlier file of that name as it
// was), and only in place of a regular file or of nothing: a FIFO, a device or a folder chosen
// by mistake is left as it is (files::OutputFile). Returns the reason when it could not be
// written, else an empty text.
QString writeCsvFile(const QString &path, const QList<NamedDrill> &drills);

// A CSV file of one child's drills, or everyone's, read from the store and written a drill at a
// time, so that years of drills never sit in memory whole. It is written on one thread (write)
// and may be put in place on another (commit); until commit nothing is at the path, and a file
// stopped or let go is gone without a trace.
class CsvExport {
public:
    explicit CsvExport(const QString &path) : m_file(path) {}

    // Everything into the new file, telling how far it has come; a false from progress stops it.
    // Returns why it could not be written; nothing when written or stopped (see stopped).
    std::optional<QString> write(Store &store, std::optional<qint64> childId, const Progress &progress = {});
    bool stopped() const { return m_stopped; }
    // Puts the written file in place of the path. Returns why not.
    std::optional<QString> commit() { return m_file.commit(); }

private:
    files::OutputFile m_file;
    bool m_stopped = false;
};

} // namespace records
