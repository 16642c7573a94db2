#include "cli/batch_runner.h"

#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/folder_walk.h"
#include "cli/progress_line.h"
#include "image/exceptions.h"

namespace tinct {

namespace {

std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void CatchStopSignal(int signal) {
  caughtSignal.store(signal, std::memory_order_relaxed);
}

// SIGINT and SIGTERM only note the request while a batch runs: the batch ends between two
// files, and no output is left half-written beside its name. A signal the shell had set to be
// ignored (a command started in the background) stays ignored.
class TStopSignals {
 public:
  TStopSignals() {
    caughtSignal = 0;
    Catch(SIGINT, interrupt_);
    Catch(SIGTERM, terminate_);
  }
  ~TStopSignals() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGTERM, &terminate_, nullptr);
  }
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  int Caught() const { return caughtSignal.load(std::memory_order_relaxed); }

 private:
  static void Catch(int signal, struct sigaction& old) {
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = CatchStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }

  struct sigaction interrupt_ {};
  struct sigaction terminate_ {};
};

// The counts of the closing line and the printing of each input's lines.
class TBatchOutput {
 public:
  TBatchOutput(size_t total, const BatchOptions& options)
      : quiet_(options.quiet),
        progress_(total, !options.quiet && (options.progress || ::isatty(STDERR_FILENO) == 1)) {}

  void Report(const TJobReport& report) {
    const std::string& lines = report.Lines(quiet_);
    if (!lines.empty()) {
      progress_.Clear();
      std::cerr << lines << std::flush;
    }
    (report.Failed() ? failed_ : written_) += 1;
    warnings_ += size_t(report.Warnings());
  }
  void Progress() { progress_.Update(written_ + failed_); }

  int Finish(size_t total, int signal) {
    progress_.Clear();
    const size_t done = written_ + failed_;
    if (!quiet_)
      std::cerr << ClosingLine(written_, failed_, warnings_, total - done, signal != 0) << "\n";
    if (signal != 0) return 128 + signal;
    return failed_ ? 1 : 0;
  }

 private:
  bool quiet_;
  TProgressLine progress_;
  size_t written_ = 0, failed_ = 0, warnings_ = 0;
};

// A job that throws anyway fails its input instead of the whole program.
void RunJob(const BatchJob& job, size_t index, unsigned worker, TJobReport& report) {
  report.Clear();
  try {
    job(index, worker, report);
  } catch (const std::exception& e) {
    report.Error(WithReason(e));
  }
}

// Workers take the inputs in order (with one job, the calling thread alone). Whoever
// finishes the first unprinted input prints it and every finished one after it, so that no thread
// waits on another to print. A worker runs at most one slot ring past the first unprinted input: a
// slow file holds back a bounded number of reports, not the whole batch's.
class TWorkerPool {
 public:
  TWorkerPool(size_t count, const BatchJob& job, const TStopSignals& signals, TBatchOutput& output)
      : count_(count), job_(job), signals_(signals), output_(output) {}
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  void Run(unsigned workers) {
    slots_.resize(
        std::max<size_t>(1, std::min(count_, std::max<size_t>(64, 16 * size_t(workers)))));
    if (workers == 1) return Work(0);
    // The calling thread only waits. A new thread may start on its creator's processor; a
    // creator that went on working there left the other processor idle until the scheduler's
    // next balancing, which on a virtual machine came a good part of a short batch later. A
    // creator that sleeps gives its processor to a worker at once.
    RunOnNewThreads(workers, [this](unsigned w) { Work(w); });
  }

 private:
  struct Slot {
    TJobReport report;
    bool done = false;
  };

