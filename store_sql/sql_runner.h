// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Statements run on one connection with their values bound, every failure thrown as the store's
// StoreError: the store says which kind each of its driver's failures is.

#include "records/store_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <optional>

class QSqlError;

namespace records {

class SqlRunner {
public:
    using Failure = std::function<StoreError(const QSqlError &error)>;

    SqlRunner(QSqlDatabase &db, Failure failure) : m_db(db), m_failure(std::move(failure)) {}

    // A statement without values is run as it is (PostgreSQL cannot prepare some of a schema's).
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or null; the statement is finished, so that it does not
    // hold up the COMMIT of a transaction.
    QVariant firstValue(const QString &sql, const QVariantList &values = {});
    // A write run on its own, its rows read to their end: only there is its COMMIT done.
    void write(const QString &sql, const QVariantList &values = {});
    // The rest of a statement's rows, and a failure that comes after them: the driver hands over
    // the first row before the server's COMMIT of a statement run on its own, which can still fail.
    void readToTheEnd(QSqlQuery &query) const;
    [[noreturn]] void fail(const QSqlError &error) const { throw m_failure(error); }

    QSqlDatabase &db() { return m_db; }

private:
    QSqlDatabase &m_db;
    Failure m_failure;
};

// A value to bind that may be none: then a NULL of a 64-bit integer.
QVariant nullable(const std::optional<qint64> &value);
QVariant nullable(const std::optional<std::uint32_t> &value);

} // namespace records
