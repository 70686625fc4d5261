// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/sqlite_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace records {

StoreError::Kind kindOfSqliteCode(int code)
{
    switch (code & 0xFF) { // an extended code carries its primary code in the low byte
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return StoreError::Kind::Corrupt;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return StoreError::Kind::Busy;
    case 3:  // SQLITE_PERM
    case 8:  // SQLITE_READONLY
    case 14: // SQLITE_CANTOPEN
    case 23: // SQLITE_AUTH
        return StoreError::Kind::ReadOnly;
    case 13: // SQLITE_FULL
        return StoreError::Kind::DiskFull;
    default:
        return StoreError::Kind::Unavailable;
    }
}

namespace {

// Less room than this is a full disk: SQLite writes its journal and pages in pieces of this order.
constexpr unsigned long long NearlyFullBytes = 1024 * 1024;

bool diskNearlyFull(const QByteArray &folder)
{
    struct statvfs disk {};
    if (::statvfs(folder.constData(), &disk) != 0)
        return false;
    // The blocks kept for root are root's to use.
    const unsigned long long blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    return blocks * disk.f_frsize < NearlyFullBytes;
}

} // namespace

StoreError::Kind kindOfSqliteFailure(int code, const QString &path)
{
    const StoreError::Kind kind = kindOfSqliteCode(code);
    if (kind != StoreError::Kind::ReadOnly && kind != StoreError::Kind::Unavailable)
        return kind;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (diskNearlyFull(folder))
        return StoreError::Kind::DiskFull;
    // As this process may write, whatever its real user (AT_EACCESS).
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return StoreError::Kind::ReadOnlyFolder;
    return kind;
}

StoreError sqliteError(const QSqlError &error, const QString &path)
{
    return StoreError(kindOfSqliteFailure(error.nativeErrorCode().toInt(), path), path, error.databaseText());
}

} // namespace records
