// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which kind of StoreError a failure of SQLite is.

#include "records/store_error.h"

class QSqlError;

namespace records {

// The kind of failure behind one of SQLite's result codes (primary or extended).
StoreError::Kind kindOfSqliteCode(int code);

// The same for a failure on the file at `path`, told more exactly by the file system where
// SQLite's code is vague: a read-only folder is not a read-only file, and an I/O error on a disk
// with no room left is a full disk.
StoreError::Kind kindOfSqliteFailure(int code, const QString &path);

// The error for a failed statement on the file at `path`, with SQLite's own words as its detail.
StoreError sqliteError(const QSqlError &error, const QString &path);

} // namespace records
