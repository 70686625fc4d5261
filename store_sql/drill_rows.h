// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A drill's columns as both stores read them. Values are read within the ranges a drill can have,
// so that rows changed by hand or by another program cannot make the window's arithmetic
// overflow: local dates in the years 1 to 9999 (a day within them, so that no offset takes a date
// out), offsets up to 14 hours, times up to LongestDurationMs, scores 0 to 100.

#include "records/store.h"

#include <QSqlQuery>

#include <cstdint>
#include <optional>

namespace records {

// The first and last moment a drill is read at.
constexpr qint64 FirstMs = -62'135'510'400'000; // 0001-01-02T00:00:00Z
constexpr qint64 LastMs = 253'402'214'399'999;  // 9999-12-30T23:59:59.999Z

// The date and time in the columns finished_at_ms, utc_offset_s, found from the column `first` on.
QDateTime dateTimeOfColumns(const QSqlQuery &row, int first);
qint64 durationOfColumn(const QSqlQuery &row, int column);
int scoreOfColumn(const QSqlQuery &row, int column);
// A sheet number, or none for NULL or a number no sheet has.
std::optional<std::uint32_t> seedOfColumn(const QSqlQuery &row, int column);
// One fact from the columns left_number, top_number, result, found from the column `first` on.
Fact factOfRow(const QSqlQuery &row, int first = 0);

// The columns drillOfRow reads, in its order; a query selects them first. Inline, so that it is
// made before the statements other files build from it when the program starts.
inline const QString DrillColumns = QStringLiteral("id, finished_at_ms, utc_offset_s, operation, level, duration_ms,"
                                                   " score, seed, paper");
constexpr int DrillColumnCount = 9;
// One drill from a row that starts with DrillColumns; its missed facts are read apart.
StoredDrill drillOfRow(const QSqlQuery &row);

} // namespace records
