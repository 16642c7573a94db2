#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tinct::bench {

// Keeps every benchmark's real and CPU time by name, so that a program can print its ratios
// after the table. With --benchmark_repetitions the median of the repetitions stands for the
// benchmark, as single runs on a busy machine swing too far to be compared. Where the work is
// all on the benchmark's own thread, the CPU time is the steadier of the two on a shared machine.
class TimingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        times_[name] = run.GetAdjustedRealTime();
        cpuTimes_[name] = run.GetAdjustedCPUTime();
        medians_.insert(name);
      } else if (!medians_.count(name)) {
        times_[name] = run.GetAdjustedRealTime();
        cpuTimes_[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of a run, or 0 when it did not run.
  double Time(const std::string& name) const { return Value(times_, name); }

  // a / b, or 0 when either did not run.
  double Ratio(const std::string& a, const std::string& b) const {
    return Quotient(Time(a), Time(b));
  }

  // The same of CPU times.
  double CpuRatio(const std::string& a, const std::string& b) const {
    return Quotient(Value(cpuTimes_, a), Value(cpuTimes_, b));
  }

 private:
  static double Value(const std::map<std::string, double>& times, const std::string& name) {
    auto it = times.find(name);
    return it == times.end() ? 0 : it->second;
  }
  static double Quotient(double x, double y) { return x > 0 && y > 0 ? x / y : 0; }

  std::map<std::string, double> cpuTimes_;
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
