// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window and its printing need Qt SQL and Qt Print Support, which a plain drill never
// uses. They live in a module of their own, pelmora-records, that the program loads only when
// asked to keep records, so that a plain start loads neither library.

#include <QStringList>

class QWidget;
class TForm1;

// Opens a record window, or throws PlatformError when none can be had.
using RecordWindowOpener = QWidget *(*)(TForm1 &drillWindow);

// The module's entry: opens the record window beside the drill window, following its drills and
// printing its sheets, and returns it (owned by the drill window).
extern "C" QWidget *pelmora_open_record_window(TForm1 &drillWindow);

// Where the module is looked for: beside the program (a build tree), then in the library folder
// of an installed program. Never the current folder or a folder named by the environment.
QStringList recordModuleFolders();

// Loads the module from the first of these folders that holds one and opens its record window.
// Throws PlatformError, naming what failed, when none loads.
QWidget *openRecordModule(TForm1 &drillWindow, const QStringList &folders);
// The same from recordModuleFolders(): the opener of the real program.
QWidget *openRecordModule(TForm1 &drillWindow);
