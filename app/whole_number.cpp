// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/whole_number.h"

#include <QByteArray>

#include <charconv>

// Converts the text through UTF-8 bytes and std::from_chars, which ignores the locale, and returns
// an empty optional on failure.
std::optional<std::uint32_t> parseUnsigned(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const char *end = bytes.constData() + bytes.size();
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    // Trailing characters set no error but leave stop before end, as in "12a"; empty text and
    // 4294967296 do set error.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}
