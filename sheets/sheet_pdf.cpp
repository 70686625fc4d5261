// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet_pdf.h"

#include "sheets/sheet_painter.h"

#include <QPdfWriter>

namespace sheets {

// Sets up a PDF writer on the given device and has paintSheets fill it. Layout, creator and title
// are set before painting starts; paintSheets measures the page by that layout.
std::optional<QString> writeSheetsPdf(QIODevice &device, const SheetRequest &request, SheetFile file,
                                      const QString &commandLine)
{
    QPdfWriter writer(&device);
    writer.setPageLayout(sheetPageLayout());
    writer.setCreator(commandLine);
    writer.setTitle(sheetTitle(request, file));
    // A request without pages for this file ends here too.
    if (!paintSheets(writer, request, file))
        return QStringLiteral("the PDF could not be drawn");
    return std::nullopt;
}

} // namespace sheets
