// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which kind of StoreError a failure of PostgreSQL is, by its SQLSTATE.

#include "records/store_error.h"

namespace records {

// `state` is the failure's SQLSTATE (empty for libpq's own failures); `connectionOpen` whether
// the connection was still open after it.
StoreError::Kind kindOfPostgresState(const QString &state, bool connectionOpen);

} // namespace records
