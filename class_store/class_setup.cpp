// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_store/class_setup.h"

#include "class_store/class_store.h"
#include "store_texts/store_error_texts.h"

namespace records {

namespace {

// The roles the printed grants name, for the administrator to replace with the real ones.
const QString TeacherRole = QStringLiteral("pelmora_teacher");
const QString PupilRole = QStringLiteral("pelmora_pupil");

} // namespace

int runClassSetup(const QString &connection, QTextStream &out, QTextStream &err)
{
    if (connection.trimmed().isEmpty()) {
        err << "pelmora: --class-setup needs the class database: --class-db CONNECTION, or database= under [class]"
               " in pelmora.conf\n";
        return 2;
    }
    try {
        ClassStore store(connection, ClassStore::Purpose::SetUp);
        const int before = store.upgradeSchema();
        // The status on err: out is the SQL an administrator saves and runs (> grants.sql).
        if (before == 0)
            err << "The class database is ready (schema version " << ClassStore::SchemaVersion << ").\n";
        else if (before < ClassStore::SchemaVersion)
            err << "The class database was brought from schema version " << before << " to "
                << ClassStore::SchemaVersion << ".\n";
        else
            err << "The class database is up to date (schema version " << before << ").\n";
        if (const qint64 aside = store.drillsSetAside(); aside > 0)
            err << aside << (aside == 1 ? " drill that" : " drills that")
                << " no drill can be (a time, score, sheet or missed fact out of range) are kept apart in"
                   " drills_set_aside, their missed facts in missed_facts_set_aside: not shown, not deleted.\n";
        out << "-- Give the logins their rights, as the database's owner (psql), replacing " << TeacherRole
            << "\n-- and " << PupilRole << " with the teacher's and the pupils' login roles, or with group roles:\n"
            << "--   CREATE ROLE " << PupilRole << " NOLOGIN; GRANT " << PupilRole << " TO a_pupils_login;\n";
        for (const QString &grant : ClassStore::grants(TeacherRole, PupilRole))
            out << grant << '\n';
        return 0;
    } catch (const StoreError &error) {
        err << "pelmora: " << store_texts::oneLine(error) << '\n'; // the connection is the caller's own, not said back
        return 1;
    }
}

} // namespace records
