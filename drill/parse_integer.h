// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The conversion of an answer cell's text to a signed 32-bit integer.

#include "errors/platform_error.h"

#include <cstdint>
#include <string_view>

// Accepts leading plain spaces, then either a hexadecimal number ("$", "x", "X", "0x" or "0X"
// followed by at most eight significant hex digits, read as a 32-bit pattern) or an optionally
// signed decimal number within the 32-bit range, up to the end of the text. Anything else
// throws EConvertError naming the whole text. The text is UTF-8: every character the rule
// accepts is ASCII, and no byte of a longer UTF-8 sequence is.
std::int32_t ParseInteger(std::string_view text);
