// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The three background colours of the grid.

#include <cstdint>

namespace drill {

struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    bool operator==(const Colour &) const = default;
};

inline constexpr Colour White{0xFF, 0xFF, 0xFF};      // headers and cells at rest
inline constexpr Colour SkyBlue{0xA6, 0xCA, 0xF0};    // the highlighted row and column header
inline constexpr Colour MoneyGreen{0xC0, 0xDC, 0xC0}; // the cell the program last moved the focus to

} // namespace drill
