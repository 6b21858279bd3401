#pragma once
// A console reporter that also keeps each benchmark's time per iteration by
// name (wall clock and this process's CPU), so a benchmark's main can print
// ratios of runs measured in the same process.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times, cpu;  // per iteration, in each benchmark's unit
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
    }
};
