// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/record_module.h"

#include "records/clock.h"
#include "records/record_store.h"
#include "ui/error_box.h"
#include "ui/form1.h"
#include "ui/record_window.h"
#include "ui/sheet_printing.h"

// Builds a record window as a child of the given drill window, hooks it to that window's drills
// and to sheet printing, then places, shows and returns it.
extern "C" Q_DECL_EXPORT QWidget *pelmora_open_record_window(TForm1 &drillWindow)
{
    // Static because the window is handed a reference to it and outlives this call.
    static records::SystemClock clock; // the module stays loaded until the program ends
    auto *recordWindow = new RecordWindow(clock, records::RecordStore::defaultPath(), &drillWindow);
    recordWindow->follow(drillWindow);
    QObject::connect(recordWindow, &RecordWindow::printRequested, recordWindow, [recordWindow](int operation, int level) {
        runHandler(recordWindow, [&] { PrintSheet(recordWindow, operation, level); });
    });
    recordWindow->placeBeside(drillWindow);
    recordWindow->show();
    return recordWindow;
}
