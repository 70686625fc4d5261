// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Printing one sheet from the program (the record window's プリント button).

#include <cstdint>
#include <optional>

class QWidget;

// Opens the system's print dialog over the parent (any CUPS printer, or a PDF file) and prints
// the sheet of that operation and level drawn from the seed given (a drill's own sheet, to be
// played again on paper), or else from a fresh clock seed; the sheet shows its seed.
// Returns false when the dialog was cancelled; throws PlatformError when printing fails, so call
// it inside runHandler.
bool printSheet(QWidget *parent, int operationIndex, int levelIndex, std::optional<std::uint32_t> seed = std::nullopt);
