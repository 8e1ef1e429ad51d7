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
    // Prints "label: numerator / denominator = x" for each pair (benchmark names as run).
    void addRatio(std::string label, std::string numerator, std::string denominator) {
        ratios_.push_back({std::move(label), std::move(numerator), std::move(denominator)});
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratios (same run):\n");
        for (const auto& [label, num, den] : ratios_) {
            const auto n = times_.find(num), d = times_.find(den);
            if (n == times_.end() || d == times_.end() || d->second <= 0) {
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
    };
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
};

} // namespace orbelo::bench
