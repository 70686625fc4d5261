// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/program.h"

#include "widgets/error_box.h"

Program::Program(const StartOptions &options, RecordWindowOpener openRecordWindow)
{
    m_drillWindow.setSheet(options.seed);
    m_drillWindow.showAtStart();
    if (!options.record)
        return;
    // Without its record window the drill still plays; the box says why there is none.
    runHandler(&m_drillWindow, [&] { m_recordWindow = openRecordWindow(m_drillWindowLink, options.classDatabase); });
    m_drillWindow.activateWindow(); // the child types into the drill at once
}
