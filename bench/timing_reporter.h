#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tinct::bench {

// Keeps every benchmark's real time by name, so that a program can print its ratios after the
// table. With --benchmark_repetitions the median of the repetitions stands for the benchmark, as
// single runs on a busy machine swing too far to be compared.
class TimingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        times_[name] = run.GetAdjustedRealTime();
        medians_.insert(name);
      } else if (!medians_.count(name)) {
        times_[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of a run, or 0 when it did not run.
  double Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

  // a / b, or 0 when either did not run.
  double Ratio(const std::string& a, const std::string& b) const {
    const double x = Time(a), y = Time(b);
    return x > 0 && y > 0 ? x / y : 0;
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

// Runs the registered benchmarks, then hands their times to `printRatios`.
inline int RunAndPrintRatios(int argc, char** argv,
                             const std::function<void(const TimingReporter&)>& printRatios) {
  benchmark::Initialize(&argc, argv);
  TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace tinct::bench
