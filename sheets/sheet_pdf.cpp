// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sheets/sheet_pdf.h"

#include "sheets/sheet_painter.h"

#include <QPdfWriter>
#include <QSaveFile>

namespace sheets {

std::optional<QString> WriteSheetsPdf(const QString &fileName, const SheetRequest &request)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(SheetPageLayout());
        writer.setCreator(QStringLiteral("Pelmora"));
        writer.setTitle(SheetTitle(request.operationIndex, request.levelIndex));
        if (!PaintSheets(writer, request))
            return QStringLiteral("the PDF could not be drawn"); // the temporary file goes with `file`
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace sheets
