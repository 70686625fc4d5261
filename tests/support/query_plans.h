// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the private PostgreSQL server of a test (run-postgres.sh, which loads pg_stat_statements)
// says of the statements run on a class's database: those that read the drills or their missed
// facts, with the rows they returned, and the plans it makes for them.

#include "class_store/class_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace query_plans {

// Conditions that bound a scan: by the ids already read, or by the time the drills ended (and
// the missed facts of drills found so).
inline const QRegularExpression ByIds(QStringLiteral("\\b(drill_)?id > "));
inline const QRegularExpression ByEnd(QStringLiteral("\\bfinished_at_ms >=|\\bdrill_id = "));

// What the server has counted since the last pg_stat_statements_reset() of the statements that
// read the drills or their missed facts: each statement's text as prepared, and the rows they returned.
struct DrillReads {
    QStringList statements;
    qint64 rows = 0;
};

inline DrillReads drillReads(const QString &database)
{
    DrillReads reads;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-statements"));
    {
        records::ClassStore::useConnection(db, database);
        QSqlQuery query(db);
        if (db.open()
            && query.exec("SELECT query, rows FROM pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database"
                          " WHERE datname = current_database()) AND query ~* '\\mfrom\\s+(drills|missed_facts)\\M'"))
            while (query.next()) {
                reads.statements << query.value(0).toString();
                reads.rows += query.value(1).toLongLong();
            }
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("test-statements"));
    return reads;
}

// The scans of the drills or their missed facts in a plan (EXPLAIN's JSON) whose index condition
// does not match `bound`: those read the class's or the child's whole past.
inline QStringList unboundedScans(const QJsonObject &node, const QRegularExpression &bound)
{
    QStringList found;
    const QString type = node.value("Node Type").toString();
    const QString relation = node.value("Relation Name").toString();
    const bool ours = relation == "drills" || relation == "missed_facts" || type == "Bitmap Index Scan";
    if (ours && type != "Bitmap Heap Scan" && !node.value("Index Cond").toString().contains(bound))
        found << type + " " + relation + node.value("Index Name").toString();
    for (const QJsonValue &child : node.value("Plans").toArray())
        found << unboundedScans(child.toObject(), bound);
    return found;
}

// The plan the server makes for a statement whatever its values (a generic plan, as for a
// statement prepared once and run often), with every other way preferred to reading a table
// whole: an unbounded scan left in it has no index to bound it. Empty if the server refused.
inline QJsonObject genericPlan(const QString &database, QString statement)
{
    statement.remove(QRegularExpression("^\\s*prepare\\s+\\S+\\s+as\\s+", QRegularExpression::CaseInsensitiveOption));
    QStringList nulls;
    for (const QRegularExpressionMatch &parameter : QRegularExpression("\\$(\\d+)").globalMatch(statement))
        nulls.resize(std::max<qsizetype>(nulls.size(), parameter.captured(1).toInt()), "NULL");
    QJsonObject plan;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-plans"));
    {
        records::ClassStore::useConnection(db, database);
        QSqlQuery query(db);
        if (db.open() && query.exec("SET plan_cache_mode = force_generic_plan") && query.exec("SET enable_seqscan = off")
            && query.exec("PREPARE probe AS " + statement)
            && query.exec("EXPLAIN (FORMAT JSON) EXECUTE probe" + (nulls.isEmpty() ? QString() : "(" + nulls.join(',') + ")"))
            && query.next())
            plan = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).array().first().toObject().value("Plan").toObject();
        else
            qWarning() << statement << query.lastError().text();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("test-plans"));
    return plan;
}

} // namespace query_plans
