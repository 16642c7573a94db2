#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tinct {

// "412/1000 files, 520 files/s, 1 s left" after `seconds` of work.
std::string ProgressText(size_t done, size_t total, double seconds);

// The one line on stderr that a long batch rewrites in place. Hidden, it prints nothing at all.
class TProgressLine {
 public:
  TProgressLine(size_t total, bool shown);
  ~TProgressLine();

  // Redraws with `done` files finished, at most ten times a second.
  void Update(size_t done);
  // Takes the line away before other lines are printed; the next Update draws it again.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  size_t total_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDrawn_{};
};

}  // namespace tinct
