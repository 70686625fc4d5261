// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Sheets as a PDF file.

#include "sheets/sheet.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace sheets {

// Writes the sheets of the request to a PDF file with its face embedded. The file appears whole
// or not at all, and only in place of a regular file or of nothing (files::OutputFile): a FIFO,
// a device or a folder under the name is left as it is. Returns why, when it could not be written.
std::optional<QString> WriteSheetsPdf(const QString &fileName, const SheetRequest &request);

// The same PDF into an open device.
std::optional<QString> WriteSheetsPdf(QIODevice &device, const SheetRequest &request);

} // namespace sheets
