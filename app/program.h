// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The windows of one run, as the options ask for them: always the drill window; with --record
// also the record window beside it, which hears of drills from the drill window's signals.

#include "app/command_line.h"
#include "app/form1_link.h"
#include "app/record_module_loader.h"
#include "drill_window/form1.h"

class Program {
public:
    // The record window comes from the opener, the record module's loader unless a test says.
    explicit Program(const StartOptions &options, RecordWindowOpener openRecordWindow = openRecordModule);

    TForm1 &drillWindow() { return m_drillWindow; }
    QWidget *recordWindow() const { return m_recordWindow; } // null without --record

private:
    TForm1 m_drillWindow;
    Form1Link m_drillWindowLink{m_drillWindow}; // what the record window knows of it
    QWidget *m_recordWindow = nullptr; // owned by the drill window
};
