// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/drill_rows.h"

#include <algorithm>

namespace records {

namespace {

// Turns the columns of a query's current row into a drill, by position. Moments, offsets,
// durations and scores outside their range are clamped, so an odd row still gives a drill, while a
// seed out of range becomes none. drillOfRow puts the pieces together.
constexpr qint64 LargestOffsetS = 14 * 3600;

} // namespace

QDateTime dateTimeOfColumns(const QSqlQuery &row, int first)
{
    const qint64 ms = std::clamp(row.value(first).toLongLong(), FirstMs, LastMs);
    // 14 hours are 50400 s, so a stored 90000 is read as 50400. A NULL is read as 0.
    const qint64 offset = std::clamp(row.value(first + 1).toLongLong(), -LargestOffsetS, LargestOffsetS);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, int(offset));
}

qint64 durationOfColumn(const QSqlQuery &row, int column)
{
    return std::clamp<qint64>(row.value(column).toLongLong(), 0, LongestDurationMs);
}

int scoreOfColumn(const QSqlQuery &row, int column)
{
    return int(std::clamp<qint64>(row.value(column).toLongLong(), 0, 100));
}

std::optional<std::uint32_t> seedOfColumn(const QSqlQuery &row, int column)
{
    bool ok = false;
    const qint64 seed = row.value(column).toLongLong(&ok);
    // NULL converts to 0, which could pass for sheet 0, so it is asked for apart. 4294967296 would
    // wrap to 0 in the cast.
    if (row.value(column).isNull() || !ok || seed < 0 || seed > qint64(UINT32_MAX))
        return std::nullopt;
    return std::uint32_t(seed);
}

Fact factOfRow(const QSqlQuery &row, int first)
{
    return {row.value(first).toInt(), row.value(first + 1).toInt(), row.value(first + 2).toInt()};
}

StoredDrill drillOfRow(const QSqlQuery &row)
{
    StoredDrill drill;
    drill.id = row.value(0).toLongLong();
    // Takes columns 1 and 2, so operation follows at 3.
    drill.result.finishedAt = dateTimeOfColumns(row, 1);
    drill.result.operation = row.value(3).toInt();
    drill.result.level = row.value(4).toInt();
    drill.result.durationMs = durationOfColumn(row, 5);
    drill.result.score = scoreOfColumn(row, 6);
    drill.result.seed = seedOfColumn(row, 7);
    drill.result.paper = row.value(8).toBool();
    return drill;
}

} // namespace records
