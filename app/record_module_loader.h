// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Finding and loading the record module, pelmora-records, when the program is asked to keep records.

#include "record_window/record_module.h"

#include <QStringList>

// Where the module is looked for: beside the program (a build tree), then, for a program in a
// folder named as the installed bin/ is, in the installed library folder. Never the current
// folder or a folder named by the environment.
QStringList recordModuleFolders();

// Loads the module from the first of these folders that holds one and opens its record window.
// Throws PlatformError, naming what failed, when none loads.
QWidget *openRecordModule(DrillWindowLink &drillWindow, const QStringList &folders, const QString &classDatabase = {});
// The same from recordModuleFolders(): the opener of the real program.
QWidget *openRecordModule(DrillWindowLink &drillWindow, const QString &classDatabase);

// The module's entry of that name from the first of these folders that holds one. Throws
// PlatformError, naming what failed, when none loads.
QFunctionPointer recordModuleEntry(const char *name, const QStringList &folders);
