// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The median of a run's measurements and the "ROW|..." summary line that bench/run.sh gathers
// into its table. Plain C++, so that the start-up probe stays free of Qt.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The middle value, or for an even count the mean of the two middle ones.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ROW|GROUP|LABEL|median ms|worst ms|count
inline void printRow(const std::string &group, const std::string &label, const std::vector<double> &ms)
{
    std::printf("ROW|%s|%s|%.3f|%.3f|%zu\n", group.c_str(), label.c_str(), median(ms),
                *std::max_element(ms.begin(), ms.end()), ms.size());
}
