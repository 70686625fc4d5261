// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The random source of the drill: a 32-bit linear congruential generator, so that one seed
// always draws the same problem.

#include <chrono>
#include <cstdint>

namespace drill {

struct RandomSource {
    std::uint32_t seed = 0;
};

// Milliseconds since midnight UTC of the given moment.
std::uint32_t MillisecondsOfDay(std::chrono::system_clock::time_point when);

// Seeds from the system clock's time of day, in milliseconds since midnight UTC.
void SeedRandomFromClock(RandomSource &source);

// A draw from 0 to n - 1 (n >= 1); advances the source.
std::int32_t RandomBelow(RandomSource &source, std::int32_t n);

} // namespace drill
