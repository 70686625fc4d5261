// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The names of the operations and levels, by index: as the window's choices show them, and the
// English ones the sheet command also takes.

#include <array>
#include <string_view>

namespace drill {

inline constexpr std::array<std::string_view, 3> OperationNames{"たし算", "ひき算", "九九"};
inline constexpr std::array<std::string_view, 2> LevelNames{"やさしい", "むずかしい"};
inline constexpr std::array<std::string_view, 3> EnglishOperationNames{"add", "subtract", "multiply"};
inline constexpr std::array<std::string_view, 2> EnglishLevelNames{"easy", "hard"};

// The name by index; empty for an index that is not a known one.
constexpr std::string_view OperationName(int index)
{
    return index >= 0 && index < int(OperationNames.size()) ? OperationNames[std::size_t(index)] : std::string_view();
}
constexpr std::string_view LevelName(int index)
{
    return index >= 0 && index < int(LevelNames.size()) ? LevelNames[std::size_t(index)] : std::string_view();
}

} // namespace drill
