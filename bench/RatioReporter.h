#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The console table of Google Benchmark, followed by the ratio of a benchmark's time to a reference measured
// in the same run, so that a growth target (ten times the rows in at most eleven times the time) reads off
// directly whatever the machine's speed. Wall and CPU time are both given, and the target counts as met only
// when both ratios meet it: on a loaded machine either can be the one that other processes distort. A pair of
// which one side did not run (a filter) prints nothing.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string measured; // full benchmark names, as the table shows them
        std::string reference;
        double scale = 1; // how much more work `measured` does than `reference`
        double limit = 1; // the largest acceptable ratio of their times
    };

    explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = {run.real_accumulated_time / double(run.iterations),
                                                 run.cpu_accumulated_time / double(run.iterations)};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : m_ratios) {
            const auto measured = m_times.find(ratio.measured);
            const auto reference = m_times.find(ratio.reference);
            if (measured == m_times.end() || reference == m_times.end())
                continue;
            const double wall = measured->second.first / reference->second.first;
            const double cpu = measured->second.second / reference->second.second;
            std::printf(
                "%s against %s: %.1f times the wall time, %.1f times the CPU time, for %.0f times the "
                "work (at most %.0f: %s)\n",
                ratio.measured.c_str(), ratio.reference.c_str(), wall, cpu, ratio.scale, ratio.limit,
                wall <= ratio.limit && cpu <= ratio.limit ? "met" : "not met");
        }
    }

private:
    std::vector<Ratio> m_ratios;
    std::map<std::string, std::pair<double, double>> m_times; // seconds per iteration: wall, CPU
};
