// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halconf::bench {

// The console report, keeping each benchmark's real time per iteration (the median when the run
// has repetitions), so that a measurement can be set against its baseline from the same run.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of `measured` and of `baseline` in the benchmark's own unit, when both ran.
    std::optional<std::pair<double, double>> timesOf(const std::string& measured,
                                                     const std::string& baseline) const {
        const auto m = m_times.find(measured);
        const auto b = m_times.find(baseline);
        if (m == m_times.end() || b == m_times.end() || b->second <= 0)
            return std::nullopt;
        return std::pair{m->second, b->second};
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace halconf::bench
