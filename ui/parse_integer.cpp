// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "parse_integer.h"

#include <optional>

namespace {

// Turns text into a signed 32-bit integer or throws. ParseInteger passes the text to parse, which
// skips leading spaces and picks the hex or decimal reader by prefix. The readers report failure
// as an empty optional, and ParseInteger alone turns that into an EConvertError quoting the
// original text.
int decimalDigit(QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1; }

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Leading zeros do not count, so $0000000012 gives 18; a ninth significant digit is
        // refused before the shift can push bits out of value.
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = value << 4 | std::uint32_t(digit);
    }
    return std::int32_t(value); // the bit pattern, so FFFFFFFF is -1
}

std::optional<std::int32_t> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The negative side reaches one further: -2147483648 passes, 2147483648 does not. Checking
    // after each digit also keeps the 64-bit magnitude from overflowing.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (QChar c : text) {
        const int digit = decimalDigit(c);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return std::int32_t(negative ? -magnitude : magnitude);
}

std::optional<std::int32_t> parse(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.mid(1);
    if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X'))
        return parseHex(text.mid(1));
    if (text.startsWith(u"0x") || text.startsWith(u"0X"))
        return parseHex(text.mid(2));
    // Signs are read only on this path, so "-$5" fails at the "$".
    return parseDecimal(text);
}

} // namespace

std::int32_t ParseInteger(const QString &text)
{
    if (const auto value = parse(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
