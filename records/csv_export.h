// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drills as CSV for a spreadsheet: UTF-8 with a byte order mark (so that Excel on a Japanese
// Windows does not read it as Shift_JIS), a header line, then one drill a line with the child's
// name, the date and time as the child's clock showed it ("2026/12/01 16:05:09", which
// spreadsheets read as a date), the operation, level, seconds, first-try score and the facts
// missed. Fields are quoted as RFC 4180 says when they need it, and a field that a spreadsheet
// would run as a formula (a name like "=1+2" or "-たろう") is made plain text by a leading "'".

#include "records/record_store.h"

namespace records {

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

} // namespace records
