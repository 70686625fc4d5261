// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// pelmora --class-setup [--class-db CONNECTION]: readies a class's PostgreSQL database and prints
// the grants of its roles, with no window. The work is the record module's, which carries Qt SQL;
// it is loaded for this command only.

#include <QString>

// The command's exit status: 0 done, 1 a server error or no record module, 2 no database named.
int runClassSetupCommand(int argc, char *argv[], const QString &classDatabase);
