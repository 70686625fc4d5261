// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sheet command, which opens no window:
//   pelmora --sheet OPERATION LEVEL [--seed S] [--count N] [--answers [--keys-at-end]]
//           --output FILE.pdf [--answers-output KEYS.pdf]
// Exit status 0 when the files are written, 1 when they cannot be written (no file is left behind,
// and a FIFO, a device or a folder under the name is left as it is), 2 for bad input (an argument
// that is not UTF-8, or options that do not go together, among it); every failure says why on
// standard error. "-" for either file writes that PDF to standard output, for a pipe.

#include <QString>

// The option that starts the command; it comes first on the command line.
inline const QString SheetOption = QStringLiteral("sheet");

// Whether this command line is the sheet command: its first argument is --sheet.
bool isSheetCommand(int argc, char *argv[]);

// The whole program for the sheet command: a windowless application on the offscreen platform,
// so that it runs with no display, and a parser of its own (--help included). Qt's own options
// (-platform, -reverse, ...) are unknown options here, as in the window.
int runSheetProgram(int argc, char *argv[]);
