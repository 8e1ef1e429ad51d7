#pragma once
// A console reporter that also prints, at the end, the ratios of named benchmark pairs
// measured in the same run (these machines are shared: only ratios are comparable).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orbelo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Which time a ratio compares: wall-clock time, or the CPU time of the benchmark's
    // thread (steadier on a machine shared with other work).
    enum class Time { Real, ThreadCpu };

    // Prints "label: numerator / denominator = x" for each pair (benchmark names as run).
    void addRatio(std::string label, std::string numerator, std::string denominator,
                  Time time = Time::Real) {
        ratios_.push_back({std::move(label), std::move(numerator), std::move(denominator), time});
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpuTimes_[r.benchmark_name()] = r.GetAdjustedCPUTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratios (same run):\n");
        for (const auto& [label, num, den, time] : ratios_) {
            const auto& times = time == Time::Real ? times_ : cpuTimes_;
            const auto n = times.find(num), d = times.find(den);
            if (n == times.end() || d == times.end() || d->second <= 0) {
                std::printf("  %s: not measured\n", label.c_str());
                continue;
            }
            std::printf("  %s: %s / %s = %.2f\n", label.c_str(), num.c_str(), den.c_str(),
                        n->second / d->second);
        }
    }

private:
    struct Ratio {
        std::string label, numerator, denominator;
        Time time;
    };
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
    std::map<std::string, double> cpuTimes_;
};

} // namespace orbelo::bench
