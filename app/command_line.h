// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's options. Without any, Pelmora is the plain drill window; every feature beyond it
// is asked for here. To add an option: declare it in buildCommandLineParser (command_line.cpp),
// read it in readCommandLine into StartOptions.

#include <QStringList>

#include <cstdint>
#include <optional>

struct StartOptions {
    bool record = false; // --record: the record window beside the drill window
    QString classDatabase; // --class-db: a class's PostgreSQL database for the records
    bool classSetup = false; // --class-setup: ready the class database, open no window
    bool classWindow = false; // --class: the teacher's window instead of the drill window
    QString importRoster; // --import-roster FILE: with --class, import a roster and open no window
    bool renames = false; // --rename: with --import-roster, the roster's renames are spelling fixes
    QString report;       // --report FILE: with --class, write the term's reports and open no window
    std::optional<std::uint32_t> seed; // --seed S: every start draws sheet S instead of the clock's choice
};

struct CommandLine {
    StartOptions options;
    std::optional<int> exitStatus; // set when the program is to end at once with this status
};

// Reads the arguments (the program's name first). --help and --version print to standard output
// and end with status 0; an unknown option or a stray argument prints why to standard error and
// ends with status 2.
CommandLine readCommandLine(const QStringList &arguments);
