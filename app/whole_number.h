// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A whole number given on the command line, such as a sheet number.

#include <QString>

#include <cstdint>
#include <optional>

// Decimal digits only, nothing else, within 32 bits.
std::optional<std::uint32_t> parseUnsigned(const QString &text);
