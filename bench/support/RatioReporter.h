#pragma once
// A console reporter that keeps the time per iteration of each benchmark, so that a program can print the
// ratios of its measured runs to the baselines it ran beside them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Collects the time per iteration of each benchmark so that the ratios can be printed at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const std::string name = r.benchmark_name();
            // Keyed by the plain name: "BM_X/iterations:3" counts as "BM_X".
            seconds[name.substr(0, name.find('/'))] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }
    void printRatio(const char *label, const char *measured, const char *baseline) const
    {
        const auto m = seconds.find(measured), b = seconds.find(baseline);
        if (m != seconds.end() && b != seconds.end() && b->second > 0)
            std::printf("ratio %-38s %6.2fx  (%s / %s)\n", label, m->second / b->second, measured, baseline);
    }
    std::map<std::string, double> seconds;
};

} // namespace benchsupport
