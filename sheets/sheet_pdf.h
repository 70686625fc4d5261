// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Sheets as a PDF file.

#include "sheets/sheet.h"

#include <QString>

#include <optional>

namespace sheets {

// Writes the sheets of the request to a PDF file with its face embedded. The file appears whole
// or not at all: it is written under a temporary name in the same folder and then renamed over
// the file name. Returns why, when it could not be written.
std::optional<QString> WriteSheetsPdf(const QString &fileName, const SheetRequest &request);

} // namespace sheets
