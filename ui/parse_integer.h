// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The conversion of an answer cell's text to a signed 32-bit integer.

#include "platform_error.h"

#include <QString>

#include <cstdint>

// The text of an answer cell is not an integer.
class EConvertError : public PlatformError {
    using PlatformError::PlatformError;
};

// Accepts leading plain spaces, then either a hexadecimal number ("$", "x", "X", "0x" or "0X"
// followed by at most eight significant hex digits, read as a 32-bit pattern) or an optionally
// signed decimal number within the 32-bit range, up to the end of the text. Anything else
// throws EConvertError naming the whole text.
std::int32_t ParseInteger(const QString &text);
