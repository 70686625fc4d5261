// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/record_module.h"

#include "record_window/record_window.h"
#include "record_window/sheet_printing.h"
#include "records/clock.h"
#include "class_store/class_settings.h"
#include "class_store/class_setup.h"
#include "family_store/record_store.h"
#include "widgets/error_box.h"
#include "widgets/qt_translations.h"

#include <QTextStream>

// Offers the program two entry points with C linkage. One runs the class setup on the standard
// streams and returns its status; the other builds a record window, ties it to the drill window
// and shows it. Both pass the name they are given through records::classDatabase first, so they
// settle on the database in the same way.
extern "C" Q_DECL_EXPORT int pelmora_class_setup(const QString &classDatabase)
{
    QTextStream out(stdout), err(stderr);
    return records::runClassSetup(records::classDatabase(classDatabase), out, err);
}

extern "C" Q_DECL_EXPORT QWidget *pelmora_open_record_window(DrillWindowLink &drillWindow, const QString &classDatabase)
{
    installQtTranslations();
    // Shared by the windows opened here. A local clock would be gone when this function returns,
    // while the window lives on.
    static records::SystemClock clock; // the module stays loaded until the program ends
    const QString database = records::classDatabase(classDatabase);
    auto *recordWindow =
        database.isEmpty()
            ? new RecordWindow(clock, records::RecordStore::defaultPath(), &drillWindow.window())
            : new RecordWindow(clock, new records::ClassSession(database, records::Outbox::defaultFolder(database), clock),
                               &drillWindow.window());
    recordWindow->follow(drillWindow);
    // The record window is also the context object, so the connection ends with it and the
    // captured pointer is not used afterwards. The sheet is asked for at the time of printing.
    QObject::connect(recordWindow, &RecordWindow::printRequested, recordWindow, [recordWindow](int operation, int level) {
        runHandler(recordWindow, [&] { printSheet(recordWindow, operation, level, recordWindow->sheetToPrint()); });
    });
    // Placed before it is shown, so it does not appear elsewhere and jump.
    recordWindow->placeBeside(drillWindow.window());
    recordWindow->show();
    return recordWindow;
}
