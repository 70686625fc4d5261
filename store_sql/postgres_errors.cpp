// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/postgres_errors.h"

namespace records {

namespace {

// SQLSTATE classes and codes (PostgreSQL's appendix "Error Codes").
bool isConnectionFailure(const QString &state)
{
    // No state: libpq's own failure, before or outside the server. 08: connection exception;
    // 57P: the server shutting down; 28: authentication refused.
    return state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
           || state.startsWith(QLatin1String("28"));
}

} // namespace

StoreError::Kind kindOfPostgresState(const QString &state, bool connectionOpen)
{
    if (isConnectionFailure(state) || !connectionOpen)
        return StoreError::Kind::NoServer;
    if (state == QLatin1String("42501")) // insufficient_privilege
        return StoreError::Kind::NotPermitted;
    if (state == QLatin1String("42P01")) // undefined_table
        return StoreError::Kind::NoClassSchema;
    // lock_not_available, query_canceled: another session held what we needed beyond our limits.
    if (state == QLatin1String("55P03") || state == QLatin1String("57014"))
        return StoreError::Kind::Busy;
    // check_violation, not_null_violation: no drill or setting can be so.
    if (state == QLatin1String("23514") || state == QLatin1String("23502"))
        return StoreError::Kind::Refused;
    return StoreError::Kind::Unavailable;
}

} // namespace records
