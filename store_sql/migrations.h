// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A schema kept as data: the steps, each bringing it from the version before it to its own.

#include "store_sql/sql_runner.h"

#include <QStringList>

#include <functional>

namespace records {

using MigrationSteps = QList<QStringList>;

// Runs every statement of the steps after version `from` up to version `to`, and after each step
// `reached` with the version it brought the schema to (for the store to mark it). Within the
// caller's transaction. A version without a step throws Unavailable, with nothing run.
void runMigrations(SqlRunner &sql, const MigrationSteps &steps, int from, int to,
                   const std::function<void(int version)> &reached);

} // namespace records
