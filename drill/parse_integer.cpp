// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/parse_integer.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

namespace {

// The whole text as one number in base, or nothing: from_chars takes no sign of its own for an
// unsigned type, skips no space and reads no "0x".
template <typename Integer>
std::optional<Integer> wholeNumber(std::string_view text, int base)
{
    Integer value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> parseHex(std::string_view digits)
{
    const auto pattern = wholeNumber<std::uint32_t>(digits, 16);
    if (!pattern)
        return std::nullopt;
    return std::int32_t(*pattern); // the bit pattern, so FFFFFFFF is -1
}

std::optional<std::int32_t> parseDecimal(std::string_view text)
{
    // from_chars reads a '-' but no '+'; a '+' takes no '-' after it.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt;
    }
    return wholeNumber<std::int32_t>(text, 10);
}

std::optional<std::int32_t> parse(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.starts_with("0x") || text.starts_with("0X"))
        return parseHex(text.substr(2));
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        return parseHex(text.substr(1));
    return parseDecimal(text);
}

} // namespace

std::int32_t ParseInteger(std::string_view text)
{
    if (const auto value = parse(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}