  void Work(unsigned worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
      roomFreed_.wait(lock, [&] { return taken_ >= count_ || taken_ < printed_ + slots_.size(); });
      if (taken_ >= count_ || signals_.Caught()) return;
      const size_t index = taken_++;
      Slot& slot = slots_[index % slots_.size()];
      lock.unlock();
      RunJob(job_, index, worker, slot.report);
      lock.lock();
      slot.done = true;
      if (!printing_) PrintFinished(lock);
    }
  }

  // Prints the finished inputs at the head of the ring, with the lock let go while printing.
  void PrintFinished(std::unique_lock<std::mutex>& lock) {
    printing_ = true;
    const size_t before = printed_;
    while (printed_ < count_ && slots_[printed_ % slots_.size()].done) {
      Slot& slot = slots_[printed_ % slots_.size()];
      lock.unlock();
      output_.Report(slot.report);
      output_.Progress();
      lock.lock();
      slot.done = false;
      ++printed_;
    }
    printing_ = false;
    if (printed_ != before) roomFreed_.notify_all();
  }

  const size_t count_;
  const BatchJob& job_;
  const TStopSignals& signals_;
  TBatchOutput& output_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable roomFreed_;
  size_t taken_ = 0, printed_ = 0;
  bool printing_ = false;
};

}  // namespace

void AddBatchFlags(CLI::App& command, BatchOptions& options) {
  command
      .add_option("-j,--jobs", options.jobs,
                  "files done at once (with one output: threads deflating a large PNG); "
                  "default: the processors this process may use (" +
                      std::to_string(UsableProcessors()) + " here)")
      ->check(CLI::Range(1u, 1024u));
  command.add_flag("-r,--recursive", options.recursive,
                   "also take the files in a folder input's subfolders");
  auto* progress =
      command.add_flag("--progress", options.progress,
                       "show the progress line also when standard error is no terminal");
  command.add_flag("--quiet", options.quiet, "print errors only: no progress, no closing count")
      ->excludes(progress);
}

void RunOnNewThreads(unsigned count, const std::function<void(unsigned)>& work) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  try {
    for (unsigned t = 0; t < count; ++t) threads.emplace_back([&work, t] { work(t); });
  } catch (const std::system_error&) {
    // A limit on processes refused a thread.
    if (threads.empty()) work(0);
  }
  for (std::thread& t : threads) t.join();
}

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned BatchWorkers(const BatchOptions& options, size_t count) {
  const unsigned jobs = options.jobs ? options.jobs : UsableProcessors();
  return unsigned(std::max<size_t>(1, std::min<size_t>(jobs, count)));
}

TPngSaveOptions OneOutputPngOptions(TPngSaveOptions png, const BatchOptions& options) {
  png.threads = int(std::min(options.jobs ? options.jobs : UsableProcessors(), 256u));
  return png;
}

void TJobReport::Error(std::string_view line) {
  lines_.append(line).push_back('\n');
  errors_.append(line).push_back('\n');
  failed_ = true;
}

void TJobReport::Warning(std::string_view line) {
  lines_.append(line).push_back('\n');
  ++warnings_;
}

void TJobReport::Clear() {
  lines_.clear();
  errors_.clear();
  failed_ = false;
  warnings_ = 0;
}

int RunBatch(size_t count, const BatchOptions& options, const BatchJob& job) {
  const TStopSignals signals;
  TBatchOutput output(count, options);
  TWorkerPool(count, job, signals, output).Run(BatchWorkers(options, count));
  return output.Finish(count, signals.Caught());
}

int RunInputBatch(const TBatchInputs& inputs, const BatchOptions& options, const InputJob& job) {
  return RunBatch(
      inputs.files.size(), options, [&](size_t index, unsigned worker, TJobReport& report) {
        const TBatchInput& input = inputs.files[index];
        if (auto refused = inputs.refused.find(index); refused != inputs.refused.end()) {
          report.Error(refused->second);
          return;
        }
        try {
          job(input, worker, report);
        } catch (const std::exception& e) {
          report.Error(input.path + ": " + WithReason(e));
        }
      });
}

std::string ClosingLine(size_t written, size_t failed, size_t warnings, size_t notStarted,
                        bool stopped) {
  std::string line = stopped ? "stopped: " : "";
  line += std::to_string(written) + " written, " + std::to_string(failed) + " failed";
  if (warnings)
    line += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  if (stopped) line += ", " + std::to_string(notStarted) + " not started";
  return line;
}

}  // namespace tinct
