// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A child's drills as CSV for a spreadsheet: UTF-8, a header line, then one drill a line with its
// date and time (ISO 8601 with the UTC offset), operation, level, seconds, first-try score and
// the facts missed. Fields are quoted as RFC 4180 says when they need it.

#include "records/record_store.h"

namespace records {

QByteArray csvText(const QList<StoredDrill> &drills);

// Writes the file whole or not at all (a failed write leaves an earlier file of that name as it
// was). Returns the reason when it could not be written, else an empty text.
QString writeCsvFile(const QString &path, const QList<StoredDrill> &drills);

} // namespace records
