// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The private PostgreSQL server that tests/support/run-postgres.sh starts for a test: a fresh
// database on it for each case, statements run as its superuser, and the server stopped and
// started again.

#include "class_store/class_store.h"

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

    // Runs one statement in a transaction as the role (empty: the connection's login), then rolls
    // it back: whether it was allowed.
    static bool allowedTo(const QString &connection, const QString &role, const QString &sql)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-role"));
            records::ClassStore::useConnection(db, connection);
            if (db.open() && db.transaction()) {
                QSqlQuery query(db);
                if (role.isEmpty() || query.exec(QStringLiteral("SET LOCAL ROLE \"%1\"").arg(role)))
                    ok = query.exec(sql);
                db.rollback();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-role"));
        return ok;
    }

    // A teacher's and a pupil's login, as connection strings to the database.
    struct Logins {
        QString teacher;
        QString pupil;
    };

    // Two new logins in the roles the class-setup command's statements name, given their rights
    // by running those statements (`printed`, its output) as the database's owner would.
    static Logins loginsAsPrinted(const QString &database, const QString &printed)
    {
        static std::atomic<int> next{0};
        const int number = next++;
        const qint64 pid = QCoreApplication::applicationPid();
        Logins logins;
        for (const auto &[group, login] : {std::pair{QStringLiteral("pelmora_teacher"), &logins.teacher},
                                           std::pair{QStringLiteral("pelmora_pupil"), &logins.pupil}}) {
            // Roles belong to the whole server: the groups are made once, the logins anew.
            exec(database, QStringLiteral("DO $$BEGIN CREATE ROLE %1 NOLOGIN;"
                                          " EXCEPTION WHEN duplicate_object THEN NULL; END$$").arg(group));
            const QString name = QStringLiteral("%1_%2_%3").arg(group).arg(pid).arg(number);
            if (!exec(database, QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(name, group)))
                return {};
            *login = database + QStringLiteral(" user=") + name;
        }
        for (const QString &line : printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("GRANT")) || line.startsWith(QLatin1String("REVOKE")))
                if (!exec(database, line))
                    return {};
        return logins;
    }

    // Stops the server ("stop") or starts it again on the same socket ("start").
    static bool control(const QString &what)
    {
        const QString command = qEnvironmentVariable("PELMORA_TEST_DATABASE_CONTROL");
        return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command + u' ' + what}) == 0;
    }
};
