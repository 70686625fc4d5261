// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Google Benchmark's console output, and besides it the median time of every benchmark in
// nanoseconds, for the summary lines that bench/run.sh gathers into its table.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {} // plain text: the output goes to log files

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With repetitions the median aggregate is kept; a single run stands for itself.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_nanoseconds[run.run_name.str()] =
                    run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    // The median of the named benchmark, or a negative number when it did not run.
    double nanoseconds(const std::string &name) const
    {
        const auto found = m_nanoseconds.find(name);
        return found == m_nanoseconds.end() ? -1 : found->second;
    }

private:
    std::map<std::string, double> m_nanoseconds;
};
