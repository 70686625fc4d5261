// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Printing one sheet from the program (the record window's プリント button).

class QWidget;

// Opens the system's print dialog over the parent (any CUPS printer, or a PDF file) and prints
// the sheet of that operation and level, drawn from a fresh clock seed, which the sheet shows.
// Returns false when the dialog was cancelled; throws PlatformError when printing fails, so call
// it inside runHandler.
bool PrintSheet(QWidget *parent, int operationIndex, int levelIndex);
