// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drawing sheets and answer keys on paper: a PDF writer or a printer alike.

#include "sheets/sheet.h"

#include <QPageLayout>

class QPagedPaintDevice;

namespace sheets {

// The face of every text on a sheet; the PDF embeds it.
inline constexpr const char *SheetFace = "IPAPGothic";

// A4 portrait with the margins the sheet is drawn for.
QPageLayout sheetPageLayout();

// Paints the pages of one file of the request (pagesOf): each sheet with the two weeks' log below
// its grid, each answer key without it. The device's page layout is the caller's; the sheet is
// made smaller on paper too small for it. Returns false when painting on the device could not
// begin. A file without pages paints nothing and returns false.
bool paintSheets(QPagedPaintDevice &device, const SheetRequest &request, SheetFile file = SheetFile::Sheets);

} // namespace sheets
