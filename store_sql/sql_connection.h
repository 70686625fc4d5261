// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One Qt SQL connection under a name no other connection has, closed and forgotten with its
// holder. Qt SQL keeps its connections by name for the whole process: two stores, or two threads,
// must never share one.

#include <QSqlDatabase>
#include <QString>

namespace records {

class SqlConnection {
public:
    // driver: "QSQLITE" or "QPSQL"; purpose: a word for the name ("records", "class", ...).
    SqlConnection(const QString &driver, const QString &purpose);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Whether Qt has the driver: without it nothing opens.
    bool hasDriver() const { return m_db.isValid(); }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace records
