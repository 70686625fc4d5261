// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The windows of one run, as the options ask for them: always the drill window; with --record
// also the record window beside it, which hears of drills from the drill window's signals.

#include "ui/command_line.h"
#include "ui/form1.h"

#include <memory>

class RecordWindow;
namespace records { class SystemClock; }

class Program {
public:
    explicit Program(const StartOptions &options);
    ~Program();

    TForm1 &drillWindow() { return m_drillWindow; }
    RecordWindow *recordWindow() const { return m_recordWindow; } // null without --record

private:
    std::unique_ptr<records::SystemClock> m_clock; // made only with --record
    TForm1 m_drillWindow;
    RecordWindow *m_recordWindow = nullptr;        // owned by the drill window
};
