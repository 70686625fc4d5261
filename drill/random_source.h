// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The random source of the drill: a 32-bit linear congruential generator, so that one seed
// always draws the same problem.

#include <chrono>
#include <cstdint>
#include <optional>

namespace drill {

struct RandomSource {
    explicit RandomSource(std::uint32_t seed = 0) : seed(seed) {}

    std::uint32_t seed;
    // The sheet number every start draws, when one is chosen; without it the clock chooses.
    std::optional<std::uint32_t> sheet;
    // The seed the last start drew its problem from: the sheet number that gives the same grid again.
    std::uint32_t startSeed = 0;
};

// Milliseconds since midnight UTC of the given moment.
std::uint32_t MillisecondsOfDay(std::chrono::system_clock::time_point when);

// Seeds from the system clock's time of day, in milliseconds since midnight UTC.
void SeedRandomFromClock(RandomSource &source);

// Seeds for a start: from the chosen sheet number, or else from the clock; keeps it as startSeed.
void SeedRandomForStart(RandomSource &source);

// A draw from 0 to n - 1 (n >= 1); advances the source.
std::int32_t RandomBelow(RandomSource &source, std::int32_t n);

} // namespace drill
