#pragma once
// A console reporter that keeps the time per iteration of each repetition of each benchmark, so that a
// program can print the ratios of its measured runs to the baselines it ran beside them: one figure for one
// repetition, the range (lowest-highest) over several (--benchmark_repetitions=3, best with
// --benchmark_enable_random_interleaving=true so that a measured run and its baseline see the same load).
// Counters named x_... (ratios a benchmark computes itself) are printed the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Aggregate || r.error_occurred)
                continue;
            const std::string key = plainName(r.benchmark_name());
            seconds[key].push_back(r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
            realSeconds[key].push_back(r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
            for (const auto &[counter, value] : r.counters)
                if (counter.rfind("x_", 0) == 0)
                    counters[counter + " (" + key + ")"].push_back(value);
        }
    }
    // Ratio of CPU times (real times with useRealTime), repetition by repetition.
    void printRatio(const char *label, const char *measured, const char *baseline, bool useRealTime = false) const
    {
        const auto &times = useRealTime ? realSeconds : seconds;
        const auto m = times.find(measured), b = times.find(baseline);
        if (m == times.end() || b == times.end())
            return;
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(m->second.size(), b->second.size()); ++i)
            if (b->second[i] > 0)
                ratios.push_back(m->second[i] / b->second[i]);
        printRange(label, ratios, (std::string(measured) + " / " + baseline).c_str());
    }
    // Every x_... counter of the runs.
    void printCounters() const
    {
        for (const auto &[label, values] : counters)
            printRange(label.c_str(), values, "counter");
    }

    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, std::vector<double>> realSeconds;
    std::map<std::string, std::vector<double>> counters;

private:
    // The name without what the run options add: "BM_X/sqlite/iterations:3/real_time" counts as "BM_X/sqlite".
    static std::string plainName(const std::string &name)
    {
        std::string plain;
        size_t from = 0;
        while (from <= name.size()) {
            const size_t to = std::min(name.find('/', from), name.size());
            const std::string part = name.substr(from, to - from);
            if (part.find(':') == std::string::npos && part != "real_time" && part != "manual_time" && part != "process_time")
                plain += (plain.empty() ? "" : "/") + part;
            from = to + 1;
        }
        return plain;
    }

    static void printRange(const char *label, const std::vector<double> &values, const char *what)
    {
        if (values.empty())
            return;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        if (values.size() == 1)
            std::printf("ratio %-46s %8.3fx         (%s)\n", label, *low, what);
        else
            std::printf("ratio %-46s %8.3f-%.3fx  (%s, %zu runs)\n", label, *low, *high, what, values.size());
    }
};

// The main() of a program whose benchmarks compute their ratios themselves (x_... counters); atEnd runs
// before main returns (fixtures that must go while the program's statics still exist).
inline int runPrintingCounters(int argc, char **argv, const std::function<void()> &atEnd = {})
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printCounters();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}

// A benchmark of one argument measured in real time (its work waits on a server), reported in milliseconds.
template <typename Fn, typename Arg>
benchmark::internal::Benchmark *registerRealTime(const std::string &name, Fn fn, Arg arg)
{
    return benchmark::RegisterBenchmark(name.c_str(), fn, arg)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace benchsupport
