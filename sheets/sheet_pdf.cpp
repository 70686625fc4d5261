// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet_pdf.h"

#include "sheets/sheet_painter.h"

#include <QPdfWriter>

namespace sheets {

// Sets up a PDF writer over the caller's device, lets PaintSheets draw the pages and turns its
// false into an error text.
std::optional<QString> WriteSheetsPdf(QIODevice &device, const SheetRequest &request, SheetFile file,
                                      const QString &commandLine)
{
    QPdfWriter writer(&device);
    // Must precede PaintSheets, which leaves the layout to its caller.
    writer.setPageLayout(SheetPageLayout());
    writer.setCreator(commandLine);
    writer.setTitle(SheetTitle(request, file));
    // A file without pages also fails here, not only a painter that could not begin.
    if (!PaintSheets(writer, request, file))
        return QStringLiteral("the PDF could not be drawn");
    return std::nullopt;
}

} // namespace sheets
