// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/store_error.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace records {

StoreError::StoreError(Kind kind, QString path, QString detail)
    : m_kind(kind), m_path(std::move(path)), m_detail(std::move(detail)), m_what(message().toUtf8())
{
}

StoreError StoreError::childGone(QString path, qint64 childId)
{
    StoreError error(Kind::ChildGone, std::move(path), QStringLiteral("child %1 is not in the file").arg(childId));
    error.m_goneChildId = childId;
    return error;
}

QString StoreError::summary() const
{
    QString what;
    switch (m_kind) {
    case Kind::Corrupt:
        what = QStringLiteral("きろくの ファイルが こわれています。ファイルは けさずに そのままに してあります");
        break;
    case Kind::Busy:
        what = QStringLiteral("きろくの ファイルを ほかの Pelmora が ながく つかっています。あとで もう いちど かきこみます");
        break;
    case Kind::NewerSchema:
        what = QStringLiteral("きろくの ファイルは もっと あたらしい Pelmora の ものです。この Pelmora は さわりません");
        break;
    case Kind::ReadOnly:
        what = QStringLiteral("きろくの ファイルが よみとりせんようで かきこめません");
        break;
    case Kind::ReadOnlyFolder:
        what = QStringLiteral("きろくの ファイルの フォルダに かきこめません (フォルダが よみとりせんようです)");
        break;
    case Kind::NotAFile:
        what = QStringLiteral("きろくの ファイルの ばしょに ファイルでない ものが あります。さわらずに そのままに してあります");
        break;
    case Kind::DiskFull:
        what = QStringLiteral("ディスクが いっぱいで きろくを かきこめません");
        break;
    case Kind::Unavailable:
        what = QStringLiteral("きろくの ファイルを つかえません");
        break;
    case Kind::Foreign:
        what = QStringLiteral("きろくの ばしょに Pelmora の ものでない ファイルが あります。"
                              "ファイルは かえずに そのままに してあります");
        break;
    case Kind::ChildGone:
        what = QStringLiteral("この ドリルの なまえは ほかの まどで けされました。ドリルは きえていません。"
                              "だれの ドリルか えらんでください");
        break;
    case Kind::NoServer:
        what = QStringLiteral("クラスの サーバーに つながりません");
        break;
    case Kind::NotPermitted:
        what = QStringLiteral("この へんこうは せんせいの ログインで しか できません");
        break;
    case Kind::Refused:
        what = QStringLiteral("クラスの データベースが この きろくを うけとりません (ありえない タイムや てんです): %1");
        break;
    case Kind::NoClassSchema:
        what = QStringLiteral("クラスの データベースが じゅんび されていません (pelmora --class-setup)");
        break;
    }
    return what;
}

QString StoreError::message() const
{
    QString what = summary() + QStringLiteral(": ") + m_path;
    if (!m_detail.isEmpty())
        what += QStringLiteral(" (%1)").arg(m_detail);
    return what + QStringLiteral("\nドリルは このまま つづけられます。");
}

QString StoreError::oneLine() const
{
    return m_detail.isEmpty() ? summary() : QStringLiteral("%1 (%2)").arg(summary(), m_detail.simplified());
}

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

} // namespace records
