// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window and its printing need Qt SQL and Qt Print Support, which a plain drill never
// uses. They live in a module of their own, pelmora-records, that the program loads only when
// asked to keep records, so that a plain start loads neither library.

#include "record_window/drill_window_link.h"

class QWidget;

#include <QString>

// Opens a record window, or throws PlatformError when none can be had. The class database is the
// --class-db option's value, empty without it.
using RecordWindowOpener = QWidget *(*)(DrillWindowLink &drillWindow, const QString &classDatabase);

// The module's entry: opens the record window beside the drill window, following its drills and
// printing its sheets, and returns it (owned by the drill window). The drills go to the class
// database given, or else to the one pelmora.conf names, or else to this computer's record file.
extern "C" QWidget *pelmora_open_record_window(DrillWindowLink &drillWindow, const QString &classDatabase = {});

// The module's second entry, the windowless class-setup command: creates or upgrades the class
// database's schema and prints the grants of its two roles. Returns the program's exit status.
using ClassSetupCommand = int (*)(const QString &classDatabase);
extern "C" int pelmora_class_setup(const QString &classDatabase);
