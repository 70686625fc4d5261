// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/migrations.h"

namespace records {

// Brings a schema forward step by step; a statement that throws ends the run before its step is
// reported.
void runMigrations(SqlRunner &sql, const MigrationSteps &steps, int from, int to,
                   const std::function<void(int version)> &reached)
{
    if (from < 0 || to > steps.size())
        throw StoreError(StoreError::Kind::Unavailable, QString(),
                         QStringLiteral("no step from schema version %1 to %2").arg(from).arg(to));
    // From 2 to 4 runs steps[2] and steps[3] and reports 3 and 4; equal versions run nothing.
    for (int step = from; step < to; ++step) {
        for (const QString &statement : steps[step])
            sql.run(statement);
        reached(step + 1);
    }
}

} // namespace records
