// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Work done whole or not at all, begun as the dialect begins a transaction.

#include "store_sql/sql_runner.h"

namespace records {

// How a dialect begins a transaction that writes, and one that reads a single view of the data.
struct TransactionBegin {
    QString write;
    QString read;
};

// SQLite's BEGIN IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so that
// two writers queue up instead of one failing when it turns from reading to writing. A plain
// BEGIN reads one snapshot of the file.
inline const TransactionBegin SqliteBegin{QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("BEGIN")};
// PostgreSQL's rows are locked as they are written; a view of the whole class is asked for.
inline const TransactionBegin PostgresBegin{QStringLiteral("BEGIN"),
                                            QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")};

// Runs `work` between `begin` and COMMIT; anything it throws rolls the transaction back first.
template <typename Work>
void inTransaction(SqlRunner &sql, const QString &begin, Work &&work)
{
    sql.run(begin);
    try {
        work();
        sql.run(QStringLiteral("COMMIT"));
    } catch (...) {
        // May fail when the database rolled back already, or with the connection gone (the
        // server rolls back then).
        if (sql.db().isOpen())
            QSqlQuery(sql.db()).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace records
