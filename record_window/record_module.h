// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window and its printing need Qt SQL and Qt Print Support, which a plain drill never
// uses. They live in a module of their own, pelmora-records, that the program loads only when
// asked to keep records, so that a plain start loads neither library.

#include "record_window/drill_window_link.h"

class QWidget;

// Opens a record window, or throws PlatformError when none can be had.
using RecordWindowOpener = QWidget *(*)(DrillWindowLink &drillWindow);

// The module's entry: opens the record window beside the drill window, following its drills and
// printing its sheets, and returns it (owned by the drill window).
extern "C" QWidget *pelmora_open_record_window(DrillWindowLink &drillWindow);
