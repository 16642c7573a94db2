#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tinct::bench {

// Keeps every run's real time by name, so that a program can print its ratios after the table.
class TimingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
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
