// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "store_sql/sql_connection.h"

#include <atomic>

namespace records {

namespace {

QString uniqueConnectionName(const QString &purpose)
{
    static std::atomic<int> next{0};
    return QStringLiteral("pelmora-%1-%2").arg(purpose).arg(next++);
}

} // namespace

SqlConnection::SqlConnection(const QString &driver, const QString &purpose)
    : m_name(uniqueConnectionName(purpose)), m_db(QSqlDatabase::addDatabase(driver, m_name))
{
}

SqlConnection::~SqlConnection()
{
    m_db.close();
    m_db = QSqlDatabase(); // the last handle goes before the name is forgotten
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace records
