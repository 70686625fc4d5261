// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the conversion of an answer cell's text, on arbitrary UTF-8, checked against a
// plain reference model of the rule written here on its own (no Qt, nothing shared with the
// program's code): the value, or the failure and its message, must agree.

#include "drill/parse_integer.h"

#include <QString>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The reference model works on the text's UTF-16 code units, as the cell holds them. Every
// character the rule accepts is ASCII; the digits are handed to std::from_chars as ASCII bytes.
using Text = std::u16string_view;

bool isDecimal(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isHex(char16_t c) { return isDecimal(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

template <typename Predicate>
bool allOf(Text s, Predicate p)
{
    for (char16_t c : s)
        if (!p(c))
            return false;
    return true;
}

// The significant digits, as ASCII; "0" for a run of zeros.
std::string significant(Text digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove_prefix(1);
    return std::string(digits.begin(), digits.end());
}

std::optional<std::int32_t> referenceHex(Text digits)
{
    if (digits.empty() || !allOf(digits, isHex))
        return std::nullopt;
    const std::string ascii = significant(digits);
    if (ascii.size() > 8)
        return std::nullopt;
    std::uint32_t pattern = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), pattern, 16);
    return std::int32_t(pattern);
}

std::optional<std::int32_t> referenceDecimal(Text text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (text.empty() || !allOf(text, isDecimal))
        return std::nullopt;
    const std::string ascii = significant(text);
    if (ascii.size() > 10) // more than ten significant digits is out of range in any case
        return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

std::optional<std::int32_t> reference(Text text)
{
    const std::size_t start = text.find_first_not_of(u' ');
    text.remove_prefix(start == Text::npos ? text.size() : start);
    if (text.starts_with(u"0x") || text.starts_with(u"0X"))
        return referenceHex(text.substr(2));
    if (text.starts_with(u'$') || text.starts_with(u'x') || text.starts_with(u'X'))
        return referenceHex(text.substr(1));
    return referenceDecimal(text);
}

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "fuzz_parse_integer: %s for the text '%s'\n", what, qPrintable(text));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::u16string units = text.toStdU16String();
    const std::optional<std::int32_t> expected = reference(units);
    try {
        const std::int32_t value = ParseInteger(text.toStdString());
        if (!expected)
            fail(qPrintable(QStringLiteral("accepted as %1 but should fail").arg(value)), text);
        if (value != *expected)
            fail(qPrintable(QStringLiteral("gave %1 instead of %2").arg(value).arg(*expected)), text);
    } catch (const EConvertError &error) {
        if (expected)
            fail(qPrintable(QStringLiteral("failed but should give %1").arg(*expected)), text);
        if (QString::fromStdString(error.message()) != QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"))
            fail("a conversion message that does not quote the whole text", text);
    } catch (...) {
        fail("an unexpected exception", text);
    }
    return 0;
}
