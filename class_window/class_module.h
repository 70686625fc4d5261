// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The teacher's entries of the record module pelmora-records (pelmora --class), which carries Qt
// SQL: the program loads the module only when asked for the class. The class database is the
// --class-db option's value, or else the one pelmora.conf names; with neither, each entry says so
// on standard error and returns 2. Each returns the program's exit status.

#include <QString>

// Opens the teacher's window and runs until it is closed. Needs the QApplication.
using ClassWindowEntry = int (*)(const QString &classDatabase);
extern "C" int pelmora_run_class_window(const QString &classDatabase);

// The windowless commands (see class_window/class_commands.h). Need a QGuiApplication.
using ClassFileEntry = int (*)(const QString &classDatabase, const QString &file);
using ClassImportEntry = int (*)(const QString &classDatabase, const QString &file, bool renames);
extern "C" int pelmora_class_import_roster(const QString &classDatabase, const QString &file, bool renames);
extern "C" int pelmora_class_report(const QString &classDatabase, const QString &file);
