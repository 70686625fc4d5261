// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/sql_runner.h"

#include <QSqlError>

namespace records {

// Runs statements for the stores, with run beneath the other two methods: it binds values in order
// and hands a driver's error to fail, which throws. firstValue then drops the rest of the rows,
// while write reads them all.
QSqlQuery SqlRunner::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db);
    // Has to be set before the statement runs; the rows can then be read only once, forwards.
    query.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!query.exec(sql))
            fail(query.lastError());
        return query;
    }
    if (!query.prepare(sql))
        fail(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError());
    return query;
}

QVariant SqlRunner::firstValue(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

void SqlRunner::write(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    readToTheEnd(query);
}

void SqlRunner::readToTheEnd(QSqlQuery &query) const
{
    while (query.next()) {
    }
    // next() returns false at the end and on a failure alike; only the error tells them apart.
    if (query.lastError().isValid())
        fail(query.lastError());
}

QVariant nullable(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

QVariant nullable(const std::optional<std::uint32_t> &value)
{
    // Widened first, as 4294967295 does not fit a signed 32-bit integer.
    return nullable(value ? std::optional<qint64>(*value) : std::nullopt);
}

} // namespace records
