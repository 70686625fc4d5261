// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/random_source.h"

namespace drill {

// Turns a sheet number or the time of day into a seed that each draw then advances in place, so
// results depend on draw order.
std::uint32_t MillisecondsOfDay(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch());
    // Rounding down keeps the rest within 0 to 86399999, even before 1970.
    const auto sinceMidnight = sinceEpoch - floor<days>(sinceEpoch);
    return std::uint32_t(sinceMidnight.count());
}

void SeedRandomFromClock(RandomSource &source)
{
    source.seed = MillisecondsOfDay(std::chrono::system_clock::now());
}

void SeedRandomForStart(RandomSource &source)
{
    if (source.sheet)
        source.seed = *source.sheet;
    else
        SeedRandomFromClock(source);
    // Copied before any draw, because RandomBelow overwrites seed.
    source.startSeed = source.seed;
}

std::int32_t RandomBelow(RandomSource &source, std::int32_t n)
{
    source.seed = source.seed * 134775813u + 1u; // wraps modulo 2^32
    // The product's high half scales seed into the range: 0x80000000 with n = 10 gives 5.
    return std::int32_t((std::uint64_t(source.seed) * std::uint64_t(n)) >> 32);
}

} // namespace drill
