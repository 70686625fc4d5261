// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The class-setup command (pelmora --class-setup --class-db CONNECTION): creates the class
// database's tables or brings them up to date, and prints the statements that give the teacher's
// and the pupils' login roles their rights. Run by whoever owns the database.

#include <QTextStream>

namespace records {

// Only SQL goes to out (the grants, and comments), so that it can be saved and run with psql -f;
// what was done goes to err. Exit status: 0 done, 1 the server refused or could not be reached (why, on err), 2 no database named.
int runClassSetup(const QString &connection, QTextStream &out, QTextStream &err);

} // namespace records
