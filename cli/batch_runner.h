#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "png/image_file.h"

namespace CLI {
class App;
}

namespace tinct {

struct TBatchInput;
struct TBatchInputs;

// What every batch form takes besides its own options.
struct BatchOptions {
  unsigned jobs = 0;       // -j: files at once; 0: the processors this process may run on
  bool recursive = false;  // -r: into the subfolders of a folder given as input
  bool progress = false;   // --progress: the progress line also when stderr is no terminal
  bool quiet = false;      // --quiet: errors only
};

// Adds -j/--jobs, -r/--recursive, --progress and --quiet.
void AddBatchFlags(CLI::App& command, BatchOptions& options);

// Runs work(0) to work(count - 1) on `count` new threads while the calling thread waits. Where
// the system refuses threads (a limit on processes), the work goes on with those that started,
// or as work(0) in the calling thread alone: each call must be able to do all of it.
void RunOnNewThreads(unsigned count, const std::function<void(unsigned)>& work);

// The processors this process may run on (its affinity mask), at least 1.
unsigned UsableProcessors();

// How many jobs a batch of `count` inputs runs at once.
unsigned BatchWorkers(const BatchOptions& options, size_t count);

// The PNG save options of a form that writes one file: the -j threads (every processor by
// default) may deflate a large image together.
TPngSaveOptions OneOutputPngOptions(TPngSaveOptions png, const BatchOptions& options);

// What one input's job has to tell: each line ends in '\n'.
class TJobReport {
 public:
  // The input failed; nothing of it counts as written.
  void Error(std::string_view line);
  void Warning(std::string_view line);

  bool Failed() const { return failed_; }
  int Warnings() const { return warnings_; }
  // Every line in the order given, or only the errors.
  const std::string& Lines(bool errorsOnly) const { return errorsOnly ? errors_ : lines_; }

  void Clear();

 private:
  std::string lines_, errors_;
  bool failed_ = false;
  int warnings_ = 0;
};

// job(index, worker, report) does input `index` and tells `report` how it went; `worker` is
// below BatchWorkers() and no two calls at once share it, so that a job can keep buffers of
// its own from one input to the next.
using BatchJob = std::function<void(size_t index, unsigned worker, TJobReport& report)>;

// Runs the job for every index below `count`, BatchWorkers() at once (one: in the calling
// thread), prints each input's lines in index order, the progress line and the closing count
// on stderr. SIGINT and SIGTERM end the batch once the inputs under way are written.
// Returns the exit status: 0, 1 when an input failed, 128 + the signal when one stopped it.
int RunBatch(size_t count, const BatchOptions& options, const BatchJob& job);

// job(input, worker, report) writes what one input makes, as a BatchJob does; what it throws
// fails the input with its name and the error.
using InputJob = std::function<void(const TBatchInput& input, unsigned worker, TJobReport& report)>;

// RunBatch over a command line's inputs: an input refused before any work fails with the line
// that says why, and every other goes to `job`.
int RunInputBatch(const TBatchInputs& inputs, const BatchOptions& options, const InputJob& job);

// "998 written, 2 failed" with ", 3 warnings" and, for a stopped batch, what was not started.
std::string ClosingLine(size_t written, size_t failed, size_t warnings, size_t notStarted,
                        bool stopped);

}  // namespace tinct
