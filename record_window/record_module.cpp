// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/record_module.h"

#include "record_window/record_window.h"
#include "record_window/sheet_printing.h"
#include "records/clock.h"
#include "records/record_store.h"
#include "widgets/error_box.h"

extern "C" Q_DECL_EXPORT QWidget *pelmora_open_record_window(DrillWindowLink &drillWindow)
{
    static records::SystemClock clock; // the module stays loaded until the program ends
    auto *recordWindow = new RecordWindow(clock, records::RecordStore::defaultPath(), &drillWindow.window());
    recordWindow->follow(drillWindow);
    QObject::connect(recordWindow, &RecordWindow::printRequested, recordWindow, [recordWindow](int operation, int level) {
        runHandler(recordWindow, [&] { PrintSheet(recordWindow, operation, level); });
    });
    recordWindow->placeBeside(drillWindow.window());
    recordWindow->show();
    return recordWindow;
}
