// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "record_window/sheet_printing.h"

#include "drill/random_source.h"
#include "errors/platform_error.h"
#include "sheets/sheet_painter.h"

#include <QPrintDialog>
#include <QPrinter>

#include <chrono>
#include <cstdint>

bool printSheet(QWidget *parent, int operationIndex, int levelIndex, std::optional<std::uint32_t> seed)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(sheets::sheetPageLayout());
    printer.setDocName(sheets::sheetTitle(operationIndex, levelIndex));
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // Without a seed the clock chooses one, as at a start in the window.
    const std::uint32_t drawnFrom = seed.value_or(drill::MillisecondsOfDay(std::chrono::system_clock::now()));
    if (!sheets::paintSheets(printer, {operationIndex, levelIndex, drawnFrom, 1, false}))
        throw PlatformError("The sheet could not be printed");
    return true;
}
