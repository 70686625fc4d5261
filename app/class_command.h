// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// pelmora --class: the teacher's window, or with --import-roster or --report a command that opens
// no window. The work is the record module's, which carries Qt SQL; it is loaded for these only.

#include "app/command_line.h"

// Whether the options ask for a windowless class command.
bool isClassFileCommand(const StartOptions &options);

// --import-roster or --report, on Qt's offscreen platform (the report is drawn as the sheet
// command draws its PDF). Returns the exit status: 0 done, 1 a server error, an unwritable file or
// no record module, 2 a roster refused or no database named.
int runClassFileCommand(char *programName, const StartOptions &options);

// The teacher's window until it is closed; needs the QApplication. The exit status as above.
int runClassWindow(const StartOptions &options);
