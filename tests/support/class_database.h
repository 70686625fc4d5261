// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A fresh class database on the test's server, set up as `pelmora --class-setup` sets one up,
// with a teacher's and a pupil's login given the rights its printed statements grant.

#include "class_store/class_setup.h"
#include "tests/support/test_database.h"

#include <QTextStream>

struct ClassDatabase {
    QString database;           // the owner's connection
    TestDatabase::Logins logins; // empty when the setup failed
};

inline ClassDatabase freshClassDatabase()
{
    ClassDatabase made{TestDatabase::fresh(), {}};
    QString printed, errors;
    QTextStream out(&printed), err(&errors);
    if (made.database.isEmpty() || records::runClassSetup(made.database, out, err) != 0)
        return made;
    out.flush();
    made.logins = TestDatabase::loginsAsPrinted(made.database, printed);
    return made;
}
