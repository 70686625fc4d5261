// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Sheets as a PDF.

#include "sheets/sheet.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace sheets {

// Writes one file of the request as a PDF, with its face embedded, into an open device. The
// command line that makes it again goes into the PDF's metadata as its creator (pdfinfo shows
// it); the pages show only the seed. Returns why, when it could not be written.
std::optional<QString> writeSheetsPdf(QIODevice &device, const SheetRequest &request, SheetFile file,
                                      const QString &commandLine);

} // namespace sheets
