// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The names of the operations and levels, by index, as the window's choices show them.

#include <array>
#include <string_view>

namespace drill {

inline constexpr std::array<std::string_view, 3> OperationNames{"たし算", "ひき算", "九九"};
inline constexpr std::array<std::string_view, 2> LevelNames{"やさしい", "むずかしい"};

} // namespace drill
