// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet_pdf.h"

#include "files/output_file.h"
#include "sheets/sheet_painter.h"

#include <QPdfWriter>

namespace sheets {

std::optional<QString> WriteSheetsPdf(QIODevice &device, const SheetRequest &request)
{
    QPdfWriter writer(&device);
    writer.setPageLayout(SheetPageLayout());
    writer.setCreator(QStringLiteral("Pelmora"));
    writer.setTitle(SheetTitle(request.operationIndex, request.levelIndex));
    if (!PaintSheets(writer, request))
        return QStringLiteral("the PDF could not be drawn");
    return std::nullopt;
}

std::optional<QString> WriteSheetsPdf(const QString &fileName, const SheetRequest &request)
{
    files::OutputFile file(fileName);
    if (const auto failure = file.open())
        return failure;
    if (const auto failure = WriteSheetsPdf(file.device(), request))
        return failure; // the unwritten file goes with `file`
    return file.commit();
}

} // namespace sheets
