// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/program.h"

#include "records/clock.h"
#include "records/record_store.h"
#include "ui/error_box.h"
#include "ui/record_window.h"
#include "ui/sheet_printing.h"

// Shows the drill window first and stops there unless records are asked for. Otherwise it makes
// the clock, then a record window that follows the drill window and prints sheets on request.
Program::Program(const StartOptions &options)
{
    m_drillWindow.showAtStart();
    if (!options.record)
        return;
    m_clock = std::make_unique<records::SystemClock>();
    m_recordWindow = new RecordWindow(*m_clock, records::RecordStore::defaultPath(), &m_drillWindow);
    m_recordWindow->follow(m_drillWindow);
    QObject::connect(m_recordWindow, &RecordWindow::printRequested, m_recordWindow, [this](int operation, int level) {
        runHandler(m_recordWindow, [&] { PrintSheet(m_recordWindow, operation, level); });
    });
    m_recordWindow->placeBeside(m_drillWindow);
    m_recordWindow->show();
    m_drillWindow.activateWindow(); // the child types into the drill at once
}

// Members go in reverse order: the drill window takes its child record window with it before the
// clock that window refers to.
Program::~Program() = default;
