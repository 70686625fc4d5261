// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The private PostgreSQL server that tests/support/run-postgres.sh starts for a test: a fresh
// database on it for each case, statements run as its superuser, and the server stopped and
// started again.

#include "records/class_store.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QtTest>

#include <atomic>

class TestDatabase {
public:
    // The server's connection string; empty where the test was not started by run-postgres.sh.
    static QString server() { return qEnvironmentVariable("PELMORA_TEST_DATABASE"); }

    // A new, empty database on the server, as a connection string.
    static QString fresh()
    {
        static std::atomic<int> next{0};
        const QString name = QStringLiteral("pelmora_%1_%2").arg(QCoreApplication::applicationPid()).arg(next++);
        if (!exec(server(), QStringLiteral("CREATE DATABASE %1").arg(name)))
            return {};
        return server() + QStringLiteral(" dbname=") + name;
    }

    // Runs one statement as the superuser; the first value of its first row, or an invalid value.
    static QVariant value(const QString &connection, const QString &sql)
    {
        QVariant result;
        exec(connection, sql, &result);
        return result;
    }

    static bool exec(const QString &connection, const QString &sql, QVariant *firstValue = nullptr)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-admin"));
            records::ClassStore::useConnection(db, connection);
            if (db.open()) {
                QSqlQuery query(db);
                ok = query.exec(sql);
                if (!ok)
                    qWarning() << sql << query.lastError().text();
                else if (firstValue && query.next())
                    *firstValue = query.value(0);
            } else {
                qWarning() << "cannot connect:" << db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
        return ok;
    }

    // Runs one statement in a transaction as the role, then rolls it back: whether it was allowed.
    static bool allowedTo(const QString &connection, const QString &role, const QString &sql)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-role"));
            records::ClassStore::useConnection(db, connection);
            if (db.open() && db.transaction()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SET LOCAL ROLE \"%1\"").arg(role)))
                    ok = query.exec(sql);
                db.rollback();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-role"));
        return ok;
    }

    // Stops the server ("stop") or starts it again on the same socket ("start").
    static bool control(const QString &what)
    {
        const QString command = qEnvironmentVariable("PELMORA_TEST_DATABASE_CONTROL");
        return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command + u' ' + what}) == 0;
    }
};
